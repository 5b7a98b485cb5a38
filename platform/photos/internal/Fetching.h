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

// The plain fetches: everything of a kind; the objects named by identifiers or titles; the objects related to one
// object of a library (read from that library unless the options name another).
template <class T> PHFetchResult<T> fetchAll(FetchKind kind, const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = kind;
    query.options = options;
    return fetch<T>(std::move(query));
}

template <class T> PHFetchResult<T> fetchNamed(FetchKind kind, const QStringList& strings, const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = kind;
    query.options = options;
    query.strings = strings;
    return fetch<T>(std::move(query));
}

template <class T> PHFetchResult<T> fetchRelated(FetchKind kind, const PHObject& object, const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = kind;
    query.options = options;
    query.rowId = object.rowId();
    return fetch<T>(std::move(query), object.libraryCore());
}

} // namespace PhotosInternal
