#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResultChangeDetails.h"
#include "platform/photos/PHKeyword.h"

#include <memory>
#include <vector>

class AssetKeywordLibraryChangeObserver;
class QObject;

// Told on the main queue after a watched photo's keywords changed (a keyword added, removed, renamed or deleted),
// with the change of that photo's keyword list. Adopters are QObjects (the views that show a photo's keywords).
class AssetKeywordObserver {
public:
    virtual ~AssetKeywordObserver() = default;
    virtual void assetKeywordsDidChange(const PHAssetPtr& asset, const PHFetchResultChangeDetails<PHKeyword>& details) = 0;
};

// Starts telling `observer` about this photo object's keyword changes (adding it twice changes nothing). The
// watcher lives on the photo object: another object of the same library photo has its own. Main thread only.
void addKeywordObserver(const PHAsset& asset, QObject* observer);
// The same for each of these photo objects; the keywords of those not watched yet are read in one go (a screenful
// of rows coming into view at once).
void addKeywordObserver(const std::vector<PHAssetPtr>& assets, QObject* observer);
// Stops it; when no observer is left the watcher stops and leaves the photo. Nothing without a watcher.
void removeKeywordObserver(const PHAsset& asset, QObject* observer);
// The photo object's watcher, or null.
std::shared_ptr<AssetKeywordLibraryChangeObserver> keywordLibraryChangeObserver(const PHAsset& asset);
