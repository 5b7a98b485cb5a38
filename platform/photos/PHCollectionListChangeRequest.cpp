/*
 * Turns edits of folders and of the top level into steps recorded on a change block. A step names
 * its folders and children by identifier and looks up their rows when it runs, so it can work on a
 * folder that an earlier step created. Edits of children go through recordChildEdit, which reads
 * the child order, lets the edit alter it and writes it back if it differs. An empty list
 * identifier stands for the top level. Steps return false to report failure and note the affected
 * rows in t.touched for the change details.
 */
#include "platform/photos/PHCollectionListChangeRequest.h"

#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/FetchQuery.h"
#include "platform/photos/internal/FetchResultData.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/Ordering.h"
#include "platform/photos/internal/RequestSupport.h"
#include "platform/photos/internal/Sql.h"

#include <QDateTime>

using namespace PhotosInternal;

namespace {

// The suffix is the one creationRequestForCollectionList gives to new folders; an identifier
// without it is looked up as an album. Row 0 means not found, and callers turn that into failure.
qint64 collectionRow(ChangeTransaction& t, const QString& identifier)
{
    const PHObjectKind kind = identifier.endsWith(kFolderSuffix) ? PHObjectKind::CollectionList : PHObjectKind::AssetCollection;
    return t.rowOfIdentifier(identifier, kind);
}

// The rows of the named albums and folders; false as soon as one is gone.
bool collectionRows(ChangeTransaction& t, const QStringList& identifiers, std::vector<qint64>& rows)
{
    for (const QString& identifier : identifiers) {
        const qint64 row = collectionRow(t, identifier);
        if (row == 0)
            return false;
        // Rows keep the order of the identifiers, repeats included. After a false return the list
        // is only partly filled, and both callers drop it.
        rows.push_back(row);
    }
    return true;
}

// The folder (nullopt: the top level) a request works on; false when it is gone.
bool folderOf(ChangeTransaction& t, const QString& list, std::optional<qint64>& folder)
{
    // Folder is empty both for the top level and for a folder that is gone, so the return value
    // must be checked first.
    folder.reset();
    if (list.isEmpty())
        return true;
    const qint64 row = t.rowOfIdentifier(list, PHObjectKind::CollectionList);
    if (row == 0)
        return false;
    folder = row;
    return true;
}

// Children may come from another folder: refuse cycles, then take them out of their old folder.
bool adopt(ChangeTransaction& t, std::optional<qint64> folder, const std::vector<qint64>& children)
{
    for (qint64 child : children) {
        // The top level lies inside no folder, so it needs no cycle check. A refusal at a later
        // child comes after earlier ones have left their old folders, so callers must pass the
        // false on.
        if (folder && t.isFolderOrDescendant(*folder, child))
            return t.fail(PHErrorCode::InvalidHierarchy,
                          QStringLiteral("A folder cannot be put into itself or one of its subfolders"));
        const std::optional<qint64> oldParent = t.parentOf(child);
        // A child that already lives here keeps its place; the edit itself decides where it goes.
        // Otherwise, moving 7 out of a folder with {6,7,8} writes {6,8} back there, and
        // recordChildEdit later writes the new folder's list.
        if (oldParent != folder) {
            std::vector<qint64> siblings = t.childOrder(oldParent);
            std::erase(siblings, child);
            if (!t.writeChildOrder(oldParent, siblings))
                return false;
            if (oldParent)
                t.touched.collections.insert(*oldParent);
        }
        t.touched.collections.insert(child);
    }
    return true;
}

// The edit receives the current child rows and changes them in place; returning false stops the
// step before the order is written.
void recordChildEdit(const std::shared_ptr<ChangeBlock>& block, const QString& list,
                     std::function<bool(ChangeTransaction&, std::optional<qint64>, std::vector<qint64>&)> edit)
{
    block->record([list, edit = std::move(edit)](ChangeTransaction& t) {
        std::optional<qint64> folder;
        if (!folderOf(t, list, folder))
            return false;
        // Read when the step runs, not when it is recorded, so edits made by earlier steps are
        // included.
        std::vector<qint64> order = t.childOrder(folder);
        const std::vector<qint64> before = order;
        if (!edit(t, folder, order))
            return false;
        // Adding 9 to a folder that holds {4,9} gives {4,9} again, so nothing is written and the
        // folder is not marked as touched.
        if (order == before)
            return true;
        if (!t.writeChildOrder(folder, order))
            return false;
        // The top level has no row of its own to note, so a flag stands for it.
        if (folder)
            t.touched.collections.insert(*folder);
        else
            t.touched.orderChanged = true;
        return true;
    });
}

} // namespace

PHCollectionListChangeRequest::PHCollectionListChangeRequest(std::shared_ptr<ChangeBlock> block, QString list,
                                                             PHObjectPlaceholderPtr placeholder,
                                                             std::optional<std::vector<qint64>> reference)
    : m_block(std::move(block)), m_list(std::move(list)), m_placeholder(std::move(placeholder)),
      m_reference(std::move(reference))
{
}

std::shared_ptr<PHCollectionListChangeRequest>
PHCollectionListChangeRequest::creationRequestForCollectionList(const std::optional<QString>& title)
{
    auto block = blockFor("creating a folder");
    if (!block)
        return nullptr;
    // The uuid is chosen before any row exists, so that the placeholder, the insert and later
    // edits through this request name the same folder.
    const QString uuid = newUuid();
    auto placeholder = std::make_shared<const PHObjectPlaceholder>(uuid + kFolderSuffix, PHObjectKind::CollectionList,
                                                                   block->core());
    // Recorded before the request is handed out, which puts the insert ahead of the edits made
    // through it.
    block->record([uuid, title](ChangeTransaction& t) {
        return t.insertTopLevelCollection(uuid, 2, 2, 100, title);
    });
    return std::make_shared<PHCollectionListChangeRequest>(block, placeholder->localIdentifier(), placeholder, std::nullopt);
}

std::shared_ptr<PHCollectionListChangeRequest> PHCollectionListChangeRequest::changeRequest(const PHCollectionList& list)
{
    // Gives null without a block or when the list is not of type Folder; callers must test for it.
    auto block = blockFor("a folder change request", &list);
    if (!block || list.collectionListType() != PHCollectionListType::Folder)
        return nullptr;
    return std::make_shared<PHCollectionListChangeRequest>(block, list.localIdentifier(), nullptr, std::nullopt);
}

std::shared_ptr<PHCollectionListChangeRequest>
PHCollectionListChangeRequest::changeRequest(const PHCollectionList& list, const PHFetchResult<PHCollection>& children)
{
    auto request = changeRequest(list);
    // Keeps a copy of the child rows the caller was looking at, so that the indexes given later
    // refer to that list even if the folder has changed since. Without it, the order found when
    // the step runs is used.
    if (request && !children.isNull())
        request->m_reference = children.data()->ids();
    return request;
}

std::shared_ptr<PHCollectionListChangeRequest>
PHCollectionListChangeRequest::changeRequestForTopLevelCollectionListUserCollections(const PHFetchResult<PHCollection>& topLevel)
{
    auto block = blockFor("a change of the top level");
    // Indexes will be counted in this result, so it must come from the top level query, and from
    // the same library, because row numbers mean nothing in another one. Unlike the children of a
    // folder, it may not be null.
    if (!block || topLevel.isNull() || !topLevel.data()->query()
        || topLevel.data()->query()->kind != FetchKind::TopLevelUserCollections || topLevel.data()->core() != block->core())
        return nullptr;
    return std::make_shared<PHCollectionListChangeRequest>(block, QString(), nullptr, topLevel.data()->ids());
}

void PHCollectionListChangeRequest::deleteCollectionLists(const std::vector<PHCollectionListPtr>& lists)
{
    auto block = blockFor("deleting folders");
    if (!block)
        return;
    block->record([identifiers = identifiersOf(lists)](ChangeTransaction& t) {
        for (const QString& identifier : identifiers) {
            const qint64 row = t.rowOfIdentifier(identifier, PHObjectKind::CollectionList);
            // One folder that is already gone fails the whole step.
            if (row == 0)
                return false;
            // Everything inside goes too; gather it for the change details.
            std::vector<qint64> pending{row};
            // Walks the tree with a stack before the DELETE, while the child lists can still be
            // read. With folder 5 holding 6 and 7, and 7 holding 8, it visits 5, 7, 8, 6. Each row
            // goes into both sets because objectAfterChange reports a deletion only for rows that
            // are also touched.
            while (!pending.empty()) {
                const qint64 current = pending.back();
                pending.pop_back();
                t.touched.collections.insert(current);
                t.touched.deletedCollections.insert(current);
                for (qint64 child : t.childOrder(current))
                    pending.push_back(child);
            }
            // The parent has to be read before the row is deleted; it counts as touched because it
            // loses a child.
            if (auto parent = t.parentOf(row))
                t.touched.collections.insert(*parent);
            auto q = t.db.prepare("DELETE FROM collection WHERE id = ?");
            q.bind(1, row);
            if (!q.exec())
                return t.failFromDatabase();
        }
        return true;
    });
}

void PHCollectionListChangeRequest::setTitle(const std::optional<QString>& title)
{
    m_block->record([list = m_list, title](ChangeTransaction& t) {
        // Checked when the step runs, so the caller of setTitle gets no error here; the step fails
        // instead.
        if (list.isEmpty())
            return t.fail(PHErrorCode::InvalidRequest, QStringLiteral("The top level has no title"));
        return updateCollection(t, list, PHObjectKind::CollectionList,
                                "UPDATE collection SET title = ?, version = version + 1 WHERE id = ?", title);
    });
}

void PHCollectionListChangeRequest::addChildCollections(const std::vector<PHObjectPtr>& collections)
{
    recordChildEdit(m_block, m_list, [identifiers = identifiersOf(collections)](ChangeTransaction& t, std::optional<qint64> folder,
                                                                                std::vector<qint64>& order) {
        std::vector<qint64> rows;
        if (!collectionRows(t, identifiers, rows) || !adopt(t, folder, rows))
            return false;
        // Erasing first keeps a child from being listed twice and moves one already present to the
        // end: {1,2,3} with 2 and 4 added becomes {1,3,2,4}.
        for (qint64 row : rows) {
            std::erase(order, row);
            order.push_back(row);
        }
        return true;
    });
}

void PHCollectionListChangeRequest::insertChildCollections(const std::vector<PHObjectPtr>& collections,
                                                           const std::vector<int>& indexes)
{
    recordChildEdit(m_block, m_list,
                    [identifiers = identifiersOf(collections), indexes, reference = m_reference](
                        ChangeTransaction& t, std::optional<qint64> folder, std::vector<qint64>& order) {
                        std::vector<qint64> rows;
                        if (!collectionRows(t, identifiers, rows) || !adopt(t, folder, rows))
                            return false;
                        // Passes both the current order and the list the caller's indexes were
                        // counted in; without a reference the current order serves as both.
                        order = insertRows(order, reference.value_or(order), rows, indexes);
                        return true;
                    });
}

void PHCollectionListChangeRequest::removeChildCollections(const std::vector<PHObjectPtr>& collections)
{
    recordChildEdit(m_block, m_list, [identifiers = identifiersOf(collections)](ChangeTransaction& t, std::optional<qint64> folder,
                                                                                std::vector<qint64>& order) {
        std::vector<qint64> removed;
        for (const QString& identifier : identifiers) {
            const qint64 row = collectionRow(t, identifier);
            if (row == 0)
                return false;
            // A collection that exists but is not a child here is skipped, while one that is gone
            // fails the step above.
            if (std::find(order.begin(), order.end(), row) == order.end())
                continue;
            std::erase(order, row);
            removed.push_back(row);
            t.touched.collections.insert(row);
        }
        // Children taken out of a folder are not deleted but go to the end of the top level:
        // removing 5 from {4,5,6} turns a top level of {1,2} into {1,2,5}, and recordChildEdit
        // then writes {4,6} for the folder.
        if (!removed.empty() && folder) {
            std::vector<qint64> topLevel = t.childOrder(std::nullopt);
            topLevel.insert(topLevel.end(), removed.begin(), removed.end());
            if (!t.writeChildOrder(std::nullopt, topLevel))
                return false;
        }
        return true;
    });
}

void PHCollectionListChangeRequest::moveChildCollections(const std::vector<int>& indexes, int toIndex)
{
    recordChildEdit(m_block, m_list, [indexes, toIndex, reference = m_reference](ChangeTransaction&, std::optional<qint64>,
                                                                                  std::vector<qint64>& order) {
        // The children stay under the same parent, so adopt is not needed and recordChildEdit
        // marks just the folder, or the top level order, as changed.
        order = moveRows(order, reference.value_or(order), indexes, toIndex);
        return true;
    });
}
