/*
 * Works out a title for each photo of a batch in one pass, on freshly fetched photo objects, while
 * results stay keyed by the caller's own objects. Nothing is saved here; the caller gets the
 * titles and, if asked for, the photos to write.
 */
#include "naming/tasks/BatchTitleComputation.h"

#include "library/PhotoLibraryManager.h"
#include "naming/PHAssetTokenAsset.h"

BatchTitleComputation::Titles BatchTitleComputation::computeTitles(const StringTask& task, const AssetList& assets,
                                                                   const Metadata& metadata, AssetList* written)
{
    Titles titles;
    if (assets.empty())
        return titles;
    PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
    // Asked for up front, so that the tokens fetch nothing photo by photo.
    options.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::GridMetadata,
                                  PHPropertySet::PhotosOneUp, PHPropertySet::PhotosInfoPanelExtended});
    AssetMap<PHAssetPtr> current;
    // Keyed by the refetched photo and looked up with the batch's photo, so the lookup relies on
    // AssetMap treating the two as equal.
    for (const PHAssetPtr& asset : PhotoLibraryManager::refetchAssets(assets, options))
        current.emplace(asset, asset);

    // Created once outside the loop, so whatever the task keeps in it carries over from photo to
    // photo.
    const auto running = std::make_shared<RunningContext>();
    const qint64 count = qint64(assets.size());
    titles.reserve(assets.size());
    for (qint64 index = 0; index < count; ++index) {
        const PHAssetPtr& asset = assets[size_t(index)];
        const auto found = current.find(asset);
        // A photo the library did not return is evaluated from the batch's own object, so it still
        // gets an entry and the positions do not shift.
        const TokenAssetPtr subject = PHAssetTokenAsset::make(found != current.end() ? found->second : asset);
        const auto entry = metadata.find(asset);
        const std::optional<QVariantMap> photoMetadata =
            entry != metadata.end() ? std::optional<QVariantMap>(entry->second) : std::nullopt;
        const AssetContext context = task.makeContext(subject, photoMetadata, index, count, running);
        QString title = task.string(context).value_or(QString());
        // Must come before the title is moved into the map below.
        if (written && task.writesTitle(*subject, title))
            written->push_back(asset);
        titles.insert_or_assign(asset, std::move(title));
    }
    return titles;
}
