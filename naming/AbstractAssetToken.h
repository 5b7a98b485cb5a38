#pragma once

#include "naming/AssetToken.h"
#include "naming/TokenFormatter.h"

// The state every token holds: name, option and storage key.
class AbstractAssetToken : public virtual AssetToken {
public:
    AbstractAssetToken() = delete;

    QString name() const override { return name_; }
    std::optional<QString> option() const override { return option_; }
    void setOption(const std::optional<QString>& option) override { option_ = option; }
    int evaluationPriority() const override { return evaluationPriority_; }
    QString storageKey() const override { return storageKey_; }
    const AssetTokenKind& kind() const override { return kind_; }

    // Nothing gives ""; otherwise the kind's formatter for the option, or the plain description without one.
    std::optional<QString> stringForValue(const TokenValue& value) const override;

protected:
    // A none option becomes the kind's default option; an option outside the kind's options stays.
    AbstractAssetToken(const AssetTokenKind& kind, int evaluationPriority, const QString& name,
                       const std::optional<QString>& option);

private:
    const AssetTokenKind& kind_;
    int evaluationPriority_;
    QString name_;
    std::optional<QString> option_;
    QString storageKey_;
};

// Base of the kinds that read their value through the kind's key path.
class AbstractAssetKeyPathToken : public AbstractAssetToken, public AssetKeyPathToken {
public:
    QString keyPath() const override;
    // Reads the key path (nothing when any step is missing) and formats it; the running values are not used.
    std::optional<QString> stringForContext(const AssetContext& context, RunningValues& runningValues) override;

protected:
    using AbstractAssetToken::AbstractAssetToken;
};

// Base of the ten date kinds: one shared formatter cache, and a sample date as their example.
class AbstractAssetDateToken : public AbstractAssetKeyPathToken {
public:
    // The shared date formatter for the option's pattern; none for a none option.
    static TokenFormatterPtr dateFormatter(const std::optional<QString>& option);

protected:
    using AbstractAssetKeyPathToken::AbstractAssetKeyPathToken;
    // 1 April of the current year at 05:06:07 local time, kept once it was read; nothing when reading failed.
    static TokenValue sampleDate(std::optional<QDateTime>& kept);
};

// Base of the five creation-date kinds ("asset.creationDate").
class AssetCreationDateToken : public AbstractAssetDateToken {
public:
    static TokenValue example();

protected:
    using AbstractAssetDateToken::AbstractAssetDateToken;
};

// Base of the five current-date kinds ("currentDate").
class AssetCurrentDateToken : public AbstractAssetDateToken {
public:
    static TokenValue example();

protected:
    using AbstractAssetDateToken::AbstractAssetDateToken;
};
