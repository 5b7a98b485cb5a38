/*
 * Builds a token's example text by formatting its kind's example with the token's own option, and
 * its display title by appending that text.
 */
#include "naming/AssetToken.h"

#include "naming/AssetTokenKind.h"

std::optional<QString> AssetToken::exampleString() const
{
    return stringForValue(kind().example());
}

QString AssetToken::displayTitle() const
{
    const QString tokenName = kind().localizedTokenName();
    if (!option())
        return tokenName;
    const auto example = exampleString();
    if (!example)
        return tokenName;
    // The name "Counter" and the example "001" give "Counter (001)".
    return tokenName + QStringLiteral(" (") + *example + QStringLiteral(")");
}
