/*
 * Ties each date class to the one kind object that describes it. A constructor passes its
 * tokenType(), the priority from its NamingStrings entry, and the name and option to a base, which
 * is AssetCreationDateToken for the first five classes and AssetCurrentDateToken for the rest. The
 * classes share dateFormatter and take the example from their own base, so they differ just in
 * base, NamingStrings entry and class.
 */
#include "naming/AssetDateTokens.h"

#include "naming/AssetTokenKind.h"

// tokenType() is static, so it can be called here while the base is not yet built; the first call
// also creates the kind.
AssetCreationYearToken::AssetCreationYearToken(const QString& name, const std::optional<QString>& option)
    : AssetCreationDateToken(tokenType(), NamingStrings::creationYear.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCreationYearToken::tokenType()
{
    // A function-local static is built once, on the first call, even when threads race for it.
    // This avoids depending on the initialisation order of other source files, and the returned
    // reference stays valid while the program runs.
    static const AssetTokenKind kind(NamingStrings::creationYear, AssetCreationDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCreationYearToken>);
    return kind;
}

AssetCreationMonthToken::AssetCreationMonthToken(const QString& name, const std::optional<QString>& option)
    : AssetCreationDateToken(tokenType(), NamingStrings::creationMonth.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCreationMonthToken::tokenType()
{
    static const AssetTokenKind kind(NamingStrings::creationMonth, AssetCreationDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCreationMonthToken>);
    return kind;
}

AssetCreationDayToken::AssetCreationDayToken(const QString& name, const std::optional<QString>& option)
    : AssetCreationDateToken(tokenType(), NamingStrings::creationDay.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCreationDayToken::tokenType()
{
    static const AssetTokenKind kind(NamingStrings::creationDay, AssetCreationDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCreationDayToken>);
    return kind;
}

// The priority comes from the same NamingStrings entry that tokenType() uses, so a class copied
// for a new kind must change both places.
AssetCreationTimeToken::AssetCreationTimeToken(const QString& name, const std::optional<QString>& option)
    : AssetCreationDateToken(tokenType(), NamingStrings::creationTime.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCreationTimeToken::tokenType()
{
    static const AssetTokenKind kind(NamingStrings::creationTime, AssetCreationDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCreationTimeToken>);
    return kind;
}

AssetCreationTime24Token::AssetCreationTime24Token(const QString& name, const std::optional<QString>& option)
    : AssetCreationDateToken(tokenType(), NamingStrings::creationTime24.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCreationTime24Token::tokenType()
{
    // The argument of makeAssetToken must be this very class. The sibling classes have the same
    // constructor parameters, so naming one of them would still compile.
    static const AssetTokenKind kind(NamingStrings::creationTime24, AssetCreationDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCreationTime24Token>);
    return kind;
}

// The current-date classes start here. A context stores its moment once, so several of these
// tokens read from one context agree even if midnight passes meanwhile.
AssetCurrentYearToken::AssetCurrentYearToken(const QString& name, const std::optional<QString>& option)
    : AssetCurrentDateToken(tokenType(), NamingStrings::currentYear.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCurrentYearToken::tokenType()
{
    static const AssetTokenKind kind(NamingStrings::currentYear, AssetCurrentDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCurrentYearToken>);
    return kind;
}

AssetCurrentMonthToken::AssetCurrentMonthToken(const QString& name, const std::optional<QString>& option)
    : AssetCurrentDateToken(tokenType(), NamingStrings::currentMonth.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCurrentMonthToken::tokenType()
{
    // The example must come from the same base as the class, or the kind would be illustrated with
    // the other family's date.
    static const AssetTokenKind kind(NamingStrings::currentMonth, AssetCurrentDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCurrentMonthToken>);
    return kind;
}

AssetCurrentDayToken::AssetCurrentDayToken(const QString& name, const std::optional<QString>& option)
    : AssetCurrentDateToken(tokenType(), NamingStrings::currentDay.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCurrentDayToken::tokenType()
{
    static const AssetTokenKind kind(NamingStrings::currentDay, AssetCurrentDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCurrentDayToken>);
    return kind;
}

AssetCurrentTimeToken::AssetCurrentTimeToken(const QString& name, const std::optional<QString>& option)
    : AssetCurrentDateToken(tokenType(), NamingStrings::currentTime.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCurrentTimeToken::tokenType()
{
    static const AssetTokenKind kind(NamingStrings::currentTime, AssetCurrentDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCurrentTimeToken>);
    return kind;
}

AssetCurrentTime24Token::AssetCurrentTime24Token(const QString& name, const std::optional<QString>& option)
    : AssetCurrentDateToken(tokenType(), NamingStrings::currentTime24.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCurrentTime24Token::tokenType()
{
    // This matches AssetCurrentTimeToken except for the class and the NamingStrings entry; nothing
    // in this code formats the time differently.
    static const AssetTokenKind kind(NamingStrings::currentTime24, AssetCurrentDateToken::example, dateFormatter,
                                     makeAssetToken<AssetCurrentTime24Token>);
    return kind;
}
