/*
 * Gives the operations of a change block their shared database steps: finding rows by identifier,
 * reading and rewriting the order of albums and folders, and raising versions. Operations are
 * first recorded in the ChangeBlock that is current on the thread, and later run against a
 * ChangeTransaction. Steps report failure through their return value and leave the reason in the
 * transaction's error, where the first one stays.
 */
#include "platform/photos/internal/ChangeTransaction.h"

#include "platform/photos/PHStrings.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/LibraryCore.h"
#include "platform/photos/internal/Sql.h"

#include <cstdio>
#include <thread>

namespace PhotosInternal {

namespace {

// Per thread, so a block that runs on one thread is invisible to current() on another, and
// record() refuses calls from there.
thread_local std::shared_ptr<ChangeBlock> t_currentBlock;

QLatin1String suffixOf(PHObjectKind kind)
{
    switch (kind) {
    case PHObjectKind::Asset: return kAssetSuffix;
    case PHObjectKind::Keyword: return kKeywordSuffix;
    case PHObjectKind::AssetCollection: return kAlbumSuffix;
    case PHObjectKind::CollectionList: return kFolderSuffix;
    }
    // Reached only for a value outside the enum. It agrees with rowOfIdentifier, whose query also
    // falls back to the asset table.
    return kAssetSuffix;
}

} // namespace

// Keeps the first error, since later ones may merely follow from it. Returns false so that a
// caller can fail and return in one statement.
bool ChangeTransaction::fail(int code, const QString& description)
{
    if (error.isNull())
        error = PHError{PHStrings::errorDomain(), code, description};
    return false;
}

bool ChangeTransaction::failFromDatabase() { return fail(PHErrorCode::Internal, db.lastError()); }

qint64 ChangeTransaction::rowOf(const PHObject& object, PHObjectKind kind)
{
    if (object.objectKind() != kind) {
        fail(PHErrorCode::InvalidRequest, QStringLiteral("\"%1\" is not an object of the right kind").arg(object.localIdentifier()));
        return 0;
    }
    return rowOfIdentifier(object.localIdentifier(), kind);
}

qint64 ChangeTransaction::rowOfIdentifier(const QString& localIdentifier, PHObjectKind kind)
{
    if (!localIdentifier.endsWith(suffixOf(kind))) {
        fail(PHErrorCode::InvalidRequest, QStringLiteral("\"%1\" is not an object of the right kind").arg(localIdentifier));
        return 0;
    }
    // Albums and folders share one table, so the kind is part of the query: a folder's uuid under
    // an album suffix finds nothing.
    const char* sql = "SELECT id FROM asset WHERE uuid = ?";
    if (kind == PHObjectKind::Keyword)
        sql = "SELECT id FROM keyword WHERE uuid = ?";
    else if (kind == PHObjectKind::AssetCollection)
        sql = "SELECT id FROM collection WHERE uuid = ? AND kind = 1";
    else if (kind == PHObjectKind::CollectionList)
        sql = "SELECT id FROM collection WHERE uuid = ? AND kind = 2";
    auto q = db.prepare(sql);
    q.bind(1, uuidOf(localIdentifier));
    if (!q.next()) {
        fail(PHErrorCode::InvalidRequest, QStringLiteral("The object \"%1\" does not exist").arg(localIdentifier));
        return 0;
    }
    return q.int64(0);
}

std::vector<qint64> ChangeTransaction::albumOrder(qint64 album)
{
    std::vector<qint64> assets;
    auto q = db.prepare("SELECT asset_id FROM album_asset WHERE album_id = ? ORDER BY position, asset_id");
    q.bind(1, album);
    while (q.next())
        assets.push_back(q.int64(0));
    return assets;
}

// Replaces the whole membership: an asset left out of the list leaves the album. The delete and
// the insert rely on the surrounding transaction to take effect together.
bool ChangeTransaction::writeAlbumOrder(qint64 album, const std::vector<qint64>& assets)
{
    auto clear = db.prepare("DELETE FROM album_asset WHERE album_id = ?");
    clear.bind(1, album);
    if (!clear.exec())
        return failFromDatabase();
    clear = SqlStatement();
    // The counting query below yields position 0 before it looks at the length, so an empty list
    // must not get that far.
    if (assets.empty())
        return true;
    // One statement for the whole list (its positions counted out by the statement itself): each member takes its
    // photo's date with it, so the trigger that would look it up again has nothing to do. Photos no longer in the
    // library are skipped.
    auto insert = db.prepare("WITH RECURSIVE at(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM at WHERE i + 1 < ?3) "
                             "INSERT OR IGNORE INTO album_asset (album_id, asset_id, position, creation_date) "
                             "SELECT ?1, asset.id, at.i, asset.creation_date FROM at CROSS JOIN asset "
                             "ON asset.id = mv_row_at(?2, at.i) WHERE true");
    // mv_row_at is not one of SQLite's own functions; on a connection that lacks it, preparing the
    // statement fails and is reported here.
    if (!insert.isValid())
        return failFromDatabase();
    // For the list 40, 12, 31 the positions are 0, 1 and 2. If photo 12 is gone, 40 and 31 keep 0
    // and 2; the gap does not matter, because albumOrder only sorts by position.
    insert.bind(1, album).bindRowList(2, assets).bind(3, qint64(assets.size()));
    if (!insert.exec())
        return failFromDatabase();
    return true;
}

std::vector<qint64> ChangeTransaction::childOrder(std::optional<qint64> folder)
{
    std::vector<qint64> children;
    auto q = db.prepare("SELECT id FROM collection WHERE parent_id IS ? AND (kind = 2 OR (type = 1 AND subtype = 2) "
                        "OR subtype = 1000000204) ORDER BY position, id");
    // Without a folder NULL is bound, which IS matches and = never would.
    q.bind(1, folder);
    while (q.next())
        children.push_back(q.int64(0));
    return children;
}

bool ChangeTransaction::insertTopLevelCollection(const QString& uuid, int kind, int type, int subtype,
                                                 const std::optional<QString>& title)
{
    // Read before the insert: the new row starts at the top level with position 0, so a later read
    // could already contain it and the list would then name it twice.
    auto topLevel = childOrder(std::nullopt);
    auto q = db.prepare("INSERT INTO collection (uuid, kind, type, subtype, title, parent_id, position, "
                        "creation_date) VALUES (?, ?, ?, ?, ?, NULL, 0, ?)");
    q.bind(1, uuid).bind(2, qint64(kind)).bind(3, qint64(type)).bind(4, qint64(subtype)).bind(5, title)
        .bind(6, QDateTime::currentMSecsSinceEpoch());
    if (!q.exec())
        return failFromDatabase();
    const qint64 row = db.lastInsertRowId();
    touched.collections.insert(row);
    topLevel.push_back(row);
    // Gives the new row its real position: after three existing collections, it moves from 0 to 3.
    return writeChildOrder(std::nullopt, topLevel);
}

// Sets the parent as well as the position, so naming a collection from another folder moves it
// here. Children missing from the list keep their old parent and position.
bool ChangeTransaction::writeChildOrder(std::optional<qint64> folder, const std::vector<qint64>& children)
{
    qint64 position = 0;
    for (qint64 child : children) {
        auto q = db.prepare("UPDATE collection SET parent_id = ?, position = ? WHERE id = ?");
        q.bind(1, folder).bind(2, position++).bind(3, child);
        if (!q.exec())
            return failFromDatabase();
    }
    return true;
}

// Nullopt stands for the top level and also for a row that was not found.
std::optional<qint64> ChangeTransaction::parentOf(qint64 collection)
{
    auto q = db.prepare("SELECT parent_id FROM collection WHERE id = ?");
    q.bind(1, collection);
    if (!q.next())
        return std::nullopt;
    return q.optionalInt64(0);
}

// For an album in folder 7, itself inside folder 3, the walk visits the album, 7 and then 3, so
// both folders give true. The candidate is compared first and therefore counts as inside itself.
bool ChangeTransaction::isFolderOrDescendant(qint64 candidate, qint64 folder)
{
    // Walk up from the candidate; a corrupt cycle cannot loop for ever.
    std::optional<qint64> current = candidate;
    for (int depth = 0; current && depth < 10000; ++depth) {
        if (*current == folder)
            return true;
        current = parentOf(*current);
    }
    return false;
}

bool ChangeTransaction::bumpVersion(const char* table, qint64 row)
{
    // A table name cannot be bound as a parameter, so it is joined into the SQL text and has to be
    // a fixed name from the code.
    auto q = db.prepare(std::string("UPDATE ") + table + " SET version = version + 1 WHERE id = ?");
    q.bind(1, row);
    return q.exec() || failFromDatabase();
}

std::shared_ptr<ChangeBlock> ChangeBlock::current() { return t_currentBlock; }

ChangeBlock::Scope::Scope(std::shared_ptr<ChangeBlock> block) { t_currentBlock = std::move(block); }

// Closes the block before letting go of it, so a request that still holds the block finds it
// ended. The thread is left with no current block, not with an earlier one, so scopes on one
// thread must not be nested.
ChangeBlock::Scope::~Scope()
{
    if (t_currentBlock)
        t_currentBlock->close();
    t_currentBlock.reset();
}

bool ChangeBlock::record(ChangeOperation operation)
{
    // Being open is not enough: a block kept by a pointer and used from another thread is still
    // open, but is not that thread's current one.
    if (!m_open || t_currentBlock.get() != this) {
        std::fprintf(stderr, "Photo library: a change request was used outside its change block; ignored\n");
        return false;
    }
    m_operations.push_back(std::move(operation));
    return true;
}

std::shared_ptr<ChangeBlock> blockFor(const char* what, const PHObject* object)
{
    auto block = ChangeBlock::current();
    if (!block) {
        std::fprintf(stderr, "Photo library: %s is only possible inside a change block\n", what);
        return nullptr;
    }
    // An object with row id 0 skips the library comparison; others must share the block's very
    // same core, compared by pointer.
    if (object && object->rowId() != 0 && object->libraryCore() != block->core()) {
        std::fprintf(stderr, "Photo library: %s got an object of another library\n", what);
        return nullptr;
    }
    return block;
}

} // namespace PhotosInternal
