#include "library/SelectionAssetCollection.h"

#include "library/AssetCollectionSupport.h"
#include "library/CollectionAssetCollection.h"

#include "platform/photos/PHFetchOptions.h"

#include <QHash>

SelectionAssetCollection::SelectionAssetCollection(const AssetCollection* source, std::optional<int> focusIndex,
                                                   QObject* parent)
    : AssetCollection(parent)
{
    QStringList identifiers;
    PHAssetPtr focus;
    if (source) {
        for (const PHAssetPtr& photo : source->selectedAssets())
            identifiers.append(photo->localIdentifier());
        if (focusIndex)
            focus = source->asset(*focusIndex);
    }
    m_localIdentifiers = identifiers;

    PHFetchOptions options = AssetCollectionSupport::makeFetchOptions();
    options.addFetchPropertySets({PHPropertySet::Description});
    PHFetchResult<PHAsset> result;
    const auto* album = dynamic_cast<const CollectionAssetCollection*>(source);
    if (album && album->collection()) {
        options.setPredicate(PHPredicate::localIdentifierIn(identifiers));
        result = PHAsset::fetchAssets(*album->collection(), options);
    } else {
        result = PHAsset::fetchAssets(identifiers, options);
    }
    setFetchResult(result);

    if (focus && !result.isNull()) {
        PHAssetPtr found;
        result.enumerateObjects([&](const PHAssetPtr& photo, int, bool& stop) {
            if (photo && photo->localIdentifier() == focus->localIdentifier()) {
                found = photo;
                stop = true;
            }
        });
        if (found)
            setSelectedAssets({found});
    }
    if (!result.isNull() && result.count() > 0 && (!selectionIndexes() || selectionIndexes()->isEmpty()))
        setSelectionIndexes(IndexSet{0});

    if (source) {
        setCanProvideCleanTitles(source->canProvideCleanTitles());
        setAcceptsAssetAttributes(source->acceptsAssetAttributes());
    }
}

void SelectionAssetCollection::setFetchResult(const PHFetchResult<PHAsset>& result)
{
    // The snapshot keeps the source's order whatever the fetch's order; photos the fetch no longer finds drop out.
    if (m_localIdentifiers && !result.isNull()) {
        QHash<QString, PHAssetPtr> byIdentifier;
        result.enumerateObjects([&](const PHAssetPtr& photo, int, bool&) {
            if (photo)
                byIdentifier.insert(photo->localIdentifier(), photo);
        });
        std::vector<PHAssetPtr> arranged;
        arranged.reserve(size_t(m_localIdentifiers->size()));
        for (const QString& identifier : *m_localIdentifiers)
            if (auto photo = byIdentifier.value(identifier))
                arranged.push_back(std::move(photo));
        m_localAssets = std::move(arranged);
    }
    AssetCollection::setFetchResult(result);
}

PHAssetPtr SelectionAssetCollection::asset(int index) const
{
    if (!m_localAssets || index < 0 || index >= int(m_localAssets->size()))
        return nullptr;
    return (*m_localAssets)[size_t(index)];
}

std::optional<int> SelectionAssetCollection::index(const PHAsset& asset) const
{
    if (!m_localAssets)
        return std::nullopt;
    for (size_t i = 0; i < m_localAssets->size(); ++i)
        if ((*m_localAssets)[i]->localIdentifier() == asset.localIdentifier())
            return int(i);
    return std::nullopt;
}

AssetSequence SelectionAssetCollection::assets() const
{
    return AssetSequence(m_localAssets.value_or(std::vector<PHAssetPtr>()));
}

std::optional<int> SelectionAssetCollection::positionAfterChange(const PHFetchResult<PHAsset>&, const PHAsset& asset) const
{
    return index(asset);
}
