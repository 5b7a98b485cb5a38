#pragma once

#include "platform/photos/PHFetchResult.h"
#include "platform/photos/internal/FetchQuery.h"
#include "platform/photos/internal/FetchResultData.h"

namespace PhotosInternal {

// The library a query reads: the options' library, else the library of the object the fetch is about, else the
// default library.
std::shared_ptr<LibraryCore> libraryFor(const PHFetchOptions& options, const std::shared_ptr<LibraryCore>& objectLibrary);

// Runs the query now. Assets are made lazily; collections and keywords (small results) at once, so the result
// is a snapshot even when rows are deleted later.
std::shared_ptr<FetchResultData> performFetch(std::shared_ptr<const FetchQuery> query,
                                              const std::shared_ptr<LibraryCore>& core);

template <class T>
PHFetchResult<T> fetch(FetchQuery query, const std::shared_ptr<LibraryCore>& objectLibrary = nullptr)
{
    auto core = libraryFor(query.options, objectLibrary);
    return PHFetchResult<T>(performFetch(std::make_shared<const FetchQuery>(std::move(query)), core));
}

} // namespace PhotosInternal
