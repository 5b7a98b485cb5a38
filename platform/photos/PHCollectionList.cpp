/*
 * Represents a folder in memory, says which edits it allows, and starts the fetches that return
 * folders or the top level. The fetches pass a FetchKind and their arguments to shared helpers; no
 * query is written here.
 */
#include "platform/photos/PHCollectionList.h"

#include "platform/photos/internal/Fetching.h"

using namespace PhotosInternal;

PHCollectionList::PHCollectionList(QString localIdentifier, qint64 rowId, std::weak_ptr<LibraryCore> library,
                                   std::optional<QString> title, QDateTime creationDate, PHCollectionListType type,
                                   PHCollectionListSubtype subtype)
    : PHCollection(std::move(localIdentifier), rowId, std::move(library), std::move(title), std::move(creationDate)),
      m_type(type), m_subtype(subtype)
{
}

bool PHCollectionList::canPerformEditOperation(PHCollectionEditOperation operation) const
{
    // The type alone decides; the subtype is not consulted.
    if (m_type != PHCollectionListType::Folder)
        return false;
    switch (operation) {
    case PHCollectionEditOperation::Rename:
    case PHCollectionEditOperation::Delete:
    case PHCollectionEditOperation::AddContent:
    case PHCollectionEditOperation::RemoveContent:
    case PHCollectionEditOperation::CreateContent:
    case PHCollectionEditOperation::RearrangeContent:
        return true;
    // An operation missing from the list above, including one added to the enum later, is refused.
    default:
        return false;
    }
}

// The result is typed PHCollection because albums and folders mix at the top level.
PHFetchResult<PHCollection> PHCollectionList::fetchTopLevelUserCollections(const PHFetchOptions& options)
{
    return fetchAll<PHCollection>(FetchKind::TopLevelUserCollections, options);
}

PHFetchResult<PHCollectionList> PHCollectionList::fetchCollectionLists(const QStringList& localIdentifiers,
                                                                       const PHFetchOptions& options)
{
    return fetchNamed<PHCollectionList>(FetchKind::CollectionListsWithIdentifiers, localIdentifiers, options);
}

// Looks upward from a child to its folder, the reverse of fetchCollectionsInCollectionList.
PHFetchResult<PHCollectionList> PHCollectionList::fetchCollectionListsContainingCollection(const PHCollection& collection,
                                                                                           const PHFetchOptions& options)
{
    return fetchRelated<PHCollectionList>(FetchKind::CollectionListsContainingCollection, collection, options);
}
