#pragma once

#include "ui/tokenfield/KeywordTokenFieldDelegate.h"
#include "ui/tokenfield/QVTokenFieldDelegate.h"

#include "library/AssetSelection.h"
#include "library/LibraryTypes.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QVTokenField;

// Drives a token field that edits the keywords of several library items at once: the tokens are every keyword at
// least one item has, sorted; those only some items have are drawn faded. Typed text completes from every keyword
// title the program knows; Tab takes the first completion. When an edit ends the delegate applies it to the items
// (the controller never changes the library) and the controller updates its bookkeeping from the answer.
// Main thread only.
class KeywordTokenFieldController : public QObject, public QVTokenFieldDelegate {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    // Configures the field (no typed character splits tokens) and becomes its delegate; the field's value and
    // enabled state follow keywordTitles and enabled from now on.
    explicit KeywordTokenFieldController(QVTokenField* tokenField, QObject* parent = nullptr);
    ~KeywordTokenFieldController() override;

    KeywordTokenFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(KeywordTokenFieldDelegate* delegate) { m_delegate = delegate; }
    QVTokenField* tokenField() const { return m_tokenField; }

    // The items whose keywords are edited. Setting other items first applies an edit in progress to the present
    // ones; setting any items reads their keywords afresh. An empty list disables the field, none leaves it enabled.
    std::optional<AssetList> assets() const { return m_selection ? std::optional<AssetList>(m_selection->assets()) : m_assets; }
    void setAssets(const std::optional<AssetList>& assets);
    // The same with the items' keyword titles already read, one entry per item in order (none: the read failed),
    // for owners that read many items' keywords at once.
    void setAssets(const std::optional<AssetList>& assets, const std::vector<std::optional<QSet<QString>>>& keywordTitles);
    // A large selection with the titles some of its photos carry and those all carry, as the library counted them;
    // its photo objects are made only when an edit is applied to them.
    void setSelection(const AssetSelection& selection, const QSet<QString>& existing, const QSet<QString>& common);

    // The tokens (the field shows them; an ended edit writes the field's tokens back).
    const std::optional<QStringList>& keywordTitles() const { return m_keywordTitles; }
    void setKeywordTitles(const std::optional<QStringList>& titles);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    const std::optional<QSet<QString>>& existingKeywordTitles() const { return m_existingKeywordTitles; }
    const std::optional<QSet<QString>>& commonKeywordTitles() const { return m_commonKeywordTitles; }
    const std::optional<QSet<QString>>& modifiedKeywordTitles() const { return m_modifiedKeywordTitles; }

    // Ends an edit in progress, which applies it. True (nothing can refuse).
    bool commitEditing();

    // The known titles that start with the substring, ignoring case: those in the typed case first.
    QStringList completions(const QString& substring) const;

    // Where completions come from: every keyword title the program knows, sorted (by default the library's and the
    // palettes', from the palettes' manager).
    using KnownKeywordTitlesSource = std::function<QStringList()>;
    static void setKnownKeywordTitlesSource(KnownKeywordTitlesSource source);

    // The field's questions.
    QStringList completionsForSubstring(const TokenField* field, const QString& substring, int tokenIndex) const override;
    int indexOfSelectedCompletion(const TokenField* field, const QString& substring,
                                  const QStringList& completions) const override;
    QVariantList shouldAddObjects(const TokenField* field, const QVariantList& objects, int index) override;
    bool drawFadedTokenForRepresentedObject(const TokenField* field, const QVariant& object) const override;
    bool writeRepresentedObjects(const TokenField* field, const QVariantList& objects, QMimeData* mime) const override;
    std::optional<QVariantList> readFromMimeData(const TokenField* field, const QMimeData* mime) const override;
    bool doCommand(QVTokenField* field, Command command) override;

signals:
    void keywordTitlesChanged();
    void enabledChanged();

private:
    void textDidBeginEditing();
    void textDidEndEditing();
    void pushTitlesToField();
    void showTitles(const QSet<QString>& existing, const std::optional<QSet<QString>>& common, bool enabled);

    KeywordTokenFieldDelegate* m_delegate = nullptr;
    QPointer<QVTokenField> m_tokenField;
    std::optional<AssetList> m_assets;
    std::optional<AssetSelection> m_selection;
    std::optional<QStringList> m_keywordTitles;
    bool m_enabled = false;
    std::optional<QSet<QString>> m_existingKeywordTitles;
    std::optional<QSet<QString>> m_commonKeywordTitles;
    std::optional<QSet<QString>> m_modifiedKeywordTitles;
    // Read once per edit.
    mutable std::optional<QStringList> m_knownKeywordTitles;
    // An edit began (the field's text changed) and has not ended yet.
    bool m_editing = false;
};
