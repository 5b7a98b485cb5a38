#pragma once

#include "library/AssetCollectionObserver.h"
#include "library/AssetSelection.h"
#include "library/AssetSequence.h"
#include "library/IndexSet.h"
#include "library/LibraryTypes.h"
#include "library/WeakObjectTable.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AssetCollectionLibraryObserver;
class PHChange;

// The model every photo view works on: an ordered list of photos (a fetch result), the selected positions in it,
// and a weak table of observers. Positions are positions in the list; a selection that is absent (no selection
// state) differs from an empty one. It follows the library: each change is applied on the main queue, the
// selection is carried over, and the observers are told. Main thread only, except photoLibraryDidChange.
class AssetCollection : public QObject {
    Q_OBJECT
public:
    explicit AssetCollection(QObject* parent = nullptr);
    ~AssetCollection() override;

    // Whether the item views may show the photos' clean titles.
    bool canProvideCleanTitles() const { return m_canProvideCleanTitles; }
    void setCanProvideCleanTitles(bool can) { m_canProvideCleanTitles = can; }
    // Whether the photos shown through this collection may be edited (titles, favourites, ratings, keywords).
    bool acceptsAssetAttributes() const { return m_acceptsAssetAttributes; }
    void setAcceptsAssetAttributes(bool accepts) { m_acceptsAssetAttributes = accepts; }
    // True only while the collection itself replaces its list, so that the selection is kept.
    bool isInternalUpdate() const { return m_internalUpdate; }

    // The list; a null result is no list. Setting it from outside an internal update clears the selection.
    virtual PHFetchResult<PHAsset> fetchResult() const { return m_fetchResult; }
    virtual void setFetchResult(const PHFetchResult<PHAsset>& result);
    // The number of photos; 0 without a list.
    virtual int count() const { return fetchResult().count(); }

    const std::optional<IndexSet>& selectionIndexes() const { return m_selectionIndexes; }
    void setSelectionIndexes(const std::optional<IndexSet>& indexes);
    // The photos at the selected positions, in position order; empty when the selection is absent.
    AssetList selectedAssets() const;
    // The same as a selection that makes no photo object until asked (positions in the fetch result when they
    // follow it); empty when the selection is absent.
    AssetSelection selection() const;
    // Selects the positions of those photos that are in the list: always a set afterwards, possibly empty.
    void setSelectedAssets(const AssetList& assets);
    // The same for the photos of a fetch result (e.g. photos fetched by remembered identifiers). While nothing is
    // selected they are placed by their rows in the list, without making any photo object.
    void setSelectedAssetsOf(const PHFetchResult<PHAsset>& photos);
    // Selects the photos of another selection: positions in another list are found here by row, without making
    // photo objects; a list of photos through its photos. Always a set afterwards, possibly empty.
    void setSelectedAssetsOf(const AssetSelection& selection);
    // The keyword titles of each selected photo, one list per selected position that holds a photo, in position
    // order (as selectedAssets()); each in the order of the photo's keyword fetch, untitled keywords skipped. One
    // read for the whole selection, without making the list's photo objects. A limit reads only that many of the
    // lowest selected positions.
    std::vector<QStringList> selectedKeywordTitles(std::optional<int> limit = std::nullopt) const;
    // The photo at the lowest selected position; null when the selection is absent or empty.
    PHAssetPtr singleSelectedAsset() const;

    // The photo at a position; null out of range or without a list.
    virtual PHAssetPtr asset(int index) const;
    // The position of a photo; none when it is not in the list.
    virtual std::optional<int> index(const PHAsset& asset) const;
    // The photos as they are now, in position order.
    virtual AssetSequence assets() const;

    // Collapse the selection to one position; nothing when the selection is absent or the list is empty.
    virtual void selectSingleWithFirst(bool first);
    virtual void selectSinglePrevious();
    virtual void selectSingleNext();

    // The observers, held weakly; adopters of AssetCollectionObserver add and remove themselves.
    WeakObjectTable& assetCollectionObservers() { return m_observers; }

    // Registers with the library: at once when it is open, else on a global queue. Done at creation under full
    // read-write access, else at the first activation of the application that finds it; a collection stays
    // registered for its lifetime.
    virtual void startObservingLibrary();
    // After a registration on the global queue: changes between the list's read and the registration were not
    // heard, so a collection that reads its list itself reads it again. Main queue.
    virtual void observingStartedLate() { }
    // Installs a list without change details (a refetch): the selection follows its photos, else keeps the old
    // lowest position while it is in range. The selection is a set afterwards.
    virtual void replaceFetchResult(const PHFetchResult<PHAsset>& result);
    // Installs a list after a library change: incremental details carry the selection over by identity; without
    // them (or without incremental changes) the list is replaced.
    virtual void applyFetchResult(const PHFetchResult<PHAsset>& result, const PHFetchResultChangeDetails<PHAsset>* details);
    // The list to use when a change brings no details for the current one; none leaves the collection as it is.
    virtual PHFetchResult<PHAsset> refetchedResult(const PHChange& change);
    // The main-queue part of a change for what the collection shows besides its list (e.g. its album's title);
    // false when the list is to stay as it is.
    virtual bool applyObjectChange(const PHChange&) { return true; }

    // The library's change callback: callable from any thread; the work happens on the main queue.
    void photoLibraryDidChange(const PHChange& change);
    // Any thread: works out what the change did to the list now shown, so that the main queue finds it ready.
    void prepareLibraryChange(const PHChange& change);
    // The main-queue part of a change: the new list (details, else a refetch), the selection, the observers.
    void applyLibraryChange(const PHChange& change);

signals:
    // The selection was set (selectedAssets follows it).
    void selectionIndexesChanged();

protected:
    // Installs a list after an incremental change: the selected photos stay selected where they went; when none
    // is left the old lowest position, clamped to the last photo, is selected; an empty list has no selection.
    // With details the photos are followed through the change's index lists, without reading any photo.
    void carrySelectionIncrementally(const PHFetchResult<PHAsset>& result,
                                     const PHFetchResultChangeDetails<PHAsset>* details = nullptr);
    // Whether positions are positions in the fetch result (asset(i) is its object at i), so that a change's index
    // lists map them and the selected photos are read from the fetch result at once.
    virtual bool positionsFollowFetchResult() const { return true; }
    // Where a previously selected photo sits in the newly installed list.
    virtual std::optional<int> positionAfterChange(const PHFetchResult<PHAsset>& result, const PHAsset& asset) const;
    // Where the photos at `positions` of `other` stand in `result`, found by row; photos it does not hold are left
    // out. `anyInRange` is set when some position was inside `other`.
    static IndexSet positionsOfRows(const PHFetchResult<PHAsset>& result, const PHFetchResult<PHAsset>& other,
                                    const IndexSet& positions, bool* anyInRange = nullptr);
    // Calls every adopter in the observer table, in table order.
    void notifyObservers(const PHFetchResultChangeDetails<PHAsset>* details);

    // Runs `install` as an internal update (the fetch-result setter keeps the selection).
    template <class Install> void internalUpdate(Install install)
    {
        const bool was = m_internalUpdate;
        m_internalUpdate = true;
        install();
        m_internalUpdate = was;
    }

private:
    void startObservingWhenAuthorized();

    std::shared_ptr<AssetCollectionLibraryObserver> m_libraryObserver;
    QMetaObject::Connection m_activationWatch;
    bool m_observing = false;
    PHFetchResult<PHAsset> m_fetchResult;
    std::optional<IndexSet> m_selectionIndexes;
    WeakObjectTable m_observers;
    bool m_canProvideCleanTitles = true;
    bool m_acceptsAssetAttributes = true;
    bool m_internalUpdate = false;
};
