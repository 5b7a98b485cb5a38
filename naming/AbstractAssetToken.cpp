/*
 * Implements what naming tokens share: the kind supplies key path, reader, default option and
 * formatter, while the token holds the chosen option. A key path token reads a value from the
 * context, and stringForValue() turns it into text. Date tokens add a sample date that is built
 * once and reused.
 */
#include "naming/AbstractAssetToken.h"

#include "naming/AssetContext.h"
#include "naming/AssetTokenKind.h"
#include "naming/DateTokenFormatter.h"

#include <QUuid>

#include <unicode/calendar.h>
#include <unicode/locid.h>

// `kind` is kept as a reference, so it must outlive the token. The default option is filled in
// only here; a later setOption() with none stays none.
AbstractAssetToken::AbstractAssetToken(const AssetTokenKind& kind, int evaluationPriority, const QString& name,
                                       const std::optional<QString>& option)
    : kind_(kind)
    , evaluationPriority_(evaluationPriority)
    , name_(name)
    , option_(option)
    , storageKey_(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    if (!option_)
        option_ = kind_.defaultOption();
}

std::optional<QString> AbstractAssetToken::stringForValue(const TokenValue& value) const
{
    // Tested first, so no formatter is handed a missing value.
    if (TokenValues::isNothing(value))
        return QString();
    if (const auto formatter = kind_.formatter(option_))
        return formatter->stringForObjectValue(value);
    return TokenValues::plainDescription(value);
}

QString AbstractAssetKeyPathToken::keyPath() const
{
    return kind().keyPath().value_or(QString());
}

std::optional<QString> AbstractAssetKeyPathToken::stringForContext(const AssetContext& context, RunningValues&)
{
    const AssetKeyPaths::Reader read = kind().keyPathReader();
    return stringForValue(read ? read(context) : TokenValue());
}

TokenFormatterPtr AbstractAssetDateToken::dateFormatter(const std::optional<QString>& option)
{
    if (!option)
        return nullptr;
    return DateTokenFormatter::cached(*option);
}

TokenValue AbstractAssetDateToken::sampleDate(std::optional<QDateTime>& kept)
{
    // Only a successful read is kept: a failure is tried again on the next call, while a kept date
    // stays even when the year changes.
    if (kept)
        return *kept;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
    // A failed call may leave no calendar, so the status is checked before the pointer is used.
    if (U_FAILURE(status))
        return std::monostate();
    const int32_t year = calendar->get(UCAL_YEAR, status);
    if (U_FAILURE(status))
        return std::monostate();
    // Year and day suffix are joined into one text, which must fit examplePattern or no date
    // results.
    const DateTokenFormatter reader(QString::fromLatin1(NamingStrings::examplePattern));
    const auto date = reader.date(QString::number(year) + QString::fromLatin1(NamingStrings::exampleDaySuffix));
    if (!date)
        return std::monostate();
    kept = date;
    return *date;
}

TokenValue AssetCreationDateToken::example()
{
    static std::optional<QDateTime> kept;
    return sampleDate(kept);
}

TokenValue AssetCurrentDateToken::example()
{
    // Not shared with AssetCreationDateToken: each class fills its own slot on its first
    // successful call.
    static std::optional<QDateTime> kept;
    return sampleDate(kept);
}
