#pragma once

#include "naming/RunningContext.h"
#include "naming/TokenValue.h"

#include <QMetaType>

#include <memory>
#include <optional>

class AssetContext;
class AssetTokenKind;

// One metadata token of a name format. The same token object is evaluated for every photo of a pass.
class AssetToken {
public:
    virtual ~AssetToken() = default;

    // The kind identifier the token was made with.
    virtual QString name() const = 0;
    virtual std::optional<QString> option() const = 0;
    virtual void setOption(const std::optional<QString>& option) = 0;
    // Lower values are evaluated first within a format.
    virtual int evaluationPriority() const = 0;
    // Unique to this token object: the key of its text and of its running-counter state.
    virtual QString storageKey() const = 0;
    // The class-level members of the token's kind.
    virtual const AssetTokenKind& kind() const = 0;

    // The token's text for one photo, or none when it contributes nothing.
    virtual std::optional<QString> stringForContext(const AssetContext& context, RunningValues& runningValues) = 0;
    // A value formatted with this token's option.
    virtual std::optional<QString> stringForValue(const TokenValue& value) const = 0;

    // The kind's example formatted with this token's option.
    std::optional<QString> exampleString() const;
    // The display name, with the example in parentheses when the token has an option.
    QString displayTitle() const;
};

// Tokens whose value is read through a key path from the context.
class AssetKeyPathToken : public virtual AssetToken {
public:
    virtual QString keyPath() const = 0;
};

// Kinds that need the photo's image-metadata dictionary; no kind is one, so that dictionary is never fetched.
class AssetMetadataToken : public virtual AssetKeyPathToken {
};

using AssetTokenPtr = std::shared_ptr<AssetToken>;
Q_DECLARE_METATYPE(AssetTokenPtr)
