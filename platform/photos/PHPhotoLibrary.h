#pragma once

#include "platform/photos/PHError.h"
#include "platform/photos/PHTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace PhotosInternal {
class LibraryCore;
class ChangeData;
}

class PHPhotoLibrary;
class PHPhotoLibraryChangeObserver;
using PHPhotoLibraryPtr = std::shared_ptr<PHPhotoLibrary>;

// One photo library: a folder "<Name>.photolibrary" with its database, copied originals and thumbnail cache.
// Opening the same folder twice while it is open gives the same object.
class PHPhotoLibrary : public std::enable_shared_from_this<PHPhotoLibrary> {
public:
    // Opens an existing library; null with a message in `error` for a missing, unreadable, foreign or newer one.
    static PHPhotoLibraryPtr open(const QString& path, QString* error = nullptr);
    // Makes a new empty library; the path must end in ".photolibrary" and must not exist (or be an empty folder).
    static PHPhotoLibraryPtr create(const QString& path, QString* error = nullptr);
    // The system library, $XDG_DATA_HOME/photolibrary/Photos Library.photolibrary, made empty on first use.
    static PHPhotoLibraryPtr sharedPhotoLibrary(QString* error = nullptr);
    static QString systemLibraryPath();
    // The library that fetches with unbound options read: the one opened last that is still open, else the
    // system library.
    static PHPhotoLibraryPtr defaultLibrary();

    ~PHPhotoLibrary();

    QString path() const;
    QString name() const;
    QString uuid() const;
    QString originalsPath() const;
    QString thumbnailsPath() const;
    // A printable text naming the library and its folder.
    QString description() const;
    // Photos in the library's trash (hidden from every fetch).
    int trashedAssetCount() const;

    // Changes. The block runs on the library's change thread and makes change requests (PHAssetChangeRequest
    // and the others); reads inside it see the library as it was before. All its requests are applied in one
    // transaction, or none when one fails. Then the completion runs on a library thread, and after it every
    // registered observer hears of the change on the notification thread.
    using Completion = std::function<void(bool success, const PHError& error)>;
    void performChanges(std::function<void()> block, Completion completion = {});
    // The same, waiting for the completion. Never call it on the change thread (it fails there).
    bool performChangesAndWait(std::function<void()> block, PHError* error = nullptr);
    // For the end of the process: waits up to `waitMs` for every change queued so far. Past that, the change being
    // written stops and is rolled back whole, and no change queued after it is applied (their completions report
    // the failure); nothing is changed afterwards. True when every change completed.
    bool finishChanges(int waitMs);
    // Whether finishChanges gave up: no change is applied any more.
    bool changesAbandoned() const;

    // Observers are held weakly; registering twice is one registration; unregistering an unknown one is harmless.
    // They hear of changes that other processes make to the library as well (within a few tens of milliseconds of
    // the commit), with the same details.
    void registerChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer);
    void unregisterChangeObserver(const PHPhotoLibraryChangeObserver* observer);

    // Access to the library (read-write level). The status comes from the library tool's preferences
    // ("authorizationStatus": "authorized", "limited", "denied", "restricted", "notDetermined" or the number), else
    // authorized; tests set it with setAuthorizationStatusForTesting. Only authorized allows changes.
    static PHAuthorizationStatus authorizationStatus(PHAccessLevel level);
    // The handler runs on a library thread. A status not determined yet becomes authorized.
    static void requestAuthorization(PHAccessLevel level, std::function<void(PHAuthorizationStatus)> handler);

    // Test hooks.
    static void setAuthorizationStatusForTesting(std::optional<PHAuthorizationStatus> status);
    void failNextTransactionForTesting(const PHError& error);  // the next change fails with this error
    // The next fetch of objects of this kind that the calling thread makes from this library fails with this
    // error (collections and folders count as one kind).
    void failNextFetchForTesting(PHObjectKind kind, const PHError& error);
    void setIncrementalChangesForTesting(bool incremental);     // false: details never incremental
    void setTransactionHookForTesting(std::function<void()> hook); // runs inside the transaction, before commit
    // Tells the observers of a change that touched nothing but the additional attributes of these photos.
    void postAttributeChangeForTesting(const QStringList& assetUuids);

    // Internal: the storage shared with fetched objects.
    const std::shared_ptr<PhotosInternal::LibraryCore>& core() const { return m_core; }

private:
    struct ChangeState;
    void applyChanges(std::function<void()> block, Completion completion);
    void notifyObservers(std::shared_ptr<PhotosInternal::ChangeData> change);
    void watchForeignChanges();
    void checkForeignChanges();

    explicit PHPhotoLibrary(std::shared_ptr<PhotosInternal::LibraryCore> core);
    static PHPhotoLibraryPtr adopt(std::shared_ptr<PhotosInternal::LibraryCore> core);

    std::shared_ptr<PhotosInternal::LibraryCore> m_core;
    std::unique_ptr<ChangeState> m_changes;
};
