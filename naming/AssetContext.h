#pragma once

#include "naming/RunningContext.h"
#include "naming/TokenAsset.h"

#include <QDateTime>
#include <QVariantMap>

#include <optional>

// What the tokens see of one photo in one pass. Every field is fixed at creation.
class AssetContext {
public:
    AssetContext(TokenAssetPtr asset, std::optional<QVariantMap> metadata, qint64 index, qint64 count,
                 qint64 counterStart, std::optional<QString> customString, RunningContextPtr runningContext);
    AssetContext() = delete;

    const TokenAssetPtr& asset() const { return asset_; }
    // The photo's image metadata when it was fetched.
    const std::optional<QVariantMap>& metadata() const { return metadata_; }
    // Position in the pass, from 0.
    qint64 index() const { return index_; }
    qint64 count() const { return count_; }
    qint64 counterStart() const { return counterStart_; }
    // index + counterStart; held at the largest integer rather than wrapping.
    qint64 counter() const { return counter_; }
    const std::optional<QString>& customString() const { return customString_; }
    // The moment this context was made.
    const QDateTime& currentDate() const { return currentDate_; }
    // Shared by every context of a pass; null when running counters should not run on from photo to photo.
    const RunningContextPtr& runningContext() const { return runningContext_; }

private:
    TokenAssetPtr asset_;
    std::optional<QVariantMap> metadata_;
    qint64 index_;
    qint64 count_;
    qint64 counterStart_;
    qint64 counter_;
    std::optional<QString> customString_;
    QDateTime currentDate_;
    RunningContextPtr runningContext_;
};
