/*
 * Writes photos, keywords and collections straight into the library's tables over one pooled
 * connection. The first call that needs the database opens a transaction; later adds and lookups
 * share it, so lookups also see rows not yet committed. What is added is noted in m_touched, which
 * commit() turns into a change record inside the same transaction. Objects refer to each other by
 * local identifier, and the row caches spare a query for those added recently. A failed call puts
 * its reason in m_error and leaves the transaction open, so the caller decides whether to commit
 * or destroy the builder.
 */
#include "platform/photos/PHLibraryBuilder.h"

#include "platform/photos/internal/ChangeJournal.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/LibraryCore.h"

#include <algorithm>

using namespace PhotosInternal;

PHLibraryBuilder::PHLibraryBuilder(PHPhotoLibraryPtr library)
    : m_library(std::move(library)), m_touched(std::make_unique<TouchedSets>())
{
}

// m_inTransaction is still set here if commit() was not called or could not rebuild an index. The
// rollback comes first, then the cache settings go back, since the connection outlives the builder
// in the pool. A negative cache_size counts KiB: the builder's 262144 is 256 MiB, against 16000
// KiB, about 15.6 MiB.
PHLibraryBuilder::~PHLibraryBuilder()
{
    if (m_inTransaction && m_db)
        (*m_db)->execute("ROLLBACK");
    if (m_db && *m_db) {
        // As every pooled connection has it (LibraryCore).
        (*m_db)->execute("PRAGMA cache_size = -16000");
        (*m_db)->execute("PRAGMA cache_spill = ON");
    }
}

bool PHLibraryBuilder::ensureTransaction()
{
    if (m_inTransaction)
        return true;
    if (!m_db) {
        m_db = std::make_unique<PooledConnection>(m_library->core()->connection(&m_error));
        if (!*m_db)
            return false;
    }
    // IMMEDIATE takes SQLite's write lock now, so a competing writer makes this statement fail
    // instead of the first insert. After a commit the same connection is used again for a new
    // transaction.
    if (!(*m_db)->execute("BEGIN IMMEDIATE")) {
        m_error = (*m_db)->lastError();
        return false;
    }
    // One transaction may add a million rows: with the default page cache its pages would spill to the log again
    // and again before the commit writes them once more. The connection is set back when the builder is done.
    (*m_db)->execute("PRAGMA cache_size = -262144");
    (*m_db)->execute("PRAGMA cache_spill = OFF");
    m_inTransaction = true;
    // The drops are part of the transaction, so rolling back brings back the indexes already
    // dropped.
    if (m_deferIndexes && !dropDeferredIndexes()) {
        (*m_db)->execute("ROLLBACK");
        m_inTransaction = false;
        return false;
    }
    return true;
}

// Clearing the flag first limits the drop to one transaction. From here addAsset() keeps each
// photo's row in m_added, so that filling albums need not query for them.
bool PHLibraryBuilder::dropDeferredIndexes()
{
    m_deferIndexes = false;
    m_keepAdded = true;
    // Read from the library itself, so that they come back exactly as its schema has them. Indexes that enforce
    // uniqueness (no SQL of their own) stay.
    std::vector<std::pair<std::string, std::string>> indexes;
    {
        // The inner block ends this read before the loop below: SQLite does not drop an index
        // while a SELECT is pending on the same connection.
        auto q = (*m_db)->prepare("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                  "AND tbl_name IN ('asset', 'asset_keyword', 'album_asset') ORDER BY name");
        while (q.next())
            indexes.emplace_back(q.text(0).toStdString(), q.text(1).toStdString());
    }
    for (const auto& [name, sql] : indexes) {
        if (!(*m_db)->execute(("DROP INDEX \"" + name + "\"").c_str())) {
            m_error = (*m_db)->lastError();
            return false;
        }
        // Kept only once its drop has worked, so commit() does not try to make an index that is
        // still there.
        m_deferredIndexes.push_back(sql);
    }
    return true;
}

PHAssetPtr PHLibraryBuilder::addAsset(PHAssetRecord record, const QString& contentKey)
{
    if (!ensureTransaction())
        return nullptr;
    const qint64 id = m_library->core()->insertAsset(**m_db, record, contentKey);
    if (id == 0) {
        m_error = (*m_db)->lastError();
        return nullptr;
    }
    m_touched->assets.insert(id);
    m_touched->assetColumns |= OtherAssetColumns;
    // The record is moved only after insertAsset() has used it; from here on its uuid has to be
    // read from the snapshot.
    auto asset = std::make_shared<const PHAsset>(std::move(record), id, m_library->core());
    m_lastAsset = asset->localIdentifier();
    m_lastAssetId = id;
    if (m_keepAdded) {
        m_added.emplace_back(QUuid::fromString(asset->record().uuid), id);
        m_addedSorted = false;
    }
    return asset;
}

// False means either that no photo has the key or that the transaction could not start; an empty
// key matches nothing and does not open one.
bool PHLibraryBuilder::hasContent(const QString& contentKey)
{
    if (contentKey.isEmpty() || !ensureTransaction())
        return false;
    auto q = (*m_db)->prepare("SELECT 1 FROM asset WHERE content_key = ? LIMIT 1");
    q.bind(1, contentKey);
    return q.next();
}

QStringList PHLibraryBuilder::originalPathsWithContent(const QString& contentKey)
{
    QStringList paths;
    if (contentKey.isEmpty() || !ensureTransaction())
        return paths;
    auto q = (*m_db)->prepare("SELECT original_path FROM asset WHERE content_key = ?");
    q.bind(1, contentKey);
    // The column holds the stored form of a path, so each is resolved before it is given out.
    while (q.next())
        paths.append(m_library->core()->resolveOriginalPath(q.text(0)));
    return paths;
}

bool PHLibraryBuilder::hasOriginalPath(const QString& absolutePath)
{
    if (!ensureTransaction())
        return false;
    auto q = (*m_db)->prepare("SELECT 1 FROM asset WHERE original_path = ? LIMIT 1");
    // The path is put into its stored form first, as that is what the column is compared with.
    q.bind(1, m_library->core()->storedOriginalPath(absolutePath));
    return q.next();
}

// A table name cannot be a bound parameter, so it is joined into the statement: pass only
// literals, as the callers here do. Gives 0, with m_error set, when there is no such row.
qint64 PHLibraryBuilder::rowIdOf(const char* table, const QString& localIdentifier)
{
    const std::string sql = std::string("SELECT id FROM ") + table + " WHERE uuid = ?";
    auto q = (*m_db)->prepare(sql);
    q.bind(1, uuidOf(localIdentifier));
    if (!q.next()) {
        m_error = QStringLiteral("No object with the identifier \"%1\".").arg(localIdentifier);
        return 0;
    }
    return q.int64(0);
}

// Tries the photo added last, then the photos of a bulk load, then the table. The first step also
// spares a sort: adding a photo and giving it keywords at once never reaches the list.
qint64 PHLibraryBuilder::assetRowId(const QString& localIdentifier)
{
    if (localIdentifier == m_lastAsset && m_lastAssetId != 0)
        return m_lastAssetId;
    if (!m_added.empty()) {
        // Sorting waits for a search, so a thousand adds followed by a thousand lookups sort once.
        if (!m_addedSorted) {
            std::sort(m_added.begin(), m_added.end());
            m_addedSorted = true;
        }
        const QUuid uuid = QUuid::fromString(uuidOf(localIdentifier));
        // Row 0 sorts before a real row of the same uuid: searching for (U, 0) lands on (U, 57) if
        // U was added as row 57. If U is absent it lands on the next uuid or the end, hence the
        // check below.
        const auto found = std::lower_bound(m_added.begin(), m_added.end(), std::make_pair(uuid, qint64(0)));
        if (found != m_added.end() && found->first == uuid)
            return found->second;
    }
    return rowIdOf("asset", localIdentifier);
}

qint64 PHLibraryBuilder::keywordRowId(const QString& localIdentifier)
{
    if (const auto known = m_keywordIds.constFind(localIdentifier); known != m_keywordIds.cend())
        return *known;
    const qint64 id = rowIdOf("keyword", localIdentifier);
    // A miss is not remembered, so a keyword added later under that identifier can still be found.
    if (id != 0)
        m_keywordIds.insert(localIdentifier, id);
    return id;
}

QString PHLibraryBuilder::addKeyword(const std::optional<QString>& title, const std::optional<QString>& shortcut)
{
    if (!ensureTransaction())
        return {};
    const QString uuid = newUuid();
    auto q = (*m_db)->prepare("INSERT INTO keyword (uuid, title, shortcut) VALUES (?, ?, ?)");
    q.bind(1, uuid).bind(2, title).bind(3, shortcut);
    if (!q.exec()) {
        m_error = (*m_db)->lastError();
        return {};
    }
    const qint64 id = (*m_db)->lastInsertRowId();
    m_touched->keywords.insert(id);
    // Keyed by the full identifier, suffix included, because that is what callers pass back to
    // addKeywordsToAsset().
    m_keywordIds.insert(uuid + kKeywordSuffix, id);
    return uuid + kKeywordSuffix;
}

// Stops at the first unknown keyword. Links inserted before it stay in the open transaction: with
// a bad second of three keywords, the first is linked and the third is not tried.
bool PHLibraryBuilder::addKeywordsToAsset(const QString& assetLocalIdentifier, const QStringList& keywords)
{
    if (!ensureTransaction())
        return false;
    const qint64 assetId = assetRowId(assetLocalIdentifier);
    if (assetId == 0)
        return false;
    for (const QString& keyword : keywords) {
        const qint64 keywordId = keywordRowId(keyword);
        if (keywordId == 0)
            return false;
        // OR IGNORE passes over a link that would break the table's uniqueness instead of failing
        // the call.
        auto q = (*m_db)->prepare("INSERT OR IGNORE INTO asset_keyword (asset_id, keyword_id) VALUES (?, ?)");
        q.bind(1, assetId).bind(2, keywordId);
        if (!q.exec()) {
            m_error = (*m_db)->lastError();
            return false;
        }
    }
    m_touched->assets.insert(assetId);
    m_touched->assetColumns |= OtherAssetColumns;
    return true;
}

// The shared insert behind folders, albums and smart albums. Gives the new identifier, its ending
// set by `suffix`, or an empty string if the parent is unknown or the insert fails.
QString PHLibraryBuilder::addCollection(int kind, int type, qint64 subtype, const QString& title,
                                        const QString& parentFolder, const QString& suffix, quint32 sortKey,
                                        bool ascending, bool owned, bool canContribute, const QByteArray& rule)
{
    if (!ensureTransaction())
        return {};
    std::optional<qint64> parentId;
    if (!parentFolder.isEmpty()) {
        parentId = rowIdOf("collection", parentFolder);
        if (*parentId == 0)
            return {};
    }
    // Places the collection after its siblings: none gives -1 + 1 = 0, positions 0 to 2 give 3. IS
    // is needed because the top level has a null parent, which = would never match.
    auto last = (*m_db)->prepare("SELECT COALESCE(MAX(position), -1) + 1 FROM collection WHERE parent_id IS ?");
    last.bind(1, parentId);
    const qint64 position = last.next() ? last.int64(0) : 0;
    last = {};
    const QString uuid = newUuid();
    auto q = (*m_db)->prepare(
        "INSERT INTO collection (uuid, kind, type, subtype, title, parent_id, position, custom_sort_key, "
        "custom_sort_ascending, owned, can_contribute, smart_rule, creation_date) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, uuid).bind(2, kind).bind(3, type).bind(4, subtype).bind(5, title).bind(6, parentId);
    q.bind(7, position).bind(8, qint64(sortKey)).bind(9, ascending).bind(10, owned).bind(11, canContribute);
    // No rule is stored as NULL, which differs from the text "null" that addUserSmartAlbum()
    // passes for an empty one.
    if (rule.isEmpty())
        q.bindNull(12);
    else
        q.bind(12, QString::fromUtf8(rule));
    q.bind(13, QDateTime::currentMSecsSinceEpoch());
    if (!q.exec()) {
        m_error = (*m_db)->lastError();
        return {};
    }
    m_touched->collections.insert((*m_db)->lastInsertRowId());
    // A new child changes its parent's contents. At the top level there is no parent row to mark,
    // so the order flag stands in for it.
    if (parentId)
        m_touched->collections.insert(*parentId);
    else
        m_touched->orderChanged = true;
    return uuid + suffix;
}

QString PHLibraryBuilder::addFolder(const QString& title, const QString& parentFolder)
{
    return addCollection(int(CollectionKind::CollectionList), int(PHCollectionListType::Folder),
                         qint64(PHCollectionListSubtype::RegularFolder), title, parentFolder, kFolderSuffix, 0, true,
                         true, true, {});
}

// An empty result can also mean that a member was not found; the album's row and the members
// before it are then already in the transaction.
QString PHLibraryBuilder::addAlbum(const QString& title, const QStringList& assets, const QString& parentFolder,
                                   quint32 customSortKey, bool customSortAscending)
{
    const QString album = addCollection(int(CollectionKind::AssetCollection), int(PHAssetCollectionType::Album),
                                        qint64(PHAssetCollectionSubtype::AlbumRegular), title, parentFolder,
                                        kAlbumSuffix, customSortKey, customSortAscending, true, true, {});
    if (album.isEmpty() || !addAssetsToAlbum(album, assets))
        return {};
    return album;
}

// Goes to the top level, as no parent is passed on.
QString PHLibraryBuilder::addSharedAlbum(const QString& title, bool owned, bool canContribute,
                                         const QStringList& assets)
{
    const QString album = addCollection(int(CollectionKind::AssetCollection), int(PHAssetCollectionType::Album),
                                        qint64(PHAssetCollectionSubtype::AlbumCloudShared), title, {}, kAlbumSuffix,
                                        0, true, owned, canContribute, {});
    if (album.isEmpty() || !addAssetsToAlbum(album, assets))
        return {};
    return album;
}

QString PHLibraryBuilder::addUserSmartAlbum(const QString& title, const QByteArray& rule, const QString& parentFolder)
{
    return addCollection(int(CollectionKind::AssetCollection), int(PHAssetCollectionType::SmartAlbum),
                         qint64(PHAssetCollectionSubtype::SmartAlbumUserSmartAlbum), title, parentFolder,
                         kAlbumSuffix, 0, true, true, false, rule.isEmpty() ? QByteArray("null") : rule);
}

// An empty list succeeds without looking the album up. Otherwise members go after the ones already
// there, in list order, and the first unknown photo ends the call.
bool PHLibraryBuilder::addAssetsToAlbum(const QString& album, const QStringList& assets)
{
    if (assets.isEmpty())
        return true;
    if (!ensureTransaction())
        return false;
    const qint64 albumId = rowIdOf("collection", album);
    if (albumId == 0)
        return false;
    m_touched->collections.insert(albumId);
    auto last = (*m_db)->prepare("SELECT COALESCE(MAX(position), -1) + 1 FROM album_asset WHERE album_id = ?");
    last.bind(1, albumId);
    qint64 position = last.next() ? last.int64(0) : 0;
    last = {};
    for (const QString& asset : assets) {
        const qint64 assetId = assetRowId(asset);
        if (assetId == 0)
            return false;
        // The member's date comes along, so the trigger that would look it up has nothing to do.
        auto q = (*m_db)->prepare("INSERT OR IGNORE INTO album_asset (album_id, asset_id, position, creation_date) "
                                  "SELECT ?, id, ?, creation_date FROM asset WHERE id = ?");
        q.bind(1, albumId).bind(2, position).bind(3, assetId);
        if (!q.exec()) {
            m_error = (*m_db)->lastError();
            return false;
        }
        // An ignored insert changes no row and uses up no position. Starting at 4, the list A, B,
        // A puts A at 4 and B at 5, passes over the second A, and leaves 6 for the next photo.
        if ((*m_db)->changes() > 0)
            ++position;
    }
    return true;
}

// With no transaction open there is nothing to write, which counts as success. The builder can be
// used again afterwards; the next add opens a new transaction.
bool PHLibraryBuilder::commit(QString* error)
{
    if (!m_inTransaction)
        return true;
    // The indexes are made again before COMMIT, so other connections never see the library without
    // them.
    for (const std::string& sql : m_deferredIndexes) {
        if (!(*m_db)->execute(sql.c_str())) {
            m_error = (*m_db)->lastError();
            if (error)
                *error = m_error;
            return false; // the destructor rolls back, dropped indexes included
        }
    }
    m_deferredIndexes.clear();
    // The caches are emptied whether or not COMMIT works: after a failure their rows do not exist,
    // and a kept row number would point at nothing or at another object.
    m_inTransaction = false;
    m_lastAsset.clear();
    m_lastAssetId = 0;
    m_keywordIds.clear();
    m_added.clear();
    m_added.shrink_to_fit();
    m_keepAdded = false;
    // Written before COMMIT, so the record and the rows it describes land together or not at all.
    appendChangeRecord(**m_db, m_library->core()->writerToken(), *m_touched);
    *m_touched = {};
    // Nobody is told of these rows: results read before them can only be brought up to date by running again.
    TouchedSets everything;
    everything.everything = true;
    CommitLog& commits = m_library->core()->commits();
    // begin() and end() bracket the COMMIT, and end() is called on failure too, then with empty
    // sets because nothing changed.
    commits.begin();
    const bool committed = (*m_db)->execute("COMMIT");
    commits.end(committed ? everything : TouchedSets());
    // The message is taken before ROLLBACK runs on the same connection and can replace it.
    if (!committed) {
        m_error = (*m_db)->lastError();
        (*m_db)->execute("ROLLBACK");
    }
    if (!committed && error)
        *error = m_error;
    return committed;
}
