/*
 * Turns one catalogue entry and three functions into the description that all tokens of a kind
 * share. The constructor settles the default option and the key-path reader once, so later calls
 * only read them or forward to the stored functions.
 */
#include "naming/AssetTokenKind.h"

#include "naming/AssetTokenFactory.h"

#include <QCoreApplication>

AssetTokenKind::AssetTokenKind(const NamingStrings::CatalogueEntry& entry, ExampleFunction example,
                               FormatterFunction formatter, InitFunction init)
    : typeName_(QString::fromLatin1(entry.typeName))
    , tokenName_(QString::fromLatin1(entry.tokenName))
    , displayName_(entry.displayName)
    , translatorComment_(entry.translatorComment)
    , evaluationPriority_(entry.evaluationPriority)
    , example_(example)
    , formatter_(formatter)
    , init_(init)
{
    for (const char* option : entry.options)
        options_.append(QString::fromLatin1(option));
    // The counter entry names "000" although its list starts with "0"; the file extension entry
    // names none and gets "lower".
    if (entry.defaultOption)
        defaultOption_ = QString::fromLatin1(entry.defaultOption);
    else if (!options_.isEmpty())
        defaultOption_ = options_.first();
    if (entry.keyPath) {
        keyPath_ = QString::fromLatin1(entry.keyPath);
        keyPathReader_ = AssetKeyPaths::reader(*keyPath_);
    }
}

QString AssetTokenKind::localizedTokenName() const
{
    // The empty result makes the factory refuse to register the kind.
    if (!displayName_ || !*displayName_)
        return {};
    // Translating on each call lets the name follow a translator installed later.
    return QCoreApplication::translate(NamingStrings::tokenNameContext, displayName_, translatorComment_);
}

AssetTokenPtr AssetTokenKind::init(const QString& name, const std::optional<QString>& option) const
{
    return init_(name, option);
}

void AssetTokenKind::registerType() const
{
    AssetTokenFactory::registerTokenType(*this);
}
