#pragma once

#include "naming/AssetContext.h"

#include <optional>

// What the batch title change applies to each photo: first a context for the photo, then its new title.
class StringTask {
public:
    virtual ~StringTask() = default;

    virtual AssetContext makeContext(TokenAssetPtr asset, std::optional<QVariantMap> metadata, qint64 index,
                                     qint64 count, RunningContextPtr runningContext) const = 0;
    // The new title of the context's photo; none when the task yields none.
    virtual std::optional<QString> string(const AssetContext& context) const = 0;
    // Whether the new title is written at all: a task may leave a photo it did not change alone.
    virtual bool writesTitle(const TokenAsset& /*asset*/, const QString& /*title*/) const { return true; }
};
