#pragma once

#include "platform/widgets/TokenFieldDelegate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <optional>

class AssetTokenField;
class QMenu;

// The editing logic of a name-format token field, and its delegate: the insert-token menu, insertion at the caret,
// the option menus of tokens, display strings, and the field's own clipboard form. The field's value is always the
// token-field form: literal texts and {"token", "option"} dictionaries.
class AssetTokenFieldController : public QObject, public TokenFieldDelegate {
    Q_OBJECT
public:
    // Becomes the field's delegate; the field must exist.
    explicit AssetTokenFieldController(AssetTokenField* tokenField, QObject* parent = nullptr);
    ~AssetTokenFieldController() override;

    AssetTokenField* tokenField() const { return m_tokenField; }

    // The 25 entries both hosts offer, "-" for a separator.
    static const QStringList& insertTokenNames();
    // A new menu (the caller owns it): an item per registered kind titled with its name, separators for "-".
    QMenu* insertTokenMenu(const QStringList& entries, QWidget* parent = nullptr);
    // Inserts a new token of the kind at the caret (at the end when the field is not being edited).
    void insertToken(const QString& identifier);
    // {"token": identifier, "option": the kind's default option, when it has one}.
    static QVariantMap tokenDictionary(const QString& identifier);
    // The option menu of the token at `objectIndex` of the value: an item per option titled by its example.
    QMenu* optionMenu(const QVariantMap& token, int objectIndex, QWidget* parent = nullptr);

    // Where a token goes in a value with the caret at `caret` (none: at the end). A literal the caret falls
    // strictly inside is split there (at a character boundary); the result is the new value and the token's index.
    struct Insertion {
        QVariantList value;
        int index = 0;
    };
    static Insertion insertion(const QVariantList& value, std::optional<int> caret, const QVariant& token);
    // The value with the token at `objectIndex` given the option, when it still equals `token` there; else the
    // first element equal to `token` is changed; unchanged when none is.
    static QVariantList replacingOption(const QVariantList& value, const QVariantMap& token, int objectIndex,
                                        const QString& option);
    // The index in the value of the object at a field position (a token is one position, a literal its length).
    static int objectIndexAtPosition(const QVariantList& value, int position);

    // The delegate's answers.
    TokenStyle styleForRepresentedObject(const TokenField*, const QVariant& object) const override;
    QString displayStringForRepresentedObject(const TokenField* field, const QVariant& object) const override;
    QVariant representedObjectForEditingString(const TokenField*, const QString& text) const override;
    bool hasMenuForRepresentedObject(const TokenField* field, const QVariant& object) const override;
    QMenu* menuForRepresentedObject(const TokenField* field, const QVariant& object) override;
    bool writeRepresentedObjects(const TokenField*, const QVariantList& objects, QMimeData* mime) const override;
    std::optional<QVariantList> readFromMimeData(const TokenField*, const QMimeData* mime) const override;

    static QString itemsPasteboardType();
    static QString writerPasteboardType();

signals:
    // The field's value changed by editing, inserting or an option change; the host updates its model from it.
    void valueEdited(const QVariantList& value);
    // Return ended editing in the field.
    void returnPressed();

private:
    void refreshAfterMenu();

    QPointer<AssetTokenField> m_tokenField;
};
