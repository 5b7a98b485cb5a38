/*
 * Builds a collection's photo list from its filter options and decides when a library change calls
 * for a new one. Reloading, late observation and change handling all go through the virtual
 * fetch(), which reads the virtual filterOptions(), so overriding either one affects all three.
 * The first two store the result and notify; change handling only returns it.
 */
#include "library/FetchedAssetCollection.h"

#include "library/AssetCollectionSupport.h"

#include "platform/photos/PHChange.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHKeyword.h"

FetchedAssetCollection::FetchedAssetCollection(std::optional<QString> identifier, CollectionFilterOptions options,
                                               QObject* parent)
    : AssetCollection(parent), m_identifier(std::move(identifier)), m_filterOptions(std::move(options))
{
}

void FetchedAssetCollection::reload()
{
    setFetchResult(fetch());
    notifyObservers(nullptr);
}

PHFetchResult<PHAsset> FetchedAssetCollection::fetch() const
{
    PHFetchOptions options = AssetCollectionSupport::makeFetchOptions();
    options.setInternalPredicate(filterOptions().fetchPredicate());
    options.setSortDescriptors(filterOptions().sortDescriptors);
    // Titles and grid data come with the fetch instead of photo by photo.
    options.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::GridMetadata});
    return PHAsset::fetchAssets(options);
}

void FetchedAssetCollection::observingStartedLate()
{
    // A null result means there is no list to bring up to date, so nothing is fetched and nobody
    // is notified.
    if (fetchResult().isNull())
        return;
    replaceFetchResult(fetch());
    notifyObservers(nullptr);
}

PHFetchResult<PHAsset> FetchedAssetCollection::refetchedResult(const PHChange& change)
{
    if (!AssetCollectionSupport::photoLibrary())
        return {};
    const PHFetchResult<PHAsset> current = fetchResult();
    // A shown photo's title record changed; the first one found is enough.
    if (!current.isNull()) {
        // The change reports bare UUIDs, so each is turned into a local identifier and fetched
        // before its place in the current list can be looked up. A photo outside the list does not
        // cause a fetch here.
        for (const QString& uuid : change.updatedAssetAttributeUUIDs()) {
            const QString identifier = PHAsset::localIdentifierWithUUID(uuid);
            const auto photo = PHAsset::fetchAssets(QStringList{identifier}, AssetCollectionSupport::makeFetchOptions()).firstObject();
            if (photo && current.indexOf(*photo) != PHNotFound)
                return fetch();
        }
    }

    // A keyword the filter depends on changed.
    const CollectionFilterOptions& options = filterOptions();
    QStringList titles;
    if (options.filterKeywordTitles)
        titles += *options.filterKeywordTitles;
    if (options.excludeKeywordTitles)
        titles += *options.excludeKeywordTitles;
    // These titles are added without regard to the chosen rating or direction, so the check stays
    // the same for each rating filter.
    if (options.starRating)
        titles += AssetCollectionSupport::starRatingKeywordTitles();
    if (titles.isEmpty())
        return {};
    const PHFetchResult<PHKeyword> keywords = PHKeyword::fetchKeywords(titles, AssetCollectionSupport::makeFetchOptions());
    if (keywords.isNull() || keywords.isEmpty())
        return {};
    if (change.changeDetails(keywords))
        return fetch();
    // With no details for the keyword list as a whole, each keyword is asked about on its own,
    // stopping at the first that changed.
    bool touched = false;
    keywords.enumerateObjects([&](const PHKeywordPtr& keyword, int, bool& stop) {
        if (change.changeDetailsForObject(keyword)) {
            touched = true;
            stop = true;
        }
    });
    return touched ? fetch() : PHFetchResult<PHAsset>();
}
