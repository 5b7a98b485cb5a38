#include "platform/photos/internal/Fetching.h"

#include "platform/photos/internal/LibraryCore.h"

#include <cstdio>

namespace PhotosInternal {

std::shared_ptr<LibraryCore> libraryFor(const PHFetchOptions& options, const std::shared_ptr<LibraryCore>& objectLibrary)
{
    if (auto library = options.photoLibrary())
        return library->core();
    if (objectLibrary)
        return objectLibrary;
    if (auto library = PHPhotoLibrary::defaultLibrary())
        return library->core();
    return nullptr;
}

std::shared_ptr<FetchResultData> performFetch(std::shared_ptr<const FetchQuery> query,
                                              const std::shared_ptr<LibraryCore>& core)
{
    const PHObjectKind entity = query->entity();
    if (!core)
        return std::make_shared<FetchResultData>(nullptr, std::move(query), entity, std::vector<qint64>());
    QString error;
    std::vector<qint64> ids;
    auto db = core->connection(&error);
    if (db) {
        ids = runQuery(*db, *query, &error);
        if (!error.isEmpty())
            std::fprintf(stderr, "Photo library fetch failed: %s\n", qPrintable(error));
        if (entity != PHObjectKind::Asset) {
            auto objects = core->loadObjects(*db, entity, ids.data(), ids.size());
            std::vector<std::shared_ptr<const PHObject>> present;
            present.reserve(objects.size());
            for (auto& object : objects)
                if (object)
                    present.push_back(std::move(object));
            return std::make_shared<FetchResultData>(core, std::move(query), entity, std::move(present));
        }
    } else {
        std::fprintf(stderr, "Photo library fetch failed: %s\n", qPrintable(error));
    }
    return std::make_shared<FetchResultData>(core, std::move(query), entity, std::move(ids));
}

} // namespace PhotosInternal
