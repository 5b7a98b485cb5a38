/*
 * Builds one ICU decimal format from the pattern at construction and uses it for each integer
 * asked for later. A pattern that ICU rejects leaves no format behind, and each request then gives
 * none.
 */
#include "naming/NumberPatternFormatter.h"

#include "naming/IcuText.h"

#include <unicode/decimfmt.h>

NumberPatternFormatter::NumberPatternFormatter(const QString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::DecimalFormat>(IcuText::fromQString(pattern), status);
    if (U_SUCCESS(status))
        format_ = std::move(format);
}

// Defined here, where DecimalFormat is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
NumberPatternFormatter::~NumberPatternFormatter() = default;

std::optional<QString> NumberPatternFormatter::stringForObjectValue(const TokenValue& value) const
{
    const auto* number = std::get_if<qint64>(&value);
    if (!number)
        return std::nullopt;
    return string(*number);
}

std::optional<QString> NumberPatternFormatter::string(qint64 number) const
{
    if (!format_)
        return std::nullopt;
    icu::UnicodeString text;
    format_->format(int64_t(number), text);
    return IcuText::toQString(text);
}

std::shared_ptr<const NumberPatternFormatter> NumberPatternFormatterCache::formatter(const QString& pattern)
{
    auto it = formatters_.constFind(pattern);
    if (it != formatters_.constEnd())
        return it.value();
    // A rejected pattern is cached like a valid one, so it is not parsed again on the next
    // request.
    auto formatter = std::make_shared<const NumberPatternFormatter>(pattern);
    formatters_.insert(pattern, formatter);
    return formatter;
}
