#pragma once

#include "platform/photos/PHChange.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/internal/FileWatch.h"
#include "platform/photos/internal/Sql.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

// The change side of one library: its observers and its test hooks. Guarded by `mutex`, which is never held while
// a block, a completion or an observer runs.
struct PHPhotoLibrary::ChangeState {
    std::mutex mutex;
    struct Registration {
        const PHPhotoLibraryChangeObserver* identity;
        std::weak_ptr<PHPhotoLibraryChangeObserver> observer;
    };
    std::vector<Registration> observers;
    std::optional<PHError> failNext;
    bool incremental = true;
    std::function<void()> transactionHook;
    // Set when the process ends before its changes have: the change being written stops (rolled back whole) and
    // the changes queued after it are not applied.
    std::atomic<bool> abandoned{false};

    // Changes made by other processes. The connection and the marks are used on the change thread only.
    struct Foreign {
        std::unique_ptr<PhotosInternal::SqlConnection> connection; // its data version moves with others' commits
        qint64 dataVersion = -1;
        qint64 newestRecord = 0;
        std::atomic<bool> checkQueued{false};
    } foreign;
    // Last, so it stops before anything it may call into goes.
    std::unique_ptr<PhotosInternal::FileWatch> watch;
};
