/*
 * Runs a described query on the calling thread and wraps the outcome in a result object. Assets
 * are returned as row ids with a generation number, while other kinds are loaded as objects before
 * the call returns. A failure becomes an empty result carrying the error, so the pointer handed
 * back is non-null on success and failure alike.
 */
#include "platform/photos/internal/Fetching.h"

#include "platform/photos/PHStrings.h"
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
    // Null is a valid answer here: performFetch turns it into a failed result.
    return nullptr;
}

std::shared_ptr<FetchResultData> performFetch(std::shared_ptr<const FetchQuery> query,
                                              const std::shared_ptr<LibraryCore>& core)
{
    // Copied out first, because the query pointer is moved into the result before some later uses.
    const PHObjectKind entity = query->entity();
    QString error;
    std::vector<qint64> ids;
    qint64 generation = -1;
    if (!core) {
        error = QStringLiteral("No photo library is open");
    } else if (std::optional<PHError> injected = core->takeInjectedFetchFailure(entity)) {
        error = injected->description;
    } else if (auto db = core->connection(&error)) {
        if (entity == PHObjectKind::Asset)
            if (const auto answered = answerFromLibraryOrder(*core, *db, *query)) {
                auto data = std::make_shared<FetchResultData>(core, std::move(query), entity, answered->ids);
                data->setGeneration(answered->generation);
                return data;
            }
        // Taken before the read and passed back in after it, so these two calls must stay on
        // either side of runQuery.
        generation = core->commits().finished();
        ids = runQuery(*db, *query, &error);
        generation = core->commits().generationOfRead(generation);
        if (error.isEmpty() && entity != PHObjectKind::Asset) {
            auto objects = core->loadObjects(*db, entity, ids.data(), ids.size());
            std::vector<std::shared_ptr<const PHObject>> present;
            present.reserve(objects.size());
            // Ids whose object came back null are dropped and the order is kept: five ids with one
            // null give four objects.
            for (auto& object : objects)
                if (object)
                    present.push_back(std::move(object));
            return std::make_shared<FetchResultData>(core, std::move(query), entity, std::move(present));
        }
    } else if (error.isEmpty()) {
        error = QStringLiteral("The library's database cannot be opened");
    }
    if (error.isEmpty()) {
        auto data = std::make_shared<FetchResultData>(core, std::move(query), entity, std::move(ids));
        data->setGeneration(generation);
        return data;
    }
    std::fprintf(stderr, "Photo library fetch failed: %s\n", qPrintable(error));
    auto failed = std::make_shared<FetchResultData>(core, std::move(query), entity, std::vector<qint64>());
    failed->setFailure(PHError{PHStrings::errorDomain(), PHErrorCode::Internal, error});
    return failed;
}

} // namespace PhotosInternal
