#pragma once

#include "naming/TokenFormatter.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

// Formats instants with a Unicode date pattern in the user's locale, calendar and time zone as they are when the
// formatter is made.
class DateTokenFormatter final : public TokenFormatter {
public:
    explicit DateTokenFormatter(const QString& pattern);
    ~DateTokenFormatter() override;

    // The process-wide formatter for a pattern, made on first use and kept; every date kind shares it.
    static std::shared_ptr<const DateTokenFormatter> cached(const QString& pattern);

    std::optional<QString> stringForObjectValue(const TokenValue& value) const override;
    // None when the pattern is not a valid date pattern.
    std::optional<QString> string(const QDateTime& date) const;
    std::optional<QDateTime> date(const QString& text) const;
    bool isValid() const { return format_ != nullptr; }

private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
};
