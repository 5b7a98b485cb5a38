/*
 * Shows a file name or extension in a form picked by the option. Each tokenType() gives its kind
 * an example, a function that makes a formatter for an option, and a function that makes the
 * token. The formatter receives the value later and checks its type and the option on each call,
 * answering "" where nothing fits.
 */
#include "naming/AssetFileTokens.h"

#include "naming/AssetMetadataFormatter.h"
#include "naming/AssetTokenKind.h"
#include "naming/AssetTokenProperties.h"

namespace {

// Options are compared as exact texts; any other option, or a value that is not a text, gives "".
TokenFormatterPtr filenameFormatter(const std::optional<QString>& option)
{
    // The option is captured by copy because the formatter outlives this call; a captured
    // reference would dangle.
    return std::make_shared<AssetMetadataFormatter>([option](const TokenValue& value) {
        const auto* name = std::get_if<QString>(&value);
        if (!name || !option)
            return QString();
        if (*option == QLatin1String(NamingStrings::fullFilename))
            return *name;
        if (*option == QLatin1String(NamingStrings::noExtension))
            return AssetTokenProperties::deletingPathExtension(*name);
        return QString();
    });
}

// For the value "JPG", the lowerCase option gives "jpg" and the upperCase option gives "JPG". A
// missing or different option gives "", not the extension unchanged.
TokenFormatterPtr extensionFormatter(const std::optional<QString>& option)
{
    return std::make_shared<AssetMetadataFormatter>([option](const TokenValue& value) {
        const auto* extension = std::get_if<QString>(&value);
        if (!extension || !option)
            return QString();
        if (*option == QLatin1String(NamingStrings::lowerCase))
            return extension->toLower();
        if (*option == QLatin1String(NamingStrings::upperCase))
            return extension->toUpper();
        return QString();
    });
}

}  // namespace

AssertFilenameToken::AssertFilenameToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::filename.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssertFilenameToken::tokenType()
{
    // The example has to be a QString, since filenameFormatter answers "" for other types.
    static const AssetTokenKind kind(
        NamingStrings::filename, [] { return TokenValue(QString::fromLatin1(NamingStrings::filenameExample)); },
        filenameFormatter, makeAssetToken<AssertFilenameToken>);
    return kind;
}

AssetFileExtensionToken::AssetFileExtensionToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::fileExtension.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetFileExtensionToken::tokenType()
{
    static const AssetTokenKind kind(
        NamingStrings::fileExtension,
        [] { return TokenValue(QString::fromLatin1(NamingStrings::fileExtensionExample)); }, extensionFormatter,
        makeAssetToken<AssetFileExtensionToken>);
    return kind;
}
