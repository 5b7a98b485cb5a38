#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QMenu;
class QMimeData;
class TokenField;

// What a token field asks of its owner. Every answer has a default, so an owner overrides only what it decides.
class TokenFieldDelegate {
public:
    enum class TokenStyle { Token, PlainText };

    virtual ~TokenFieldDelegate() = default;

    // Plain-text objects are drawn and edited as literal characters; every other object is a rounded token.
    virtual TokenStyle styleForRepresentedObject(const TokenField*, const QVariant&) const { return TokenStyle::Token; }
    virtual QString displayStringForRepresentedObject(const TokenField*, const QVariant& object) const
    {
        return object.toString();
    }
    // The object that a run of typed text becomes when it is tokenized.
    virtual QVariant representedObjectForEditingString(const TokenField*, const QString& text) const { return text; }

    // Fill colour of a token; none leaves the field's default.
    virtual std::optional<QColor> tokenColorForRepresentedObject(const TokenField*, const QVariant&) const
    {
        return std::nullopt;
    }
    virtual bool drawFadedTokenForRepresentedObject(const TokenField*, const QVariant&) const { return false; }

    // Completions for the text typed since the last token; none shows no list.
    virtual QStringList completionsForSubstring(const TokenField*, const QString& /*substring*/, int /*tokenIndex*/) const
    {
        return {};
    }
    // Which completion the list preselects (Return takes it); -1 preselects none.
    virtual int indexOfSelectedCompletion(const TokenField*, const QString& /*substring*/,
                                          const QStringList& /*completions*/) const
    {
        return 0;
    }

    // Objects about to become part of the value (typed text tokenized, a completion, a paste or a drop) at the
    // index of the first of them; the answer is what is inserted instead.
    virtual QVariantList shouldAddObjects(const TokenField*, const QVariantList& objects, int /*index*/)
    {
        return objects;
    }

    // A token with a menu draws a small arrow and pops the menu up when clicked. The caller owns the menu.
    virtual bool hasMenuForRepresentedObject(const TokenField*, const QVariant&) const { return false; }
    virtual QMenu* menuForRepresentedObject(const TokenField*, const QVariant&) { return nullptr; }

    // Clipboard and drag: none lets the field write or read its own MIME type (and plain text).
    virtual bool writeRepresentedObjects(const TokenField*, const QVariantList&, QMimeData*) const { return false; }
    virtual std::optional<QVariantList> readFromMimeData(const TokenField*, const QMimeData*) const
    {
        return std::nullopt;
    }
};
