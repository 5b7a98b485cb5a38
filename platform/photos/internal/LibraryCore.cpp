/*
 * Creates or opens a library bundle around a SQLite database, lends out connections to it and
 * converts between table rows and model objects. Opening checks the bundle, builds or upgrades the
 * schema and puts the connection it used into a pool. Later callers borrow from that pool through
 * a PooledConnection, whose destructor hands the connection back. The loaders take row ids and
 * return const objects in the order of those ids, with null where no row was found. Reading and
 * inserting assets go by column position, so the column list, the row reader and the insert
 * statement have to change together.
 */
#include "platform/photos/internal/LibraryCore.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHStrings.h"
#include "platform/photos/internal/ChangeJournal.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/PlaceNaming.h"
#include "platform/photos/internal/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace PhotosInternal {

namespace {

std::optional<QDateTime> dateFromColumn(const SqlStatement& row, int column)
{
    // NULL has to be told apart from 0, which is a real date: midnight UTC on 1 January 1970.
    if (row.isNull(column))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(row.int64(column), Qt::UTC);
}

std::optional<qint64> dateToColumn(const std::optional<QDateTime>& date)
{
    // An invalid date is stored as NULL too, so it reads back as no date rather than as some
    // moment in time.
    if (!date || !date->isValid())
        return std::nullopt;
    return date->toMSecsSinceEpoch();
}

// Compact JSON written by hand: a large location change writes an address and the place names for every photo, and
// a JSON document per value cost as much as the database's own work. Read back with the JSON reader.
void appendJsonString(QString& out, const QString& text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        // JSON forbids bare quotes, backslashes and control characters inside a string. Everything
        // else, non-ASCII included, goes out unchanged because the readers convert the text to
        // UTF-8 before parsing.
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

QString addressToJson(const std::optional<PHPostalAddress>& address)
{
    // No address gives a null string, not "{}". insertAsset does not rely on this: it tests the
    // optional itself and binds NULL.
    if (!address)
        return {};
    // The keys must match the ones addressFromJson looks up. The pointers refer to the caller's
    // address, so no strings are copied; empty fields are written as "".
    const std::pair<const char*, const QString*> fields[] = {
        {"street", &address->street},       {"subLocality", &address->subLocality},
        {"city", &address->city},           {"subAdministrativeArea", &address->subAdministrativeArea},
        {"state", &address->state},         {"postalCode", &address->postalCode},
        {"country", &address->country},     {"isoCountryCode", &address->isoCountryCode}};
    QString json;
    json.reserve(160);
    json += QLatin1Char('{');
    for (const auto& [key, value] : fields) {
        // A length above 1 means something follows the opening brace, so a comma goes before each
        // field but the first.
        if (json.size() > 1)
            json += QLatin1Char(',');
        json += QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":");
        appendJsonString(json, *value);
    }
    json += QLatin1Char('}');
    return json;
}

std::optional<PHPostalAddress> addressFromJson(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Text that does not parse gives an empty object, and so an address whose fields are all
    // empty, not nullopt. A missing key likewise leaves just its own field empty.
    const QJsonObject object = QJsonDocument::fromJson(text->toUtf8()).object();
    PHPostalAddress address;
    address.street = object.value(QLatin1String("street")).toString();
    address.subLocality = object.value(QLatin1String("subLocality")).toString();
    address.city = object.value(QLatin1String("city")).toString();
    address.subAdministrativeArea = object.value(QLatin1String("subAdministrativeArea")).toString();
    address.state = object.value(QLatin1String("state")).toString();
    address.postalCode = object.value(QLatin1String("postalCode")).toString();
    address.country = object.value(QLatin1String("country")).toString();
    address.isoCountryCode = object.value(QLatin1String("isoCountryCode")).toString();
    return address;
}

QString namesToJson(const std::optional<QStringList>& names)
{
    // No list gives a null string while an empty list gives "[]", so the two stay distinct when
    // read back.
    if (!names)
        return {};
    QString json(QLatin1Char('['));
    for (const QString& name : *names) {
        if (json.size() > 1)
            json += QLatin1Char(',');
        appendJsonString(json, name);
    }
    json += QLatin1Char(']');
    return json;
}

std::optional<QStringList> namesFromJson(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QStringList names;
    // Malformed text gives an empty list. An element that is not a string becomes an empty name,
    // so the other names keep their positions.
    for (const QJsonValue& value : QJsonDocument::fromJson(text->toUtf8()).array())
        names.append(value.toString());
    return names;
}

std::optional<QString> nonEmptyOptional(const QString& text)
{
    // Lets insertAsset store an empty content key as NULL.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Every library has its built-in smart albums; they are never in the top-level user collections.
bool seedSmartAlbums(SqlConnection& db)
{
    const struct {
        PHAssetCollectionSubtype subtype;
        const char* title;
    } albums[] = {{PHAssetCollectionSubtype::SmartAlbumUserLibrary, "Recents"},
                  {PHAssetCollectionSubtype::SmartAlbumRecentlyAdded, "Recently Added"}};
    // Positions follow the array order: Recents gets 0 and Recently Added gets 1.
    int position = 0;
    for (const auto& album : albums) {
        auto q = db.prepare("INSERT INTO collection (uuid, kind, type, subtype, title, parent_id, position, owned, "
                            "can_contribute, creation_date) VALUES (?, ?, ?, ?, ?, NULL, ?, 1, 0, ?)");
        q.bind(1, newUuid()).bind(2, int(CollectionKind::AssetCollection)).bind(3, int(PHAssetCollectionType::SmartAlbum));
        q.bind(4, qint64(album.subtype)).bind(5, QString::fromLatin1(album.title)).bind(6, position++);
        q.bind(7, QDateTime::currentMSecsSinceEpoch());
        // initialise calls this inside its creation transaction, so a failure here abandons the
        // whole new library.
        if (!q.exec())
            return false;
    }
    return true;
}

// Reads go through a memory map shared by every connection (the page cache of the system), so fetches over the
// whole library do not copy pages into each connection's own cache.
void configure(SqlConnection& db)
{
    // SQLite keeps these settings per connection, so each new connection has to pass through here.
    // This one is also ignored inside a transaction, so call configure only when none is open.
    db.execute("PRAGMA foreign_keys=ON");
    // In WAL mode this skips the sync at each commit: a power loss can cost the latest commits but
    // does not corrupt the database.
    db.execute("PRAGMA synchronous=NORMAL");
    // An upper limit in bytes (1 GiB); pages beyond it are read in the ordinary way.
    db.execute("PRAGMA mmap_size=1073741824");
    // A negative value counts KiB rather than pages, so this is about 16 MB for each connection.
    db.execute("PRAGMA cache_size=-16000");
}

// The date index as this build makes it: made again when it holds a column it no longer has (or is missing).
bool renewDateIndex(SqlConnection& db)
{
    // Gives the SQL text the index was made with, or nullopt when there is no such index. The
    // statement ends with the lambda, so no read is still open when the index is dropped.
    const auto current = [&db]() -> std::optional<QString> {
        auto q = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'asset_by_creation'");
        return q.next() ? q.optionalText(0) : std::nullopt;
    };
    const auto stale = [](const std::optional<QString>& sql) {
        return !sql || sql->contains(QLatin1String(kDateIndexFlagColumn));
    };
    // In the usual case the index is up to date and no write lock is taken.
    if (!stale(current()))
        return true;
    // IMMEDIATE takes the write lock at once, so no other process can change the index between the
    // second check and the commit.
    if (!db.execute("BEGIN IMMEDIATE"))
        return false;
    // Read again inside the transaction: another process may have made it meanwhile.
    if (stale(current()) && !(db.execute("DROP INDEX IF EXISTS asset_by_creation") && db.execute(kDateIndexSql))) {
        db.execute("ROLLBACK");
        return false;
    }
    // When another process has already renewed the index, this just ends a transaction that
    // changed nothing.
    return db.execute("COMMIT");
}

} // namespace

// This and the next three functions give other code the same JSON form that the asset rows use for
// addresses and place names, so values written on either side can be read by the other.
QString reverseAddressJson(const std::optional<PHPostalAddress>& address) { return addressToJson(address); }

QString reverseNamesJson(const std::optional<QStringList>& names) { return namesToJson(names); }

std::optional<PHPostalAddress> reverseAddressFromJson(const std::optional<QString>& text) { return addressFromJson(text); }

std::optional<QStringList> reverseNamesFromJson(const std::optional<QString>& text) { return namesFromJson(text); }

// The connection may be null: LibraryCore::connection() passes null when opening fails, so callers
// have to check before use. The core is held by plain pointer and must outlive this object.
PooledConnection::PooledConnection(LibraryCore* core, std::unique_ptr<SqlConnection> connection)
    : m_core(core), m_connection(std::move(connection))
{
}

PooledConnection::~PooledConnection()
{
    // Null after a failed open or once the connection has been moved out; then there is nothing to
    // return.
    if (m_connection)
        m_core->giveBack(std::move(m_connection));
}

std::shared_ptr<LibraryCore> LibraryCore::open(const QString& bundlePath, bool create, QString* error)
{
    // The loaders call weak_from_this(), which gives a usable pointer only when a shared_ptr owns
    // the core.
    std::shared_ptr<LibraryCore> core(new LibraryCore);
    // An absolute, cleaned path has no trailing slash, which the extension check and the prefix
    // test in storedOriginalPath depend on. It also keeps the library reachable if the working
    // directory changes later.
    core->m_bundlePath = QDir::cleanPath(QFileInfo(bundlePath).absoluteFilePath());
    core->m_writerToken = newUuid();
    if (!core->initialise(create, error))
        return nullptr;
    return core;
}

LibraryCore::~LibraryCore() = default;

QString LibraryCore::databasePath() const { return m_bundlePath + QLatin1String("/database/Photos.sqlite"); }
QString LibraryCore::originalsPath() const { return m_bundlePath + QLatin1String("/originals"); }
QString LibraryCore::thumbnailsPath() const { return m_bundlePath + QLatin1String("/thumbnails"); }

QString LibraryCore::name() const
{
    QString name = QFileInfo(m_bundlePath).fileName();
    // Only creation insists on the extension, so an opened bundle may lack it and then keeps its
    // full name.
    if (name.endsWith(PHStrings::libraryExtension()))
        name.chop(PHStrings::libraryExtension().size());
    return name;
}

bool LibraryCore::initialise(bool create, QString* error)
{
    // Returns false so that a caller can report and leave in one statement; the message is dropped
    // when no error pointer was given.
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo bundle(m_bundlePath);
    if (create) {
        if (!m_bundlePath.endsWith(PHStrings::libraryExtension()))
            return fail(PHStrings::libraryNameNeedsExtension(m_bundlePath));
        // An existing empty directory is accepted as the place for a new library; a file or a
        // directory with contents is not.
        if (bundle.exists() && (!bundle.isDir() || !QDir(m_bundlePath).isEmpty()))
            return fail(PHStrings::libraryAlreadyExists(m_bundlePath));
        QDir dir;
        if (!dir.mkpath(m_bundlePath + QLatin1String("/database")) || !dir.mkpath(originalsPath())
            || !dir.mkpath(thumbnailsPath()))
            return fail(PHStrings::libraryCannotBeCreated(m_bundlePath));
    } else {
        if (!bundle.exists())
            return fail(PHStrings::libraryMissing(m_bundlePath));
        if (!bundle.isDir() || !QFileInfo::exists(databasePath()))
            return fail(PHStrings::notALibrary(m_bundlePath));
        const QFileInfo database(databasePath());
        // Writing is required even for a library that will only be read, because WAL mode keeps
        // its side files next to the database. That is why the database's directory is tested as
        // well as the file.
        if (!database.isReadable() || !bundle.isWritable() || !QFileInfo(database.absolutePath()).isWritable())
            return fail(PHStrings::libraryUnreadable(m_bundlePath, QStringLiteral("permission denied")));
    }

    QString openError;
    auto db = SqlConnection::open(databasePath(), create, false, &openError);
    if (!db)
        return fail(PHStrings::libraryUnreadable(m_bundlePath, openError));
    if (create) {
        m_uuid = newUuid();
        // The journal mode cannot be switched to WAL inside a transaction, so it comes before
        // BEGIN. The chain stops at the first failure, which leaves lastError() describing that
        // statement.
        const bool made = db->execute("PRAGMA journal_mode=WAL") && db->execute("BEGIN IMMEDIATE")
            && db->execute(kSchemaSql) && db->execute(kDateIndexSql) && db->execute(kAlbumDateSql)
            && db->execute(kChangeJournalSql) && db->execute(kForeignIndexSql) && db->execute(kLocatedIndexSql)
            && db->execute(kFavoriteIndexSql);
        auto putMeta = [&](const char* key, const QString& value) {
            return db->prepare("INSERT INTO meta (key, value) VALUES (?, ?)").bind(1, QString::fromLatin1(key)).bind(2, value).exec();
        };
        // Schema, meta rows and smart albums are committed together, so another process does not
        // see a library with tables but no format or version.
        if (!made || !putMeta("format", QString::fromLatin1(kLibraryFormat))
            || !putMeta("schema_version", QString::number(kSchemaVersion)) || !putMeta("library_uuid", m_uuid)
            || !putMeta("created", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
            || !seedSmartAlbums(*db) || !db->execute("COMMIT")) {
            // The message has to be fetched before the connection is destroyed, and the connection
            // closed before its files are deleted. The bundle was absent or empty at the check
            // above, so the removal is meant for what this call made.
            const QString why = db->lastError();
            db.reset();
            QDir(m_bundlePath).removeRecursively();
            return fail(PHStrings::libraryCannotBeCreated(m_bundlePath) + QLatin1String(": ") + why);
        }
    } else {
        auto format = db->prepare("SELECT value FROM meta WHERE key = 'format'");
        // Preparing already fails when the meta table is absent or the file is not SQLite. Those
        // two cases mean "not a library"; other errors, such as a locked database, are reported
        // with their own text.
        if (!format.isValid()) {
            const QString why = db->lastError();
            if (why.contains(QLatin1String("no such table")) || why.contains(QLatin1String("not a database")))
                return fail(PHStrings::notALibrary(m_bundlePath));
            return fail(PHStrings::libraryUnreadable(m_bundlePath, why));
        }
        if (!format.next() || format.text(0) != QLatin1String(kLibraryFormat))
            return fail(PHStrings::notALibrary(m_bundlePath));
        // Dropping the statement ends its read, which could otherwise get in the way of the
        // journal mode and schema changes below.
        format = SqlStatement();
        auto meta = db->prepare("SELECT key, value FROM meta WHERE key IN ('schema_version', 'library_uuid')");
        // Stays 0 when the row is missing, and toInt() gives 0 for text that is not a number; both
        // are then refused by the version < 1 test.
        int version = 0;
        while (meta.next()) {
            if (meta.text(0) == QLatin1String("schema_version"))
                version = meta.text(1).toInt();
            else
                m_uuid = meta.text(1);
        }
        meta = SqlStatement();
        // A library from a newer program is refused before the first statement that could change
        // its database.
        if (version > kSchemaVersion)
            return fail(PHStrings::libraryTooNew(m_bundlePath, version, kSchemaVersion));
        if (version < 1 || m_uuid.isEmpty())
            return fail(PHStrings::notALibrary(m_bundlePath));
        if (!db->execute("PRAGMA journal_mode=WAL"))
            return fail(PHStrings::libraryUnreadable(m_bundlePath, db->lastError()));
        QString upgradeError;
        if (version < kSchemaVersion && !upgrade(*db, &upgradeError))
            return fail(PHStrings::libraryUnreadable(m_bundlePath, upgradeError));
        // Libraries made before changes were recorded get the record table; older programs leave it alone.
        db->execute(kChangeJournalSql);
        // These run on each open whatever the stored version, and their results are not checked:
        // failing to add one does not stop the library from opening, unlike the date index below.
        db->execute(kForeignIndexSql);
        db->execute(kLocatedIndexSql);
        db->execute(kFavoriteIndexSql);
        if (!renewDateIndex(*db))
            return fail(PHStrings::libraryUnreadable(m_bundlePath, db->lastError()));
    }
    // Has to come after the transactions above, since the foreign key setting has no effect inside
    // one.
    configure(*db);
    // An opened library may have lost its thumbnails folder; mkpath does nothing when it is there.
    QDir().mkpath(thumbnailsPath());
    // The connection used for opening becomes the first one in the pool.
    giveBack(std::move(db));
    return true;
}

bool LibraryCore::upgrade(SqlConnection& db, QString* error)
{
    // All steps run in one transaction, so a library ends up either fully upgraded or as it was.
    // The error pointer must not be null here.
    if (!db.execute("BEGIN IMMEDIATE")) {
        *error = db.lastError();
        return false;
    }
    // Read again inside the transaction: another process may have upgraded the library meanwhile.
    auto stored = db.prepare("SELECT value FROM meta WHERE key = 'schema_version'");
    // A missing row counts as version 0, so every step would run.
    const int version = stored.next() ? stored.text(0).toInt() : 0;
    stored = SqlStatement();
    for (const SchemaUpgrade& step : kUpgrades) {
        // With a stored version of 3 and steps 2, 3, 4 and 5, only 4 and 5 run. The steps must be
        // in ascending order, because each overwrites the stored version and the last one run
        // decides what remains.
        if (step.version <= version)
            continue;
        auto bump = [&] {
            return db.prepare("UPDATE meta SET value = ? WHERE key = 'schema_version'")
                .bind(1, QString::number(step.version))
                .exec();
        };
        if (!db.execute(step.sql) || !bump()) {
            *error = db.lastError();
            // The error was read first because ROLLBACK is a statement of its own and can replace
            // the last error.
            db.execute("ROLLBACK");
            return false;
        }
    }
    if (!db.execute("COMMIT")) {
        *error = db.lastError();
        // A COMMIT that fails, for example because the database is busy, can leave the transaction
        // open, so it is ended explicitly.
        db.execute("ROLLBACK");
        return false;
    }
    return true;
}

PooledConnection LibraryCore::connection(QString* error)
{
    {
        // The lock covers just the pool. Opening a database happens after it is released, so one
        // slow open does not hold up threads that could take an idle connection.
        std::lock_guard lock(m_poolMutex);
        if (!m_pool.empty()) {
            // Takes the connection returned most recently, whose page cache is the likeliest to be
            // still useful.
            auto connection = std::move(m_pool.back());
            m_pool.pop_back();
            return PooledConnection(this, std::move(connection));
        }
    }
    QString openError;
    auto db = SqlConnection::open(databasePath(), false, false, &openError);
    if (!db) {
        if (error)
            *error = openError;
        // Failure is reported as a wrapper without a connection, not by an exception.
        return PooledConnection(this, nullptr);
    }
    // Connections from the pool were configured before they first went in; a new one has to be set
    // up here.
    configure(*db);
    return PooledConnection(this, std::move(db));
}

void LibraryCore::giveBack(std::unique_ptr<SqlConnection> connection)
{
    // With 16 connections already idle, the one passed in is not stored and closes when the
    // parameter is destroyed, which happens after the lock is released.
    std::lock_guard lock(m_poolMutex);
    // Keep a few idle connections; more only come from bursts of parallel readers.
    if (m_pool.size() < 16)
        m_pool.push_back(std::move(connection));
}

const char* LibraryCore::assetColumns()
{
    // The order is a contract with assetRecordFromRow, which reads by position. The id comes first
    // and is read by the caller, so for this list the record starts at column 1. The content key
    // is written by insertAsset but not read back here.
    return "id, uuid, title, caption, original_filename, original_path, file_size, uti, creation_date, "
           "modification_date, added_date, media_type, source_type, favorite, adjustments_state, pixel_width, "
           "pixel_height, duration, locally_available, latitude, longitude, altitude, horizontal_accuracy, "
           "vertical_accuracy, course, speed, location_date, time_zone, camera_make, camera_model, lens_make, "
           "lens_model, focal_length, focal_length_35mm, aperture, exposure_time, exposure_bias, iso, flash_fired, "
           "revgeo_valid, revgeo_address, revgeo_place_names, trashed, trashed_date, orientation";
}

PHAssetRecord LibraryCore::assetRecordFromRow(const SqlStatement& row, int c) const
{
    // Here c must be the column of the uuid. Each read advances it by one, so a column added to
    // the list needs its read at the same place, or every later field shifts.
    PHAssetRecord r;
    r.uuid = row.text(c++);
    r.title = row.optionalText(c++);
    r.assetDescription = row.optionalText(c++);
    r.originalFilename = row.optionalText(c++);
    r.originalPath = resolveOriginalPath(row.text(c++));
    r.fileSize = row.optionalInt64(c++);
    r.uniformTypeIdentifier = row.text(c++);
    r.creationDate = dateFromColumn(row, c++);
    r.modificationDate = dateFromColumn(row, c++);
    r.addedDate = QDateTime::fromMSecsSinceEpoch(row.int64(c++), Qt::UTC);
    r.mediaType = PHAssetMediaType(row.int32(c++));
    r.sourceType = PHAssetSourceType(row.int32(c++));
    r.favorite = row.int64(c++) != 0;
    r.adjustmentsState = row.int32(c++);
    r.pixelWidth = row.int32(c++);
    r.pixelHeight = row.int32(c++);
    r.duration = row.real(c++);
    r.locallyAvailable = row.int64(c++) != 0;
    // A location needs both coordinates; with either one NULL the record has none. This block
    // reads at offsets from c and leaves c itself alone.
    if (!row.isNull(c) && !row.isNull(c + 1)) {
        PHLocation location(row.real(c), row.real(c + 1));
        // Altitude is NULL when insertAsset saw a negative vertical accuracy. An altitude of 120
        // with accuracy -1 therefore reads back as 0 with accuracy -1, and the accuracy is what
        // tells that the altitude is unknown.
        location.altitude = row.optionalReal(c + 2).value_or(0);
        location.horizontalAccuracy = row.optionalReal(c + 3).value_or(0);
        location.verticalAccuracy = row.optionalReal(c + 4).value_or(-1);
        location.course = row.optionalReal(c + 5).value_or(-1);
        location.speed = row.optionalReal(c + 6).value_or(-1);
        location.timestamp = dateFromColumn(row, c + 7);
        r.location = location;
    }
    // Steps over the eight location columns whether or not a location was built: with c starting
    // at 1, latitude is column 19 and the time zone is column 27.
    c += 8;
    r.timeZoneIdentifier = row.optionalText(c++);
    r.extended.cameraMake = row.optionalText(c++);
    r.extended.cameraModel = row.optionalText(c++);
    r.extended.lensMake = row.optionalText(c++);
    r.extended.lensModel = row.optionalText(c++);
    r.extended.focalLength = row.optionalReal(c++);
    r.extended.focalLengthIn35mm = row.optionalReal(c++);
    r.extended.aperture = row.optionalReal(c++);
    r.extended.exposureTime = row.optionalReal(c++);
    r.extended.exposureBias = row.optionalReal(c++);
    if (auto iso = row.optionalInt64(c++))
        r.extended.iso = int(*iso);
    // Keeps three states: fired, not fired, and unknown when the column is NULL.
    if (auto flash = row.optionalInt64(c++))
        r.extended.flashFired = *flash != 0;
    r.reverseLocation.isValid = row.int64(c++) != 0;
    r.reverseLocation.postalAddress = addressFromJson(row.optionalText(c++));
    r.reverseLocation.placeNames = namesFromJson(row.optionalText(c++));
    r.trashed = row.int64(c++) != 0;
    r.trashedDate = dateFromColumn(row, c++);
    r.orientation = row.int32(c++);
    return r;
}

std::vector<std::shared_ptr<const PHAsset>> LibraryCore::loadAssets(SqlConnection& db, const qint64* ids, size_t count)
{
    // Slot i belongs to ids[i] and stays null when that asset has no row.
    std::vector<std::shared_ptr<const PHAsset>> objects(count);
    if (count == 0)
        return objects;
    // One id may be asked for several times, so each id maps to all its slots and these share one
    // object.
    std::unordered_map<qint64, std::vector<size_t>> positionsOf;
    positionsOf.reserve(count);
    for (size_t i = 0; i < count; ++i)
        positionsOf[ids[i]].push_back(i);

    // Statements of a few fixed widths stay prepared; the last chunk repeats its final id to fill the width.
    static constexpr size_t widths[] = {1, 8, 32, 128};
    // Objects get a weak reference, so a loaded asset does not by itself keep the library open.
    const auto self = weak_from_this();
    size_t done = 0;
    while (done < count) {
        const size_t remaining = count - done;
        // Picks the smallest width that holds the rest, or 128 when none does. For 200 ids the
        // first chunk takes 128; the remaining 72 also use width 128, with 56 placeholders left to
        // fill. Five ids use width 8.
        size_t width = widths[std::size(widths) - 1];
        for (size_t w : widths) {
            if (w >= remaining) {
                width = w;
                break;
            }
        }
        // The text depends on the width alone, so there are at most four different statements
        // however many ids are asked for.
        std::string sql = std::string("SELECT ") + assetColumns() + " FROM asset WHERE id IN (?";
        for (size_t i = 1; i < width; ++i)
            sql += ",?";
        sql += ")";
        auto query = db.prepare(sql);
        const size_t take = std::min(width, remaining);
        // Past the last real id the index stops at take - 1. A repeated value inside IN does not
        // produce a second row, so the filling has no effect on the result.
        for (size_t i = 0; i < width; ++i)
            query.bind(int(i + 1), ids[done + std::min(i, take - 1)]);
        // Rows come in whatever order SQLite finds them, so each is placed by its id. An id that
        // falls into two chunks is read twice, and the later object replaces the earlier one in
        // all its slots.
        while (query.next()) {
            const qint64 id = query.int64(0);
            auto object = std::make_shared<const PHAsset>(assetRecordFromRow(query), id, self);
            auto found = positionsOf.find(id);
            if (found == positionsOf.end())
                continue;
            for (size_t slot : found->second)
                objects[slot] = object;
        }
        done += take;
    }
    return objects;
}

namespace {

QString jsonIdList(const qint64* ids, size_t count)
{
    QJsonArray array;
    // The whole list becomes a single bound parameter, so the SQL text is the same for any number
    // of ids. JSON numbers are doubles here, exact for integers up to 2^53.
    for (size_t i = 0; i < count; ++i)
        array.append(double(ids[i]));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Puts loaded objects back in the order of `ids`.
std::vector<std::shared_ptr<const PHObject>> inOrder(const qint64* ids, size_t count,
                                                     const std::unordered_map<qint64, std::shared_ptr<const PHObject>>& byId)
{
    // An id without a row leaves its slot null, so the result has as many entries as ids; repeated
    // ids share one object.
    std::vector<std::shared_ptr<const PHObject>> objects(count);
    for (size_t i = 0; i < count; ++i) {
        auto found = byId.find(ids[i]);
        if (found != byId.end())
            objects[i] = found->second;
    }
    return objects;
}

} // namespace

std::vector<std::shared_ptr<const PHObject>> LibraryCore::loadCollections(SqlConnection& db, const qint64* ids, size_t count)
{
    std::unordered_map<qint64, std::shared_ptr<const PHObject>> byId;
    // json_each turns the bound array into rows, and an empty array simply matches nothing.
    auto q = db.prepare("SELECT id, uuid, kind, type, subtype, title, custom_sort_key, custom_sort_ascending, owned, "
                        "can_contribute, smart_rule, creation_date FROM collection "
                        "WHERE id IN (SELECT value FROM json_each(?))");
    q.bind(1, jsonIdList(ids, count));
    const auto self = weak_from_this();
    while (q.next()) {
        const qint64 id = q.int64(0);
        const QString uuid = q.text(1);
        const auto title = q.optionalText(5);
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(q.int64(11), Qt::UTC);
        // Folders and albums share this table, and the kind decides which enums the type and
        // subtype columns are read as.
        if (q.int32(2) == int(CollectionKind::CollectionList)) {
            // The suffix added to the stored uuid depends on the kind of object, so the public
            // identifier is not the bare uuid in the table.
            byId[id] = std::make_shared<const PHCollectionList>(uuid + kFolderSuffix, id, self, title, created,
                                                                PHCollectionListType(q.int32(3)),
                                                                PHCollectionListSubtype(q.int64(4)));
            continue;
        }
        PHAssetCollection::Properties properties;
        properties.type = PHAssetCollectionType(q.int32(3));
        properties.subtype = PHAssetCollectionSubtype(q.int64(4));
        properties.customSortKey = quint32(q.int64(6));
        properties.customSortAscending = q.int64(7) != 0;
        properties.owned = q.int64(8) != 0;
        properties.canContribute = q.int64(9) != 0;
        // A stored rule that cannot be parsed becomes a default predicate, so one bad rule does
        // not make the album or the rest of the batch fail to load.
        if (auto rule = q.optionalText(10))
            properties.smartRule = PHPredicate::fromJson(rule->toUtf8()).value_or(PHPredicate());
        byId[id] = std::make_shared<const PHAssetCollection>(uuid + kAlbumSuffix, id, self, title, created, properties);
    }
    return inOrder(ids, count, byId);
}

std::vector<std::shared_ptr<const PHObject>> LibraryCore::loadKeywords(SqlConnection& db, const qint64* ids, size_t count)
{
    std::unordered_map<qint64, std::shared_ptr<const PHObject>> byId;
    // Works as loadCollections does: one JSON parameter for the ids, then inOrder to restore their
    // order.
    auto q = db.prepare("SELECT id, uuid, title, shortcut FROM keyword WHERE id IN (SELECT value FROM json_each(?))");
    q.bind(1, jsonIdList(ids, count));
    const auto self = weak_from_this();
    while (q.next()) {
        const qint64 id = q.int64(0);
        byId[id] = std::make_shared<const PHKeyword>(q.text(1) + kKeywordSuffix, id, self, q.optionalText(2),
                                                     q.optionalText(3));
    }
    return inOrder(ids, count, byId);
}

std::vector<std::shared_ptr<const PHObject>> LibraryCore::loadObjects(SqlConnection& db, PHObjectKind kind,
                                                                      const qint64* ids, size_t count)
{
    switch (kind) {
    case PHObjectKind::Asset: {
        auto assets = loadAssets(db, ids, count);
        // Copies the pointers into a vector of the base type, since vectors of different pointer
        // types do not convert.
        return std::vector<std::shared_ptr<const PHObject>>(assets.begin(), assets.end());
    }
    case PHObjectKind::Keyword:
        return loadKeywords(db, ids, count);
    default:
        // Serves both albums and folders. The row's kind decides the class of each object, not the
        // kind passed in.
        return loadCollections(db, ids, count);
    }
}

qint64 LibraryCore::insertAsset(SqlConnection& db, PHAssetRecord& r, const QString& contentKey)
{
    // The record is the caller's own and is filled in here, so after the call it holds the uuid
    // and added date that were stored.
    if (r.uuid.isEmpty())
        r.uuid = newUuid();
    if (!r.addedDate.isValid())
        r.addedDate = QDateTime::currentDateTimeUtc();
    auto q = db.prepare(
        "INSERT INTO asset (uuid, title, caption, original_filename, original_path, file_size, uti, content_key, "
        "creation_date, modification_date, added_date, media_type, source_type, favorite, adjustments_state, "
        "pixel_width, pixel_height, duration, locally_available, latitude, longitude, altitude, "
        "horizontal_accuracy, vertical_accuracy, course, speed, location_date, time_zone, camera_make, "
        "camera_model, lens_make, lens_model, focal_length, focal_length_35mm, aperture, exposure_time, "
        "exposure_bias, iso, flash_fired, revgeo_valid, revgeo_address, revgeo_place_names, trashed, trashed_date, "
        "orientation) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // SQLite numbers parameters from 1. Each put takes the next one, so the calls below must
    // follow the column list of the INSERT exactly.
    int i = 1;
    auto put = [&](const auto& value) { q.bind(i++, value); };
    put(r.uuid);
    put(r.title);
    put(r.assetDescription);
    put(r.originalFilename);
    put(storedOriginalPath(r.originalPath));
    put(r.fileSize);
    put(r.uniformTypeIdentifier);
    put(nonEmptyOptional(contentKey));
    put(dateToColumn(r.creationDate));
    put(dateToColumn(r.modificationDate));
    put(r.addedDate.toMSecsSinceEpoch());
    put(int(r.mediaType));
    put(int(r.sourceType));
    put(r.favorite);
    put(r.adjustmentsState);
    put(r.pixelWidth);
    put(r.pixelHeight);
    put(r.duration);
    put(r.locallyAvailable);
    if (r.location) {
        const PHLocation& l = *r.location;
        put(l.latitude);
        // Stored this way so that an altitude of 0 at sea level differs from an unknown one.
        put(l.longitude);
        // A location without a known altitude (vertical accuracy negative) stores none.
        put(l.verticalAccuracy >= 0 ? std::optional<double>(l.altitude) : std::nullopt);
        put(l.horizontalAccuracy);
        put(l.verticalAccuracy);
        put(l.course);
        put(l.speed);
        put(dateToColumn(l.timestamp));
    } else {
        // Both branches have to use up eight parameters, or the time zone and everything after it
        // would land in the wrong columns.
        for (int k = 0; k < 8; ++k)
            q.bindNull(i++);
    }
    const PHAssetExtendedProperties& e = r.extended;
    put(r.timeZoneIdentifier);
    put(e.cameraMake);
    put(e.cameraModel);
    put(e.lensMake);
    put(e.lensModel);
    put(e.focalLength);
    put(e.focalLengthIn35mm);
    put(e.aperture);
    put(e.exposureTime);
    put(e.exposureBias);
    put(e.iso);
    put(e.flashFired);
    put(r.reverseLocation.isValid);
    // Goes through an optional because addressToJson gives a plain string even without an address;
    // this way a missing address is stored as NULL. The place names below are handled alike.
    q.bind(i++, r.reverseLocation.postalAddress ? std::optional<QString>(addressToJson(r.reverseLocation.postalAddress))
                                                : std::nullopt);
    q.bind(i++, r.reverseLocation.placeNames ? std::optional<QString>(namesToJson(r.reverseLocation.placeNames))
                                             : std::nullopt);
    put(r.trashed);
    put(dateToColumn(r.trashedDate));
    // EXIF orientations run from 1 to 8, with 1 meaning upright. Anything else, such as 0 or 9, is
    // stored as 1.
    put(r.orientation >= 1 && r.orientation <= 8 ? r.orientation : 1);
    // Returns 0 on failure. The row id read next belongs to this connection's latest insert, so
    // nothing else may be inserted in between.
    if (!q.exec())
        return 0;
    return db.lastInsertRowId();
}

QString LibraryCore::resolveOriginalPath(const QString& stored) const
{
    // An empty path stays empty; joined to the bundle it would name the bundle directory itself.
    if (stored.isEmpty() || QDir::isAbsolutePath(stored))
        return stored;
    return m_bundlePath + QLatin1Char('/') + stored;
}

QString LibraryCore::storedOriginalPath(const QString& absolute) const
{
    // The inverse of resolveOriginalPath: for the bundle /p/Lib, /p/Lib/originals/a.jpg is stored
    // as originals/a.jpg, so the bundle can be moved. The slash in the prefix keeps /p/Lib2/a.jpg
    // from matching. Files outside the bundle keep their full path.
    const QString prefix = m_bundlePath + QLatin1Char('/');
    if (absolute.startsWith(prefix))
        return absolute.mid(prefix.size());
    return absolute;
}

void LibraryCore::injectFetchFailure(PHObjectKind kind, PHError error)
{
    std::lock_guard lock(m_injectedMutex);
    // The failure is tied to the calling thread, so only a fetch running on that same thread can
    // take it.
    m_injectedFetchFailures.push_back({std::this_thread::get_id(), kind, std::move(error)});
    m_hasInjectedFetchFailures = true;
}

std::optional<PHError> LibraryCore::takeInjectedFetchFailure(PHObjectKind kind)
{
    // Lets the usual call, with nothing injected, return without taking the mutex.
    if (!m_hasInjectedFetchFailures)
        return std::nullopt;
    // Collections and folders come from one table; a failure for either kind stands for both.
    auto isCollection = [](PHObjectKind k) {
        return k == PHObjectKind::AssetCollection || k == PHObjectKind::CollectionList;
    };
    auto sameTable = [&](PHObjectKind a, PHObjectKind b) { return a == b || (isCollection(a) && isCollection(b)); };
    std::lock_guard lock(m_injectedMutex);
    const auto thread = std::this_thread::get_id();
    // Goes from the oldest entry on, so several failures injected for one kind come out in the
    // order they were added, one per call.
    for (auto it = m_injectedFetchFailures.begin(); it != m_injectedFetchFailures.end(); ++it) {
        if (it->thread == thread && sameTable(it->kind, kind)) {
            // Moved out before the erase, which destroys the entry.
            PHError error = std::move(it->error);
            m_injectedFetchFailures.erase(it);
            // Stays set while entries for other threads or kinds remain, so their fetches still
            // look at the list.
            m_hasInjectedFetchFailures = !m_injectedFetchFailures.empty();
            return error;
        }
    }
    return std::nullopt;
}

} // namespace PhotosInternal
