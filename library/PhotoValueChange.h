#pragma once

// The one routine behind the operations that give each listed photo a value of its own (favourite flag, location,
// title): refetch the photos, record each one's value from just before the change, set the new values, and undo
// by running the same operation with the recorded values.

#include "library/LibraryChange.h"
#include "library/LibraryTypes.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAssetChangeRequest.h"

#include <memory>

class UndoManager;

template <class Value> struct PhotoValueChange {
    const char* actionName = nullptr;
    const char* failureLine = "";
    // The photo's value now; none records no entry, so the inverse gives the photo no value.
    std::function<std::optional<Value>(const PHAsset&)> currentValue;
    // Sets the new value on the photo's request; null when the photo has no entry in the dictionary.
    std::function<void(PHAssetChangeRequest&, const Value*)> apply;
    // The operation itself, which the inverse runs with the caller's photos and the recorded values.
    std::function<void(const AssetList&, const AssetMap<Value>&, UndoManager*)> operation;
    // Optional: on the main queue after a success, with the caller's photos and the new values.
    std::function<void(const AssetList&, const AssetMap<Value>&)> afterSuccess;
};

template <class Value>
void changeEachPhoto(PhotoValueChange<Value> how, const AssetList& assets, const AssetMap<Value>& values,
                     UndoManager* undoManager, ChangeCompletion completion)
{
    // Photos gone from the library drop out here; the rest come in the library's order.
    const AssetList refetched = PhotoLibraryManager::refetchAssets(assets, PhotoLibraryManager::makeFetchOptions());
    // Filled on the change thread; read by the inverse only once the task is ready.
    auto oldValues = std::make_shared<AssetMap<Value>>();

    LibraryChange change;
    change.actionName = how.actionName;
    change.failureLine = how.failureLine;
    change.changes = [refetched, values, oldValues, currentValue = how.currentValue, apply = how.apply] {
        for (const PHAssetPtr& photo : refetched) {
            const auto request = PHAssetChangeRequest::changeRequest(*photo);
            if (std::optional<Value> old = currentValue(*photo))
                (*oldValues)[photo] = std::move(*old);
            else
                oldValues->erase(photo);
            const auto found = values.find(photo);
            if (request)
                apply(*request, found != values.end() ? &found->second : nullptr);
        }
    };
    change.inverse = [assets, oldValues, operation = how.operation](UndoManager* manager) {
        operation(assets, *oldValues, manager);
    };
    if (how.afterSuccess)
        change.afterSuccess = [assets, values, afterSuccess = how.afterSuccess] { afterSuccess(assets, values); };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}
