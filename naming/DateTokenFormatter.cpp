/*
 * Wraps an ICU date format behind optional results. The constructor either ends with a usable
 * format or leaves format_ null, and both conversions check that before use. Callers can share one
 * instance per pattern through cached().
 */
#include "naming/DateTokenFormatter.h"

#include "naming/IcuText.h"

#include <QHash>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

DateTokenFormatter::DateTokenFormatter(const QString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(IcuText::fromQString(pattern), icu::Locale::getDefault(),
                                                          status);
    // After a failure the half-made format is destroyed here, and isValid() reports false.
    if (U_SUCCESS(status))
        format_ = std::move(format);
}

// Defined here because destroying format_ needs the complete SimpleDateFormat, which the header
// only forward-declares.
DateTokenFormatter::~DateTokenFormatter() = default;

std::shared_ptr<const DateTokenFormatter> DateTokenFormatter::cached(const QString& pattern)
{
    // Main thread only, like every token evaluation; entries live until the process ends.
    static QHash<QString, std::shared_ptr<const DateTokenFormatter>> cache;
    auto it = cache.constFind(pattern);
    if (it != cache.constEnd())
        return it.value();
    auto formatter = std::make_shared<const DateTokenFormatter>(pattern);
    // A rejected pattern is cached too, so it is not compiled again.
    cache.insert(pattern, formatter);
    return formatter;
}

std::optional<QString> DateTokenFormatter::stringForObjectValue(const TokenValue& value) const
{
    const auto* date = std::get_if<QDateTime>(&value);
    if (!date || !date->isValid())
        return std::nullopt;
    return string(*date);
}

std::optional<QString> DateTokenFormatter::string(const QDateTime& date) const
{
    if (!format_ || !date.isValid())
        return std::nullopt;
    icu::UnicodeString text;
    // Only the instant is passed on; the zone of the QDateTime is dropped and the format's own
    // zone decides the text.
    format_->format(UDate(date.toMSecsSinceEpoch()), text);
    return IcuText::toQString(text);
}

std::optional<QDateTime> DateTokenFormatter::date(const QString& text) const
{
    if (!format_)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const UDate parsed = format_->parse(IcuText::fromQString(text), status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The result is the same instant in UTC: midnight parsed in a zone five hours behind UTC comes
    // back as 05:00.
    return QDateTime::fromMSecsSinceEpoch(qint64(parsed), Qt::UTC);
}
