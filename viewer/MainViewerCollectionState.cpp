/*
 * Moves the viewer from one collection to another without losing what the user had set up in the
 * first. Saving reads the filter options, selection and tab choices from the shown collection into
 * the state store under its identifier. Showing saves first, looks up what the store holds for the
 * new collection, builds that collection with its options, hands it to the viewer, and then puts
 * back the selection and the tabs. The steps depend on each other: a selection can only be set on
 * a list that exists, and the detail presentation is rebuilt from that selection.
 */
#include "viewer/MainViewerCollectionState.h"

#include "ui/base/TabViewController.h"
#include "library/AssetCollectionSupport.h"
#include "library/CollectionAssetCollection.h"
#include "library/PHCollectionPersistentIdentifier.h"
#include "library/SelectionAssetCollection.h"
#include "platform/photos/PHFetchResult.h"
#include "viewer/MainViewerPresentations.h"
#include "viewer/MainViewerViewController.h"

MainViewerCollectionState::MainViewerCollectionState(MainViewerViewController& viewer,
                                                     MainViewerPresentations& presentations, UserDefaults& defaults)
    : m_viewer(viewer), m_presentations(presentations), m_states(defaults)
{
}

// Writes nothing when the viewer shows no collection, one that is not a FetchedAssetCollection, or
// one without an identifier, since there would be no key to find the state by later.
void MainViewerCollectionState::saveCollectionState()
{
    const AssetCollectionPtr shown = m_viewer.assetCollection();
    const auto* fetched = dynamic_cast<const FetchedAssetCollection*>(shown.get());
    if (!fetched || !fetched->identifier())
        return;
    const QString& key = *fetched->identifier();
    m_states.rememberFilterOptions(key, fetched->filterOptions());

    // Read from the positions: a whole list selected is stored as that, another selection by identifiers read
    // without making photo objects.
    const AssetSelection selection = fetched->selection();
    // The key is taken out before either branch, so it is listed at most once and does not linger
    // after the selection has shrunk to a part of the list.
    m_states.everythingSelectedCollectionIdentifiers.removeAll(key);
    // With 12 of 12 photos selected only the key is kept, and the identifier list is removed
    // because showCollection would prefer it. With 5 of 12, or none, the identifiers are stored,
    // so an empty selection is remembered too.
    if (selection.hasPositions() && !selection.isEmpty() && selection.count() == fetched->count()) {
        m_states.everythingSelectedCollectionIdentifiers.append(key);
        m_states.masterSelectedAssetIdentifiersByCollectionIdentifier.remove(key);
    } else {
        m_states.masterSelectedAssetIdentifiersByCollectionIdentifier.insert(key, selection.localIdentifiers());
    }
    // The entry is dropped when the single presentation has no collection, so that an older detail
    // selection is not restored next time.
    if (m_presentations.single() && m_presentations.single()->assetCollection())
        m_states.detailSelectedAssetIdentifiersByCollectionIdentifier.insert(
            key, m_presentations.single()->assetCollection()->selection().localIdentifiers());
    else
        m_states.detailSelectedAssetIdentifiersByCollectionIdentifier.remove(key);
    if (m_presentations.mainTabs() && m_presentations.masterTabs() && m_presentations.detailTabs())
        m_states.viewerStateByCollectionIdentifier.insert(
            key,
            ViewerState {m_presentations.mainTabs()->selectedTabViewItemIndex(),
                         m_presentations.masterTabs()->selectedTabViewItemIndex(),
                         m_presentations.detailTabs()->selectedTabViewItemIndex()});
}

PHFetchResult<PHAsset> MainViewerCollectionState::fetchRememberedAssets(const QStringList& localIdentifiers) const
{
    // Photos that no longer exist are simply not found. Nothing remembered: no photos, and no fetch.
    if (localIdentifiers.isEmpty())
        return {};
    return PHAsset::fetchAssets(localIdentifiers, AssetCollectionSupport::makeFetchOptions());
}

std::optional<AssetList> MainViewerCollectionState::fetchAssets(const QStringList& localIdentifiers) const
{
    AssetList assets;
    const PHFetchResult<PHAsset> fetched = fetchRememberedAssets(localIdentifiers);
    assets.reserve(size_t(fetched.count()));
    // Entries without a photo object are skipped, so the list can be shorter than the identifiers
    // asked for.
    for (const PHAssetPtr& asset : fetched)
        if (asset)
            assets.push_back(asset);
    return assets;
}

void MainViewerCollectionState::showCollection(const PHAssetCollectionPtr& collection)
{
    // This has to run while the viewer still holds the old collection, because the state is read
    // from there.
    saveCollectionState();
    const AssetCollectionPtr old = m_viewer.assetCollection();

    CollectionFilterOptions options = CollectionFilterOptions::defaultOptions();
    // The remembered photos stay a fetch result: the new list finds them by row, without making their objects.
    std::optional<PHFetchResult<PHAsset>> rememberedPhotos;
    // At most one of the three sources is used below: the whole list, a selection carried over, or
    // the remembered photos. If none is set, the new collection keeps the selection it starts
    // with.
    std::optional<AssetSelection> selection;
    bool everything = false;
    std::optional<ViewerState> state;
    QString key;
    if (collection) {
        key = collectionKey(*collection);
        const auto& remembered = m_states.filterOptionsByLocalIdentifier();
        if (const auto found = remembered.constFind(key); found != remembered.cend())
            options = *found;
        // Identifiers remembered for the collection come first: only a whole list selected is stored without them.
        if (const auto found = m_states.masterSelectedAssetIdentifiersByCollectionIdentifier.constFind(key);
            found != m_states.masterSelectedAssetIdentifiersByCollectionIdentifier.cend())
            rememberedPhotos = fetchRememberedAssets(*found);
        else
            everything = m_states.everythingSelectedCollectionIdentifiers.contains(key);
        if (const auto found = m_states.viewerStateByCollectionIdentifier.constFind(key);
            found != m_states.viewerStateByCollectionIdentifier.cend())
            state = *found;
        m_states.knownCollectionIdentifiers.append(key);
    }

    auto shown = std::make_shared<CollectionAssetCollection>(collection, options);
    m_viewer.setAssetCollection(shown);

    // Showing the same album again keeps what is selected now.
    if (const auto* previous = dynamic_cast<const CollectionAssetCollection*>(old.get())) {
        const PHAssetCollectionPtr& before = previous->collection();
        // Two missing collections count as the same one, so a reload without an album also keeps
        // its selection.
        if ((before && collection && before->isEqual(*collection)) || (!before && !collection)) {
            const std::optional<IndexSet>& kept = previous->selectionIndexes();
            // What is selected now replaces whatever the store gave, including its everything
            // flag. With 8 of 8 selected, the whole new list is selected again even if the reload
            // changed its length; with 3 of 8, those photos are looked up in the new list.
            everything = kept && !kept->isEmpty() && kept->count() == previous->count();
            if (!everything)
                selection = previous->selection();
            rememberedPhotos.reset();
        }
    }
    if (everything || selection || rememberedPhotos) {
        // The range is measured on the new list: a collection left with all 10 photos selected and
        // now holding 12 comes back with 12 selected. An empty list gets an empty index set
        // instead of a range.
        if (everything)
            shown->setSelectionIndexes(shown->count() > 0 ? IndexSet::range(0, shown->count()) : IndexSet());
        else if (selection)
            shown->setSelectedAssetsOf(*selection);
        else
            shown->setSelectedAssetsOf(*rememberedPhotos);
        // The viewer is given the selection as the new collection holds it, after the photos have
        // been matched to its rows.
        m_viewer.setSelection(shown->selection());
    }

    if (state) {
        if (m_presentations.mainTabs() && m_presentations.masterTabs() && m_presentations.detailTabs()) {
            m_presentations.detailTabs()->setSelectedTabViewItemIndex(state->detailTabViewSelectedItem);
            m_presentations.masterTabs()->setSelectedTabViewItemIndex(state->masterTabViewSelectedItem);
            const auto& indexes = shown->selectionIndexes();
            // The detail side, main tab 1, is reopened only for a real collection whose selection
            // is not known to be empty; otherwise the main tab is left as it is.
            if (state->mainTabViewSelectedItem == 1 && collection && (!indexes || !indexes->isEmpty())) {
                auto snapshot = std::make_shared<SelectionAssetCollection>(shown.get(), std::nullopt);
                if (const auto found = m_states.detailSelectedAssetIdentifiersByCollectionIdentifier.constFind(key);
                    found != m_states.detailSelectedAssetIdentifiersByCollectionIdentifier.cend())
                    if (const std::optional<AssetList> detailSelection = fetchAssets(*found))
                        snapshot->setSelectedAssets(*detailSelection);
                // The snapshot gets its own selection and is handed over before the tab switch, so
                // the detail side already has its photos when it appears.
                m_presentations.giveDetailCollection(snapshot);
                m_presentations.mainTabs()->setSelectedTabViewItemIndex(1);
            }
        }
        m_viewer.updateViewModeControls();
    }
}
