#pragma once

#include "naming/AbstractAssetToken.h"

class DateTokenFormatter;

// The kinds that number the photos of a pass, each formatting its number with its option as a number pattern.

// Numbers photos by their position: index + counter start.
class AssetCounterToken final : public AbstractAssetKeyPathToken {
public:
    AssetCounterToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
    static TokenFormatterPtr numberFormatter(const std::optional<QString>& option);
};

// Numbers photos afresh for each calendar day of creation; photos without a date share the day "".
class AssetCreationDateCounterCounter final : public AbstractAssetToken {
public:
    // Counter state kept in the running context under the token's storage key: day text to next number.
    using DayCounters = QHash<QString, qint64>;

    AssetCreationDateCounterCounter(const QString& name, const std::optional<QString>& option);
    ~AssetCreationDateCounterCounter() override;
    static const AssetTokenKind& tokenType();
    static TokenFormatterPtr numberFormatter(const std::optional<QString>& option);

    std::optional<QString> stringForContext(const AssetContext& context, RunningValues& runningValues) override;

private:
    std::unique_ptr<DateTokenFormatter> dateFormatter_;  // "yyyy-MM-dd", made on first use
};

// Numbers only the photos whose other name parts give the same texts.
class AssetUniqueCounter final : public AbstractAssetToken {
public:
    // Counter state kept in the running context under the token's storage key: the content of the running values
    // (see contentKey) to the next number for that combination.
    using UniqueCounters = QHash<QString, qint64>;

    // The running values' content as one text: equal texts exactly when both hold the same keys with the same texts.
    static QString contentKey(const RunningValues& runningValues);

    AssetUniqueCounter(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
    static TokenFormatterPtr numberFormatter(const std::optional<QString>& option);

    std::optional<QString> stringForContext(const AssetContext& context, RunningValues& runningValues) override;
};
