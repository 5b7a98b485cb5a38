#pragma once

#include "platform/photos/PHChange.h"
#include "platform/photos/PHPhotoLibrary.h"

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
};
