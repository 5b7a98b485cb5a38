#pragma once

#include "naming/TokenFormatter.h"

#include <QHash>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class DecimalFormat;
U_NAMESPACE_END

// Formats integers with a Unicode number pattern in the user's locale: each "0" is a digit that is always shown,
// so "000" shows 7 as "007" and 1234 as "1234".
class NumberPatternFormatter final : public TokenFormatter {
public:
    explicit NumberPatternFormatter(const QString& pattern);
    ~NumberPatternFormatter() override;

    std::optional<QString> stringForObjectValue(const TokenValue& value) const override;
    std::optional<QString> string(qint64 number) const;
    bool isValid() const { return format_ != nullptr; }

private:
    std::unique_ptr<icu::DecimalFormat> format_;
};

// One kind's process-wide map from pattern to formatter; entries are made on first request and never removed.
class NumberPatternFormatterCache {
public:
    std::shared_ptr<const NumberPatternFormatter> formatter(const QString& pattern);

private:
    QHash<QString, std::shared_ptr<const NumberPatternFormatter>> formatters_;
};
