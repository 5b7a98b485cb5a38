#pragma once

#include "library/AssetCollection.h"
#include "library/tests/LibraryFixture.h"


#include "platform/photos/PHChange.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QObject>

#include <atomic>
#include <functional>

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

// Follows the library's changes to the end: registered after the collections, it hears each change after them,
// and its main-queue step runs after theirs. Construct it after the collections under test.
class ChangeSettler {
public:
    explicit ChangeSettler(const PHPhotoLibraryPtr& library);
    // Runs a change block, then waits until every observer registered before has had it on the main queue.
    bool change(const std::function<void()>& block, PHError* error = nullptr);
    // Waits for the next change that reaches the observers (one already under way, or a test hook's).
    void waitForNextChange();

private:
    class Observer;
    PHPhotoLibraryPtr m_library;
    std::shared_ptr<Observer> m_observer;
    int m_seen = 0;
};

// Counts the changes handed to it, on the notification thread.
struct CountingLibraryObserver : PHPhotoLibraryChangeObserver {
    std::atomic<int> heard{0};
    void photoLibraryDidChange(const PHChange&) override { ++heard; }
};

// Waits until the collections created so far are registered with the library.
void waitForRegistrations();
// Spins the main event loop until `done` or the timeout; gives `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Fetches of the fixture's photos: the letters' photos in the order given (through the creation date sort, so the
// letters must be given in ascending or descending order), or the whole library.
PHFetchResult<PHAsset> fetchLetters(const LibraryFixture& fixture, const QString& letters, bool ascending = true);

IndexSet indexes(std::initializer_list<int> list);
QString describe(const std::optional<IndexSet>& selection);
