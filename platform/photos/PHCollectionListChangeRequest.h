#pragma once

#include "platform/photos/PHCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHObjectPlaceholder.h"

#include <memory>
#include <optional>
#include <vector>

namespace PhotosInternal {
class ChangeBlock;
}

// Creating, changing and deleting folders, and arranging the albums and folders in a folder or at the top level,
// inside a change block. Children are collections or placeholders of collections made in the same block. Index
// edits refer to the child list given with the request (else the folder's children); a move is remove-then-insert.
// A folder is never put into itself or one of its subfolders: such a change fails as a whole.
class PHCollectionListChangeRequest {
public:
    // Null outside a change block.
    static std::shared_ptr<PHCollectionListChangeRequest> creationRequestForCollectionList(const std::optional<QString>& title);
    static std::shared_ptr<PHCollectionListChangeRequest> changeRequest(const PHCollectionList& list);
    static std::shared_ptr<PHCollectionListChangeRequest> changeRequest(const PHCollectionList& list,
                                                                        const PHFetchResult<PHCollection>& children);
    // The top level of the user's albums and folders; null unless `topLevel` is a top-level fetch.
    static std::shared_ptr<PHCollectionListChangeRequest> changeRequestForTopLevelCollectionListUserCollections(
        const PHFetchResult<PHCollection>& topLevel);
    // Deletes folders with everything in them (the photos stay in the library).
    static void deleteCollectionLists(const std::vector<PHCollectionListPtr>& lists);

    PHObjectPlaceholderPtr placeholderForCreatedCollectionList() const { return m_placeholder; }

    void setTitle(const std::optional<QString>& title);
    void addChildCollections(const std::vector<PHObjectPtr>& collections);
    void insertChildCollections(const std::vector<PHObjectPtr>& collections, const std::vector<int>& indexes);
    // Removed children go to the end of the top level.
    void removeChildCollections(const std::vector<PHObjectPtr>& collections);
    void moveChildCollections(const std::vector<int>& indexes, int toIndex);

    PHCollectionListChangeRequest(std::shared_ptr<PhotosInternal::ChangeBlock> block, QString list,
                                  PHObjectPlaceholderPtr placeholder, std::optional<std::vector<qint64>> reference);

private:
    std::shared_ptr<PhotosInternal::ChangeBlock> m_block;
    QString m_list; // empty: the top level
    PHObjectPlaceholderPtr m_placeholder;
    std::optional<std::vector<qint64>> m_reference;
};
