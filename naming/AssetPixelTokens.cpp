/*
 * Prints integers about the photo's pixels. The three kinds share one formatter that ignores the
 * option, and leave reading the value to the key path base. Each supplies its own example,
 * NamingStrings entry and class.
 */
#include "naming/AssetPixelTokens.h"

#include "naming/AssetMetadataFormatter.h"
#include "naming/AssetTokenKind.h"

namespace {

// Plain decimal digits, no grouping; anything but an integer gives "".
TokenFormatterPtr integerFormatter(const std::optional<QString>&)
{
    return std::make_shared<AssetMetadataFormatter>([](const TokenValue& value) {
        // get_if matches the stored type exactly and converts nothing, so a number held as another
        // type gives "". The integer 4032 gives "4032" whatever the locale.
        const auto* number = std::get_if<qint64>(&value);
        return number ? QString::number(*number) : QString();
    });
}

}  // namespace

AssetPixelWidthToken::AssetPixelWidthToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::pixelWidth.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetPixelWidthToken::tokenType()
{
    // The cast makes the TokenValue hold a qint64, the one type integerFormatter prints.
    static const AssetTokenKind kind(
        NamingStrings::pixelWidth, [] { return TokenValue(qint64(NamingStrings::pixelWidthExample)); },
        integerFormatter, makeAssetToken<AssetPixelWidthToken>);
    return kind;
}

AssetPixelHeightToken::AssetPixelHeightToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::pixelHeight.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetPixelHeightToken::tokenType()
{
    static const AssetTokenKind kind(
        NamingStrings::pixelHeight, [] { return TokenValue(qint64(NamingStrings::pixelHeightExample)); },
        integerFormatter, makeAssetToken<AssetPixelHeightToken>);
    return kind;
}

AssetPixelCountToken::AssetPixelCountToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::pixelCount.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetPixelCountToken::tokenType()
{
    // This example is a constant of its own and is not multiplied from the width and height
    // examples, so changing those does not update it.
    static const AssetTokenKind kind(
        NamingStrings::pixelCount, [] { return TokenValue(qint64(NamingStrings::pixelCountExample)); },
        integerFormatter, makeAssetToken<AssetPixelCountToken>);
    return kind;
}
