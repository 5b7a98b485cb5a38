#pragma once

// Value types the gateway's operations take: lists of photos and dictionaries keyed by photo. Dictionary keys are
// photo objects compared by local identifier, so a value recorded under a refetched photo is found again under the
// caller's object for the same library photo.

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHLocation.h"

#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

using AssetList = std::vector<PHAssetPtr>;

template <class Value> using AssetMap = std::unordered_map<PHAssetPtr, Value, PHObjectHash, PHObjectEqual>;

using FavoritesByAsset = AssetMap<bool>;
using LocationsByAsset = AssetMap<PHLocation>;
using TitlesByAsset = AssetMap<std::optional<QString>>;
