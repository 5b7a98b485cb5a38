/*
 * Shows descriptive texts: titles, a custom text, camera names and place names. The title and
 * custom text kinds pass noFormatter, the camera kinds print a text as it is, and the location
 * kind joins a list. Reading the value is left to the key path base. Each example must hold the
 * type that its kind's formatter expects, or it would come out as "".
 */
#include "naming/AssetTextTokens.h"

#include "naming/AssetMetadataFormatter.h"
#include "naming/AssetTokenKind.h"

namespace {

// The option is ignored. A missing value gives "" and not null, because AssetMetadataFormatter
// always returns a text.
TokenFormatterPtr textFormatter(const std::optional<QString>&)
{
    return std::make_shared<AssetMetadataFormatter>([](const TokenValue& value) {
        const auto* text = std::get_if<QString>(&value);
        return text ? *text : QString();
    });
}

// The separator goes only between names: three names get two separators, one name gets none, and
// an empty list gives "". A single QString is not accepted as a list.
TokenFormatterPtr placeNamesFormatter(const std::optional<QString>&)
{
    return std::make_shared<AssetMetadataFormatter>([](const TokenValue& value) {
        const auto* names = std::get_if<QStringList>(&value);
        return names ? names->join(QString::fromLatin1(NamingStrings::locationSeparator)) : QString();
    });
}

// Decodes as UTF-8, so an example may hold characters beyond ASCII.
TokenValue text(const char* example)
{
    return QString::fromUtf8(example);
}

}  // namespace

AssetTitleToken::AssetTitleToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::title.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetTitleToken::tokenType()
{
    static const AssetTokenKind kind(
        NamingStrings::title, [] { return text(NamingStrings::titleExample); }, noFormatter,
        makeAssetToken<AssetTitleToken>);
    return kind;
}

AssetTitleFilenameToken::AssetTitleFilenameToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::titleOrFilename.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetTitleFilenameToken::tokenType()
{
    static const AssetTokenKind kind(
        NamingStrings::titleOrFilename, [] { return text(NamingStrings::titleOrFilenameExample); }, noFormatter,
        makeAssetToken<AssetTitleFilenameToken>);
    return kind;
}

AssetCustomStringToken::AssetCustomStringToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::customString.evaluationPriority, name, option)
{
}

// The example function calls tokenType() again, so it may run only once the kind is built. If the
// AssetTokenKind constructor called it, the static's initialisation would be re-entered, which is
// undefined behaviour.
const AssetTokenKind& AssetCustomStringToken::tokenType()
{
    // The example is the kind's own display name.
    static const AssetTokenKind kind(
        NamingStrings::customString, [] { return TokenValue(tokenType().localizedTokenName()); }, noFormatter,
        makeAssetToken<AssetCustomStringToken>);
    return kind;
}

AssetCameraMakeToken::AssetCameraMakeToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::cameraMake.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCameraMakeToken::tokenType()
{
    static const AssetTokenKind kind(
        NamingStrings::cameraMake, [] { return text(NamingStrings::cameraMakeExample); }, textFormatter,
        makeAssetToken<AssetCameraMakeToken>);
    return kind;
}

AssetCameraModelToken::AssetCameraModelToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::cameraModel.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCameraModelToken::tokenType()
{
    // Uses the same textFormatter as the camera make, so a change there affects both kinds.
    static const AssetTokenKind kind(
        NamingStrings::cameraModel, [] { return text(NamingStrings::cameraModelExample); }, textFormatter,
        makeAssetToken<AssetCameraModelToken>);
    return kind;
}

AssetLocationToken::AssetLocationToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::location.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetLocationToken::tokenType()
{
    static const AssetTokenKind kind(
        NamingStrings::location,
        [] {
            QStringList names;
            // The names are collected in a QStringList, the one type placeNamesFormatter accepts,
            // so the example is joined in the same way as a photo's real place names.
            for (const char* name : NamingStrings::locationExample)
                names.append(QString::fromUtf8(name));
            return TokenValue(names);
        },
        placeNamesFormatter, makeAssetToken<AssetLocationToken>);
    return kind;
}
