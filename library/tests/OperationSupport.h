#pragma once

// Helpers for the change operations' tests: completions to wait for, the state of photos and albums read back from
// the library, and ways to hold the engine's change thread at a chosen moment.

#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryTask.h"
#include "platform/photos/PHAssetSubset.h"
#include "library/tests/ManagedLibrary.h"
#include "library/tests/TestSupport.h"

#include <QSemaphore>

#include <atomic>

#include <gtest/gtest.h>

struct Outcome {
    bool called = false;
    bool success = false;
    PHError error;
    ChangeCompletion completion()
    {
        return [this](bool ok, const PHError& e) {
            called = true;
            success = ok;
            error = e;
        };
    }
};

// The photo as the library has it now; null when it is gone (deleted).
inline PHAssetPtr current(const PHAssetPtr& photo)
{
    const AssetList found = PhotoLibraryManager::fetchAssetsByLocalIdentifier({photo->localIdentifier()});
    return found.empty() ? nullptr : found.front();
}

// The photos as one subset of a fetch of them, as a large selection hands them to the library.
inline PHAssetSubset subsetOf(const AssetList& photos)
{
    QStringList identifiers;
    for (const PHAssetPtr& photo : photos)
        identifiers.append(photo->localIdentifier());
    const PHFetchResult<PHAsset> result = PHAsset::fetchAssets(identifiers, PhotoLibraryManager::makeFetchOptions());
    return PHAssetSubset(result, {{0, result.count()}});
}

inline QStringList albumContents(const PHAssetCollectionPtr& album)
{
    QStringList identifiers;
    for (const PHAssetPtr& photo : PHAsset::fetchAssets(*album, PhotoLibraryManager::makeFetchOptions()))
        identifiers.append(photo->localIdentifier());
    return identifiers;
}

// Every change task so far has completed, its completion included (tests end only then, so the next starts clean).
inline bool allChangesComplete()
{
    for (const auto& task : PhotoLibraryTask::tasks())
        if (!task->isReady())
            return false;
    return true;
}

// Waits until the newest task's change has completed, so an undo or redo issued next is not dropped.
inline bool waitForNewestTask()
{
    return pumpUntil([] { return !PhotoLibraryTask::tasks().empty() && PhotoLibraryTask::tasks().front()->isReady(); });
}

// Waits until every change queued so far has completed, its completion included: the engine runs changes and their
// completions one after the other, so an empty change that completes comes after them. A change whose completion
// has not run yet drops an undo (the task is not ready), also when its result is already visible.
inline bool waitForQueuedChanges()
{
    return ManagedLibrary::instance().library()->performChangesAndWait([] { });
}

// Keeps the engine's change thread busy until released: a change queued meanwhile has not run its block yet.
class ChangeThreadBlocker {
public:
    ChangeThreadBlocker()
    {
        ManagedLibrary::instance().library()->performChanges([this] {
            m_entered.release();
            m_release.acquire();
        });
        m_entered.acquire();
    }
    ~ChangeThreadBlocker() { release(); }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_release.release();
        }
    }

private:
    QSemaphore m_entered;
    QSemaphore m_release;
    bool m_released = false;
};

// Holds the next change after its block has run, before it is committed and completed.
class CommitHolder {
public:
    CommitHolder()
    {
        ManagedLibrary::instance().library()->setTransactionHookForTesting([this] {
            if (m_held.exchange(true))
                return;   // only the first change is held
            m_entered.release();
            m_release.acquire();
        });
    }
    ~CommitHolder()
    {
        ManagedLibrary::instance().library()->setTransactionHookForTesting({});
        release();
    }
    void waitUntilHeld() { m_entered.acquire(); }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_release.release();
        }
    }

private:
    QSemaphore m_entered;
    QSemaphore m_release;
    bool m_released = false;
    std::atomic<bool> m_held{false};
};
