/*
 * Turns album edits into closures recorded in a change block, which run later against a
 * ChangeTransaction. A closure captures its own copies of identifiers, titles and indexes and
 * looks up the album's row only when it runs, so a request can also name an album created earlier
 * in the same block. Edits of the photo list share recordListEdit, which reads the order, lets the
 * edit change it and writes it back. A closure reports failure by returning false.
 */
#include "platform/photos/PHAssetCollectionChangeRequest.h"

#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/FetchResultData.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/Ordering.h"
#include "platform/photos/internal/RequestSupport.h"
#include "platform/photos/internal/RowSet.h"
#include "platform/photos/internal/Sql.h"

#include <QDateTime>

using namespace PhotosInternal;

namespace {

// Appends the photos' row ids in the order of the identifiers, keeping duplicates. It stops at the
// first photo without a row, leaving `rows` partly filled, so callers must give up on false: one
// missing photo fails the whole edit.
bool rowsOf(ChangeTransaction& t, const QStringList& identifiers, std::vector<qint64>& rows)
{
    for (const QString& identifier : identifiers) {
        const qint64 row = t.rowOfIdentifier(identifier, PHObjectKind::Asset);
        if (row == 0)
            return false;
        rows.push_back(row);
    }
    return true;
}

// Albums that hold photos of their own (not smart albums).
bool holdsAssets(const PHAssetCollection& collection)
{
    return collection.assetCollectionType() == PHAssetCollectionType::Album && !collection.isTransient();
}

} // namespace

PHAssetCollectionChangeRequest::PHAssetCollectionChangeRequest(std::shared_ptr<ChangeBlock> block, QString collection,
                                                               PHObjectPlaceholderPtr placeholder,
                                                               std::optional<std::vector<qint64>> reference,
                                                               bool holdsAssets)
    : m_block(std::move(block)), m_collection(std::move(collection)), m_placeholder(std::move(placeholder)),
      m_reference(std::move(reference)), m_holdsAssets(holdsAssets)
{
}

std::shared_ptr<PHAssetCollectionChangeRequest>
PHAssetCollectionChangeRequest::creationRequestForAssetCollection(const std::optional<QString>& title)
{
    auto block = blockFor("creating an album");
    if (!block)
        return nullptr;
    // The identifier is made now, before the row exists, so the placeholder can be used by later
    // requests of the block. The insert gets the bare uuid, the placeholder the uuid with the
    // album suffix.
    const QString uuid = newUuid();
    auto placeholder = std::make_shared<const PHObjectPlaceholder>(uuid + kAlbumSuffix, PHObjectKind::AssetCollection,
                                                                   block->core());
    block->record([uuid, title](ChangeTransaction& t) {
        return t.insertTopLevelCollection(uuid, 1, 1, 2, title);
    });
    return std::make_shared<PHAssetCollectionChangeRequest>(block, placeholder->localIdentifier(), placeholder,
                                                            std::nullopt, true);
}

std::shared_ptr<PHAssetCollectionChangeRequest> PHAssetCollectionChangeRequest::changeRequest(const PHAssetCollection& collection)
{
    auto block = blockFor("an album change request", &collection);
    if (!block)
        return nullptr;
    // A user smart album passes, so its title can be changed, but holdsAssets is false for it and
    // any edit of its photo list fails when the block runs.
    const bool editable = !collection.isTransient()
        && ((collection.assetCollectionType() == PHAssetCollectionType::Album
             && collection.assetCollectionSubtype() == PHAssetCollectionSubtype::AlbumRegular)
            || collection.isOwnedCloudSharedAlbum()
            || collection.assetCollectionSubtype() == PHAssetCollectionSubtype::SmartAlbumUserSmartAlbum);
    if (!editable)
        return nullptr;
    return std::make_shared<PHAssetCollectionChangeRequest>(block, collection.localIdentifier(), nullptr, std::nullopt,
                                                            holdsAssets(collection));
}

std::shared_ptr<PHAssetCollectionChangeRequest>
PHAssetCollectionChangeRequest::changeRequest(const PHAssetCollection& collection, const PHFetchResult<PHAsset>& assets)
{
    auto request = changeRequest(collection);
    // The list is kept as it is now, so the indexes keep meaning what the caller saw even if
    // earlier edits of the block reorder the album. A null result leaves the reference unset, and
    // indexes then refer to the manual order.
    if (request && !assets.isNull())
        request->m_reference = assets.data()->ids();
    return request;
}

void PHAssetCollectionChangeRequest::deleteAssetCollections(const std::vector<PHAssetCollectionPtr>& collections)
{
    auto block = blockFor("deleting albums");
    if (!block)
        return;
    block->record([identifiers = identifiersOf(collections)](ChangeTransaction& t) {
        for (const QString& identifier : identifiers) {
            const qint64 row = t.rowOfIdentifier(identifier, PHObjectKind::AssetCollection);
            if (row == 0)
                return false;
            // Type and subtype are read from the table inside the transaction, since only
            // identifiers were captured. A smart album passes only if it is a user's own.
            auto kind = t.db.prepare("SELECT type, subtype FROM collection WHERE id = ?");
            kind.bind(1, row);
            if (kind.next() && kind.int64(0) == int(PHAssetCollectionType::SmartAlbum)
                && kind.int64(1) != qint64(PHAssetCollectionSubtype::SmartAlbumUserSmartAlbum))
                return t.fail(PHErrorCode::InvalidRequest, QStringLiteral("The smart albums of the library cannot be deleted"));
            // Lets go of the SELECT, which still stands on its row, before that row is deleted.
            kind = SqlStatement();
            // The parent has to be found while the row still exists. It counts as touched because
            // it loses a child.
            if (auto parent = t.parentOf(row))
                t.touched.collections.insert(*parent);
            auto q = t.db.prepare("DELETE FROM collection WHERE id = ?");
            q.bind(1, row);
            if (!q.exec())
                return t.failFromDatabase();
            // Noted only after the DELETE succeeded, and in both sets: as a touched collection and
            // as a deleted one.
            t.touched.collections.insert(row);
            t.touched.deletedCollections.insert(row);
        }
        return true;
    });
}

void PHAssetCollectionChangeRequest::setTitle(const std::optional<QString>& title)
{
    // The identifier is copied into the closure, so the request object need not outlive the block.
    // Raising the version goes with each of these column updates.
    m_block->record([collection = m_collection, title](ChangeTransaction& t) {
        return updateCollection(t, collection, PHObjectKind::AssetCollection,
                                "UPDATE collection SET title = ?, version = version + 1 WHERE id = ?", title);
    });
}

void PHAssetCollectionChangeRequest::setCustomSortKey(quint32 key)
{
    m_block->record([collection = m_collection, key](ChangeTransaction& t) {
        // Widened to 64 bits so that keys above 2147483647 do not turn negative.
        return updateCollection(t, collection, PHObjectKind::AssetCollection,
                                "UPDATE collection SET custom_sort_key = ?, version = version + 1 WHERE id = ?", qint64(key));
    });
}

void PHAssetCollectionChangeRequest::setCustomSortAscending(bool ascending)
{
    m_block->record([collection = m_collection, ascending](ChangeTransaction& t) {
        return updateCollection(t, collection, PHObjectKind::AssetCollection,
                                "UPDATE collection SET custom_sort_ascending = ?, version = version + 1 WHERE id = ?", ascending);
    });
}

// Every photo-list edit: reads the album's manual order, lets `edit` change it and writes it back.
static void recordListEdit(const std::shared_ptr<ChangeBlock>& block, const QString& collection, bool holdsAssets,
                           std::function<bool(ChangeTransaction&, std::vector<qint64>&)> edit)
{
    block->record([collection, holdsAssets, edit = std::move(edit)](ChangeTransaction& t) {
        // Checked when the block runs, not when the edit is called: the edit functions return
        // nothing, so the transaction's error is the way to report it.
        if (!holdsAssets)
            return t.fail(PHErrorCode::InvalidRequest, QStringLiteral("This album cannot hold photos of its own"));
        const qint64 row = t.rowOfIdentifier(collection, PHObjectKind::AssetCollection);
        if (row == 0)
            return false;
        // Read inside the transaction, so the order includes what earlier requests of the block
        // did to this album.
        std::vector<qint64> order = t.albumOrder(row);
        const std::vector<qint64> before = order;
        if (!edit(t, order))
            return false;
        // An edit without effect, such as adding a photo that is already there, writes nothing and
        // does not mark the album as touched.
        if (order == before)
            return true;
        if (!t.writeAlbumOrder(row, order))
            return false;
        t.touched.collections.insert(row);
        return true;
    });
}

void PHAssetCollectionChangeRequest::addAssets(const std::vector<PHAssetPtr>& assets)
{
    recordListEdit(m_block, m_collection, m_holdsAssets, [identifiers = identifiersOf(assets)](ChangeTransaction& t, std::vector<qint64>& order) {
        std::vector<qint64> rows;
        if (!rowsOf(t, identifiers, rows))
            return false;
        // Starting from the album's own rows, the set rejects both photos already present and
        // repeats in the list: 5, 7 with 7, 9, 9 added becomes 5, 7, 9.
        std::unordered_set<qint64> present(order.begin(), order.end());
        for (qint64 row : rows)
            if (present.insert(row).second)
                order.push_back(row);
        return true;
    });
}

void PHAssetCollectionChangeRequest::addAssets(const PHOrderedAssets& assets)
{
    // Rows of another library would name different photos here. The error is recorded in the
    // block, so the transaction fails instead of the call being ignored.
    if (assets.core() != m_block->core()) {
        m_block->record([](ChangeTransaction& t) {
            return t.fail(PHErrorCode::InvalidRequest, QStringLiteral("The photos belong to another library"));
        });
        return;
    }
    recordListEdit(m_block, m_collection, m_holdsAssets, [assets](ChangeTransaction&, std::vector<qint64>& order) {
        // A compact set of the rows present instead of a hash table: a million photos cost some 125 kilobytes.
        RowSet present;
        for (qint64 row : order)
            present.insert(row);
        // Room for the case that every photo is new, so the appends below never reallocate.
        order.reserve(order.size() + assets.rows().size());
        for (qint64 row : assets.rows())
            if (present.insert(row))
                order.push_back(row);
        return true;
    });
}

void PHAssetCollectionChangeRequest::removeAssets(const std::vector<PHAssetPtr>& assets)
{
    recordListEdit(m_block, m_collection, m_holdsAssets, [identifiers = identifiersOf(assets)](ChangeTransaction& t, std::vector<qint64>& order) {
        std::vector<qint64> rows;
        if (!rowsOf(t, identifiers, rows))
            return false;
        // A photo that is in the library but not in the album is ignored: removing 7 and 8 from 5,
        // 7, 9 leaves 5, 9. The set keeps the pass over the album linear.
        const std::unordered_set<qint64> removed(rows.begin(), rows.end());
        std::erase_if(order, [&](qint64 row) { return removed.count(row) > 0; });
        return true;
    });
}

void PHAssetCollectionChangeRequest::insertAssets(const std::vector<PHAssetPtr>& assets, const std::vector<int>& indexes)
{
    recordListEdit(m_block, m_collection, m_holdsAssets,
                   [identifiers = identifiersOf(assets), indexes, reference = m_reference](ChangeTransaction& t, std::vector<qint64>& order) {
                       std::vector<qint64> rows;
                       if (!rowsOf(t, identifiers, rows))
                           return false;
                       // The current order is what gets changed, the reference only gives the
                       // indexes their meaning. Without a reference the order serves as both; an
                       // empty reference still counts as one.
                       order = insertRows(order, reference.value_or(order), rows, indexes);
                       return true;
                   });
}

void PHAssetCollectionChangeRequest::moveAssets(const std::vector<int>& indexes, int toIndex)
{
    recordListEdit(m_block, m_collection, m_holdsAssets,
                   [indexes, toIndex, reference = m_reference](ChangeTransaction&, std::vector<qint64>& order) {
                       // No identifiers to look up here, as the indexes pick rows from the lists
                       // themselves. Moving indexes 0 and 1 of 5, 7, 9, 11 to 2 takes out 5 and 7
                       // and puts them behind 9, 11.
                       order = moveRows(order, reference.value_or(order), indexes, toIndex);
                       return true;
                   });
}
