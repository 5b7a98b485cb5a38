#pragma once

#include "library/AssetCollection.h"
#include "library/tests/LibraryFixture.h"


#include <QObject>

#include <vector>

// A base collection whose list a test installs directly, with the protected change steps opened up.
class TestCollection : public AssetCollection {
public:
    using AssetCollection::AssetCollection;
    using AssetCollection::carrySelectionIncrementally;
    using AssetCollection::notifyObservers;
};

// An observer view: records each call as (collection, had details).
class RecordingObserver : public QObject, public AssetCollectionObserver {
public:
    struct Call {
        AssetCollection* collection;
        bool hadDetails;
        bool onMainThread;
    };
    std::vector<Call> calls;
    void assetCollectionDidChange(AssetCollection* collection, const PHFetchResultChangeDetails<PHAsset>* details) override;
};

// Fetches of the fixture's photos: the letters' photos in the order given (through the creation date sort, so the
// letters must be given in ascending or descending order), or the whole library.
PHFetchResult<PHAsset> fetchLetters(const LibraryFixture& fixture, const QString& letters, bool ascending = true);

IndexSet indexes(std::initializer_list<int> list);
QString describe(const std::optional<IndexSet>& selection);
