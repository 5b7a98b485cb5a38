// The viewer's memory of each collection it has shown: switching collections, and remembering and restoring their
// filter options, selections and presentations.
#include "viewer/MainViewerViewController.h"

#include "library/AssetCollectionSupport.h"
#include "library/CollectionAssetCollection.h"
#include "library/PHCollectionPersistentIdentifier.h"
#include "library/SelectionAssetCollection.h"
#include "platform/photos/PHFetchResult.h"
#include "ui/base/TabViewController.h"

void MainViewerViewController::saveCollectionState()
{
    const auto* fetched = dynamic_cast<const FetchedAssetCollection*>(m_assetCollection.get());
    if (!fetched || !fetched->identifier())
        return;
    const QString& key = *fetched->identifier();
    m_states.rememberFilterOptions(key, fetched->filterOptions());

    const auto identifiersOf = [](const AssetList& assets) {
        QStringList identifiers;
        identifiers.reserve(qsizetype(assets.size()));
        for (const PHAssetPtr& asset : assets)
            identifiers.append(asset->localIdentifier());
        return identifiers;
    };
    m_states.masterSelectedAssetIdentifiersByCollectionIdentifier.insert(key, identifiersOf(fetched->selectedAssets()));
    if (m_single && m_single->assetCollection())
        m_states.detailSelectedAssetIdentifiersByCollectionIdentifier.insert(
            key, identifiersOf(m_single->assetCollection()->selectedAssets()));
    else
        m_states.detailSelectedAssetIdentifiersByCollectionIdentifier.remove(key);
    if (m_mainTabs && m_masterTabs && m_detailTabs)
        m_states.viewerStateByCollectionIdentifier.insert(
            key, ViewerState{m_mainTabs->selectedTabViewItemIndex(), m_masterTabs->selectedTabViewItemIndex(),
                             m_detailTabs->selectedTabViewItemIndex()});
}

PHFetchResult<PHAsset> MainViewerViewController::fetchRememberedAssets(const QStringList& localIdentifiers) const
{
    // Photos that no longer exist are simply not found. Nothing remembered: no photos, and no fetch.
    if (localIdentifiers.isEmpty())
        return {};
    return PHAsset::fetchAssets(localIdentifiers, AssetCollectionSupport::makeFetchOptions());
}

std::optional<AssetList> MainViewerViewController::fetchAssets(const QStringList& localIdentifiers) const
{
    AssetList assets;
    const PHFetchResult<PHAsset> fetched = fetchRememberedAssets(localIdentifiers);
    assets.reserve(size_t(fetched.count()));
    for (const PHAssetPtr& asset : fetched)
        if (asset)
            assets.push_back(asset);
    return assets;
}

void MainViewerViewController::showCollection(const PHAssetCollectionPtr& collection)
{
    saveCollectionState();
    const AssetCollectionPtr old = m_assetCollection;

    CollectionFilterOptions options = CollectionFilterOptions::defaultOptions();
    // The remembered photos stay a fetch result: the new list finds them by row, without making their objects.
    std::optional<PHFetchResult<PHAsset>> rememberedPhotos;
    std::optional<AssetList> selection;
    std::optional<ViewerState> state;
    QString key;
    if (collection) {
        key = collectionKey(*collection);
        const auto& remembered = m_states.filterOptionsByLocalIdentifier();
        if (const auto found = remembered.constFind(key); found != remembered.cend())
            options = *found;
        if (const auto found = m_states.masterSelectedAssetIdentifiersByCollectionIdentifier.constFind(key);
            found != m_states.masterSelectedAssetIdentifiersByCollectionIdentifier.cend())
            rememberedPhotos = fetchRememberedAssets(*found);
        if (const auto found = m_states.viewerStateByCollectionIdentifier.constFind(key);
            found != m_states.viewerStateByCollectionIdentifier.cend())
            state = *found;
        m_states.knownCollectionIdentifiers.append(key);
    }

    auto shown = std::make_shared<CollectionAssetCollection>(collection, options);
    setAssetCollection(shown);

    // Showing the same album again keeps what is selected now.
    if (const auto* previous = dynamic_cast<const CollectionAssetCollection*>(old.get())) {
        const PHAssetCollectionPtr& before = previous->collection();
        if ((before && collection && before->isEqual(*collection)) || (!before && !collection)) {
            selection = previous->selectedAssets();
            rememberedPhotos.reset();
        }
    }
    if (selection || rememberedPhotos) {
        if (selection)
            shown->setSelectedAssets(*selection);
        else
            shown->setSelectedAssetsOf(*rememberedPhotos);
        setSelectedAssets(shown->selectedAssets());
    }

    if (state) {
        if (m_mainTabs && m_masterTabs && m_detailTabs) {
            m_detailTabs->setSelectedTabViewItemIndex(state->detailTabViewSelectedItem);
            m_masterTabs->setSelectedTabViewItemIndex(state->masterTabViewSelectedItem);
            const auto& indexes = shown->selectionIndexes();
            if (state->mainTabViewSelectedItem == 1 && collection && (!indexes || !indexes->isEmpty())) {
                auto snapshot = std::make_shared<SelectionAssetCollection>(shown.get(), std::nullopt);
                if (const auto found = m_states.detailSelectedAssetIdentifiersByCollectionIdentifier.constFind(key);
                    found != m_states.detailSelectedAssetIdentifiersByCollectionIdentifier.cend())
                    if (const std::optional<AssetList> detailSelection = fetchAssets(*found))
                        snapshot->setSelectedAssets(*detailSelection);
                giveDetailCollection(snapshot);
                m_mainTabs->setSelectedTabViewItemIndex(1);
            }
        }
        updateViewModeControls();
    }
}

void MainViewerViewController::loadCollectionStates() { m_states.loadCollectionStates(); }

void MainViewerViewController::writeCollectionStates() { m_states.writeCollectionStates(); }
