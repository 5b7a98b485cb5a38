#pragma once

#include "library/AssetSelection.h"
#include "platform/maps/MapPointCloud.h"

#include <QPointer>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// What the inspector, the menus and validation show of a large selection, each value one library query over the
// selection's positions (PHAssetSubset) instead of a photo object per selected photo.
struct AssetSelectionSummary {
    int count = 0;
    // A value could not be read: the others may be missing too.
    bool failed = false;
    PHAssetSubset::CommonTitle title;
    // Every photo is a favourite.
    bool allFavorite = false;
    bool anyLocated = false;
    // The star rating every photo has (0 for none); none when they differ.
    std::optional<int> starRating;
    QSet<QString> keywordTitles;       // carried by some photo
    QSet<QString> commonKeywordTitles; // carried by every photo
    PHAssetSubset::DatedEnds dates;
    // The first few photos with a location, for the place.
    AssetList locatedAssets;
    // Where every located photo is, for the map.
    MapPointCloudPtr locatedPlaces;

    // Any thread. Positions only: a list of photos gives an empty summary.
    static AssetSelectionSummary of(const AssetSelection& selection, int locatedLimit);
};

// Works summaries out on a global queue, one at a time per asker: only the answer to the latest request arrives,
// on the main thread, and only while `receiver` exists.
class AssetSelectionSummarizer {
public:
    using Done = std::function<void(const AssetSelectionSummary&)>;
    void request(const AssetSelection& selection, int locatedLimit, QObject* receiver, Done done);
    // Answers still on their way are dropped.
    void cancel() { ++*m_generation; }

private:
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
};
