/*
 * Turns edits of photos into closures recorded on a change block; the database work happens when a
 * closure is given its ChangeTransaction, not when a setter is called. A request is about either
 * one photo, found by its identifier, or a subset of rows, and a non-null m_changed tells the
 * setters which. For a subset, one SQL statement works on all rows and returns those it really
 * changed, which collect in m_changed. Title and location changes first read the values about to
 * be replaced, so that replacedValues() can later feed restoreValues() of another request. A
 * closure returns false when its change failed.
 */
#include "platform/photos/PHAssetChangeRequest.h"

#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/LibraryCore.h"
#include "platform/photos/internal/PlaceNaming.h"
#include "platform/photos/internal/RequestSupport.h"
#include "platform/photos/internal/RowSet.h"
#include "platform/photos/internal/RowValues.h"
#include "platform/photos/internal/Sql.h"

#include <QDateTime>

#include <cstdio>

using namespace PhotosInternal;

namespace {

// Runs `sql` (binding the row as the last value after `bind`) on the photo and marks it changed in `column`.
bool updateAsset(ChangeTransaction& t, const QString& asset, AssetColumn column, const char* sql,
                 const std::function<int(SqlStatement&)>& bind)
{
    // The identifier is resolved inside the transaction, so the row is the one valid at that
    // moment; 0 means there is none.
    const qint64 row = t.rowOfIdentifier(asset, PHObjectKind::Asset);
    if (row == 0)
        return false;
    auto q = t.db.prepare(sql);
    // `bind` gives the next free index, so the row always follows the statement's own values:
    // index 2 after a title, 12 after the eleven values of a location.
    const int next = bind(q);
    q.bind(next, row);
    if (!q.exec())
        return t.failFromDatabase();
    // Reached only when the statement succeeded. The photo counts as touched even if it already
    // held the value, since the one-photo updates do not compare first.
    t.touched.assets.insert(row);
    t.touched.assetColumns |= column;
    return true;
}

// The statement of a request about many photos: `bind` binds its own values and gives the next index; then come
// the lowest and highest row and the rows. Each row the statement returns (its row id first) is marked changed in
// `column` and noted in `changed`; `each` sees the returned row as well.
bool updateRows(ChangeTransaction& t, const PHAssetSubset& assets, RowSet& changed, AssetColumn column,
                const char* sql, const std::function<int(SqlStatement&)>& bind,
                const std::function<void(const SqlStatement&)>& each = {})
{
    // Nothing to do is a success, and the first and last row below are not asked of an empty set.
    if (assets.isEmpty())
        return true;
    auto q = t.db.prepare(sql);
    if (!q.isValid())
        return t.failFromDatabase();
    const int next = bind(q);
    // The range narrows the scan by id and the row set decides within it: for rows 5, 9 and 700
    // the statement looks at ids 5 to 700 and mv_in_rows lets three through. After `bind` gives 2
    // these are ?2, ?3 and ?4.
    q.bind(next, assets.rows()->first()).bind(next + 1, assets.rows()->last()).bindRows(next + 2, *assets.rows());
    // next() gives false both at the end and on an error. Clearing the last error first means that
    // a text found after the loop belongs to this statement.
    t.db.clearLastError();
    while (q.next()) {
        const qint64 row = q.int64(0);
        // Only returned rows are marked, so photos the statement's condition skipped do not count
        // as changed.
        t.touched.assets.insert(row);
        changed.insert(row);
        if (each)
            each(q);
    }
    if (!t.db.lastError().isEmpty())
        return t.failFromDatabase();
    if (!changed.empty())
        t.touched.assetColumns |= column;
    return true;
}

// Reads, for the undo, the values of the subset's rows that the statement picks (its row id first, then `columns`
// values, in ascending order of the id); bound as updateRows binds. None (and the transaction failed) on an error.
std::shared_ptr<const RowValues> readValues(ChangeTransaction& t, const PHAssetSubset& assets, int columns,
                                            const char* sql, const std::function<int(SqlStatement&)>& bind)
{
    // An empty subset skips the query and gives an empty but non-null result; null is thus kept
    // for failure, which is what the callers test.
    RowValues::Builder values(columns);
    if (!assets.isEmpty()) {
        auto q = t.db.prepare(sql);
        if (!q.isValid()) {
            t.failFromDatabase();
            return nullptr;
        }
        const int next = bind(q);
        q.bind(next, assets.rows()->first()).bind(next + 1, assets.rows()->last()).bindRows(next + 2, *assets.rows());
        t.db.clearLastError();
        while (q.next()) {
            // Rows must come in ascending id order, which is why the statements passed in end with
            // ORDER BY id; a row out of order fails the transaction.
            if (!values.addRow(q)) {
                t.fail(PHErrorCode::Internal, QStringLiteral("The photos' values came out of order"));
                return nullptr;
            }
        }
        if (!t.db.lastError().isEmpty()) {
            t.failFromDatabase();
            return nullptr;
        }
    }
    return std::make_shared<const RowValues>(values.finish());
}

} // namespace

// The values a request about many photos replaced, set while its transaction runs.
struct PHAssetChangeRequest::Replaced {
    PHAssetValues::Kind kind = PHAssetValues::Kind::Title;
    std::shared_ptr<const RowValues> values;
};

// Leaves m_changed and m_replaced null, which makes every setter take the one-photo path.
PHAssetChangeRequest::PHAssetChangeRequest(std::shared_ptr<ChangeBlock> block, QString assetIdentifier)
    : m_block(std::move(block)), m_asset(std::move(assetIdentifier))
{
}

// Both shared objects exist from the start, even if no photo ends up changed, because m_changed
// also marks this as a request about many photos.
PHAssetChangeRequest::PHAssetChangeRequest(std::shared_ptr<ChangeBlock> block, PHAssetSubset assets)
    : m_block(std::move(block)), m_assets(std::move(assets)), m_changed(std::make_shared<RowSet>()),
      m_replaced(std::make_shared<Replaced>())
{
}

std::shared_ptr<PHAssetChangeRequest> PHAssetChangeRequest::changeRequest(const PHAsset& asset)
{
    // Without a change block there is nothing to record on, so the caller gets null and must check
    // for it.
    auto block = blockFor("a photo change request", &asset);
    if (!block)
        return nullptr;
    return std::make_shared<PHAssetChangeRequest>(block, asset.localIdentifier());
}

std::shared_ptr<PHAssetChangeRequest> PHAssetChangeRequest::changeRequest(const PHAssetSubset& assets)
{
    auto block = blockFor("a photo change request");
    if (!block || assets.isEmpty())
        return nullptr;
    // A subset holds row numbers, which mean something only in their own library: the same number
    // in another one would be a different photo.
    if (assets.core() != block->core()) {
        std::fprintf(stderr, "Photo library: a photo change request got photos of another library\n");
        return nullptr;
    }
    return std::make_shared<PHAssetChangeRequest>(block, assets);
}

PHAssetSubset PHAssetChangeRequest::changedAssets() const
{
    if (!m_changed)
        return {};
    // Copies the set, so a subset handed out does not change when later steps add rows. Before the
    // transaction has run it is empty.
    return PHAssetSubset(m_assets.core(), std::make_shared<const RowSet>(*m_changed));
}

PHAssetValues PHAssetChangeRequest::replacedValues() const
{
    // Empty for a request about one photo, and for one whose title, location or restore step has
    // not run or could not read the old values.
    if (!m_replaced || !m_replaced->values)
        return {};
    return PHAssetValues(m_replaced->kind, m_assets.core(), m_replaced->values);
}

void PHAssetChangeRequest::setFavorite(bool favorite)
{
    if (m_changed) {
        // The closure holds its own copies and shared pointers and does not refer to the request,
        // so it stays usable if the request is gone.
        m_block->record([assets = m_assets, changed = m_changed, favorite](ChangeTransaction& t) {
            // Photos that already have the value are skipped and keep their version. With flags 0,
            // 1, 0 and `favorite` true, two rows are returned. No old values are kept here, since
            // for a changed photo the old flag is simply the opposite.
            return updateRows(t, assets, *changed, FavoriteColumn,
                              "UPDATE asset SET favorite = ?1, version = version + 1 WHERE id BETWEEN ?2 AND ?3 "
                              "AND favorite != ?1 AND mv_in_rows(?4, id) RETURNING id",
                              [&](SqlStatement& q) {
                                  q.bind(1, favorite);
                                  return 2;
                              });
        });
        return;
    }
    m_block->record([asset = m_asset, favorite](ChangeTransaction& t) {
        return updateAsset(t, asset, FavoriteColumn, "UPDATE asset SET favorite = ?, version = version + 1 WHERE id = ?",
                           [&](SqlStatement& q) {
                               q.bind(1, favorite);
                               return 2;
                           });
    });
}

void PHAssetChangeRequest::setTitle(const std::optional<QString>& title)
{
    if (m_changed) {
        m_block->record([assets = m_assets, changed = m_changed, replaced = m_replaced, title](ChangeTransaction& t) {
            // Used by both the read and the update. Their conditions are the same too, so the
            // titles kept are those of exactly the rows that change.
            const auto bindTitle = [&](SqlStatement& q) {
                q.bind(1, title);
                return 2;
            };
            // The titles the photos that change have now, for the undo.
            replaced->kind = PHAssetValues::Kind::Title;
            // Has to run before the update, which overwrites these titles. IS NOT compares NULL
            // like a value: setting "A" on photos titled "A", NULL and "B" picks the last two,
            // whereas != would also miss the NULL one.
            replaced->values = readValues(t, assets, 1,
                                          "SELECT id, title FROM asset WHERE id BETWEEN ?2 AND ?3 AND title IS NOT ?1 "
                                          "AND mv_in_rows(?4, id) ORDER BY id",
                                          bindTitle);
            // readValues has already reported the failure to the transaction; returning here keeps
            // the titles from being overwritten without a copy for the undo.
            if (!replaced->values)
                return false;
            // Each photo returned is also noted in attributeAssets, by row; the one-photo path
            // below notes a uuid instead.
            return updateRows(
                t, assets, *changed, TitleColumn,
                "UPDATE asset SET title = ?1, version = version + 1 WHERE id BETWEEN ?2 AND ?3 AND title IS NOT ?1 "
                "AND mv_in_rows(?4, id) RETURNING id",
                bindTitle, [&](const SqlStatement& row) { t.touched.attributeAssets.insert(row.int64(0)); });
        });
        return;
    }
    m_block->record([asset = m_asset, title](ChangeTransaction& t) {
        const bool done = updateAsset(t, asset, TitleColumn, "UPDATE asset SET title = ?, version = version + 1 WHERE id = ?",
                                      [&](SqlStatement& q) {
                                          q.bind(1, title);
                                          return 2;
                                      });
        // Noted only after a successful update, so a failed one leaves no trace in the touched
        // sets.
        if (done)
            t.touched.assetAttributeUuids.insert(uuidOf(asset));
        return done;
    });
}

namespace {

// The statement's start, shared by a request about one photo and one about many.
#define MV_SET_LOCATION_COLUMNS                                                                                        \
    "UPDATE asset SET latitude = ?1, longitude = ?2, altitude = ?3, horizontal_accuracy = ?4, vertical_accuracy = ?5, " \
    "course = ?6, speed = ?7, location_date = ?8, revgeo_valid = ?9, revgeo_address = ?10, "                          \
    "revgeo_place_names = ?11, version = version + 1 WHERE "

// The columns of a location, in the order of the values bound below; whether a row holds the bound one; and whether it
// holds the one kept in row values ?1 (RowValues).
constexpr int kLocationColumnCount = 11;
// This order is shared by the bound values and the kept ones: latitude is ?1 and kept column 0,
// the place names are ?11 and kept column 10. A column added or moved here must be changed in the
// update statements, both comparisons, bindLocation and the count as well.
#define MV_LOCATION_COLUMNS                                                                                            \
    "latitude, longitude, altitude, horizontal_accuracy, vertical_accuracy, course, speed, location_date, "           \
    "revgeo_valid, revgeo_address, revgeo_place_names"
// IS treats two NULLs as equal, so a photo without an altitude matches a location without one.
// With = the result would be NULL, and NOT of it would wrongly drop the row from the update.
#define MV_LOCATION_IS_BOUND                                                                                           \
    "(latitude IS ?1 AND longitude IS ?2 AND altitude IS ?3 AND horizontal_accuracy IS ?4 AND "                       \
    "vertical_accuracy IS ?5 AND course IS ?6 AND speed IS ?7 AND location_date IS ?8 AND revgeo_valid IS ?9 AND "    \
    "revgeo_address IS ?10 AND revgeo_place_names IS ?11)"
// #k turns the index into text that joins the literals around it: MV_KEPT(3) becomes
// mv_row_value(?1, id, 3). The index counts from 0 while the bound values count from 1, and it
// must be a literal number.
#define MV_KEPT(k) "mv_row_value(?1, id, " #k ")"
#define MV_LOCATION_IS_KEPT                                                                                            \
    "(latitude IS " MV_KEPT(0) " AND longitude IS " MV_KEPT(1) " AND altitude IS " MV_KEPT(2)                          \
    " AND horizontal_accuracy IS " MV_KEPT(3) " AND vertical_accuracy IS " MV_KEPT(4) " AND course IS " MV_KEPT(5)     \
    " AND speed IS " MV_KEPT(6) " AND location_date IS " MV_KEPT(7) " AND revgeo_valid IS " MV_KEPT(8)                 \
    " AND revgeo_address IS " MV_KEPT(9) " AND revgeo_place_names IS " MV_KEPT(10) ")"

// Binds a location (or none) and its place names as values 1 to 11; gives 12.
int bindLocation(SqlStatement& q, const std::optional<PHLocation>& location, const std::optional<PHReverseLocation>& place)
{
    // No location means NULL in the eight position columns and in both name columns, but false,
    // not NULL, in revgeo_valid. The comparison above sees the same values, so a photo cleared
    // this way is not changed again by a second clearing.
    if (!location) {
        for (int i = 1; i <= 8; ++i)
            q.bindNull(i);
        q.bind(9, false);
        q.bindNull(10);
        q.bindNull(11);
        return 12;
    }
    q.bind(1, location->latitude).bind(2, location->longitude).bind(3, location->altitude);
    q.bind(4, location->horizontalAccuracy).bind(5, location->verticalAccuracy).bind(6, location->course);
    q.bind(7, location->speed);
    // The time is kept as milliseconds since the epoch; a missing or invalid one becomes NULL.
    if (location->timestamp && location->timestamp->isValid())
        q.bind(8, qint64(location->timestamp->toMSecsSinceEpoch()));
    else
        q.bindNull(8);
    q.bind(9, true);
    // `place` is dereferenced without a test, so it must be set whenever `location` is. Both
    // callers ensure this by deriving it from the same location.
    if (place->postalAddress)
        q.bind(10, reverseAddressJson(place->postalAddress));
    else
        q.bindNull(10);
    q.bind(11, reverseNamesJson(place->placeNames));
    return 12;
}

} // namespace

void PHAssetChangeRequest::setLocation(const std::optional<PHLocation>& location)
{
    if (m_changed) {
        m_block->record([assets = m_assets, changed = m_changed, replaced = m_replaced, location](ChangeTransaction& t) {
            // Looked up once inside the transaction and used for all the photos, since they all
            // get the same location.
            const std::optional<PHReverseLocation> place =
                location ? std::optional<PHReverseLocation>(reverseLocationFor(*location)) : std::nullopt;
            const auto bind = [&](SqlStatement& q) { return bindLocation(q, location, place); };
            // The locations the photos that change have now, for the undo; photos that have this one already keep it.
            replaced->kind = PHAssetValues::Kind::Location;
            // bindLocation uses ?1 to ?11 and gives 12, so the range and the rows are ?12 to ?14.
            // The condition is the one of the update below, which must run second because it
            // replaces what is read here.
            replaced->values = readValues(t, assets, kLocationColumnCount,
                                          "SELECT id, " MV_LOCATION_COLUMNS " FROM asset WHERE "
                                          "id BETWEEN ?12 AND ?13 AND mv_in_rows(?14, id) AND NOT " MV_LOCATION_IS_BOUND
                                          " ORDER BY id",
                                          bind);
            if (!replaced->values)
                return false;
            // A photo is skipped only if all eleven columns match: the same coordinates with other
            // place names still count as a change.
            return updateRows(t, assets, *changed, LocationColumns,
                              MV_SET_LOCATION_COLUMNS "id BETWEEN ?12 AND ?13 AND mv_in_rows(?14, id) AND NOT "
                                                      MV_LOCATION_IS_BOUND " RETURNING id",
                              bind);
        });
        return;
    }
    m_block->record([asset = m_asset, location](ChangeTransaction& t) {
        // A moved photo is named after its new place at once; a photo without a location has no place names.
        const std::optional<PHReverseLocation> place =
            location ? std::optional<PHReverseLocation>(reverseLocationFor(*location)) : std::nullopt;
        // The row is bound after the eleven values, as ?12. Nothing is compared here, so setting
        // the same location again still raises the version.
        return updateAsset(t, asset, LocationColumns, MV_SET_LOCATION_COLUMNS "id = ?12",
                           [&](SqlStatement& q) { return bindLocation(q, location, place); });
    });
}

// Gives photos back the values an earlier request replaced, and keeps those it replaces in turn,
// so a restore can itself be reversed. If "A" was changed to "B", the kept title is "A"; restoring
// writes "A" and keeps "B".
void PHAssetChangeRequest::restoreValues(const PHAssetValues& values)
{
    // Does nothing on a request about one photo or when there are no values to restore.
    if (!m_changed || !values.values())
        return;
    m_block->record([assets = m_assets, changed = m_changed, replaced = m_replaced, values](ChangeTransaction& t) {
        const auto bindValues = [&](SqlStatement& q) {
            // The whole set of kept values is the single parameter ?1, so the range and rows
            // follow as ?2 to ?4 for locations as well, unlike in setLocation.
            q.bindRowValues(1, *values.values());
            return 2;
        };
        replaced->kind = values.kind();
        if (values.kind() == PHAssetValues::Kind::Title) {
            // mv_has_row limits the work to photos that have a kept value; others in the subset
            // stay as they are. Photos that already have their kept title are left out as well.
            replaced->values = readValues(t, assets, 1,
                                          "SELECT id, title FROM asset WHERE id BETWEEN ?2 AND ?3 AND mv_in_rows(?4, id) "
                                          "AND mv_has_row(?1, id) AND title IS NOT " MV_KEPT(0) " ORDER BY id",
                                          bindValues);
            if (!replaced->values)
                return false;
            // mv_row_value is asked with each photo's own id, so one statement can give every
            // photo a different title.
            return updateRows(t, assets, *changed, TitleColumn,
                              "UPDATE asset SET title = " MV_KEPT(0) ", version = version + 1 WHERE id BETWEEN ?2 AND ?3 "
                              "AND mv_in_rows(?4, id) AND mv_has_row(?1, id) AND title IS NOT " MV_KEPT(0) " RETURNING id",
                              bindValues, [&](const SqlStatement& row) { t.touched.attributeAssets.insert(row.int64(0)); });
        }
        // Any kind other than Title is handled as a location, with eleven values per photo.
        replaced->values = readValues(t, assets, kLocationColumnCount,
                                      "SELECT id, " MV_LOCATION_COLUMNS " FROM asset WHERE id BETWEEN ?2 AND ?3 AND "
                                      "mv_in_rows(?4, id) AND mv_has_row(?1, id) AND NOT " MV_LOCATION_IS_KEPT " ORDER BY id",
                                      bindValues);
        if (!replaced->values)
            return false;
        // Place names come back from the kept values along with the coordinates, so no new look-up
        // is made, and revgeo_valid returns to what it was.
        return updateRows(t, assets, *changed, LocationColumns,
                          "UPDATE asset SET latitude = " MV_KEPT(0) ", longitude = " MV_KEPT(1) ", altitude = " MV_KEPT(2)
                          ", horizontal_accuracy = " MV_KEPT(3) ", vertical_accuracy = " MV_KEPT(4) ", course = " MV_KEPT(5)
                          ", speed = " MV_KEPT(6) ", location_date = " MV_KEPT(7) ", revgeo_valid = " MV_KEPT(8)
                          ", revgeo_address = " MV_KEPT(9) ", revgeo_place_names = " MV_KEPT(10)
                          ", version = version + 1 WHERE id BETWEEN ?2 AND ?3 AND mv_in_rows(?4, id) AND "
                          "mv_has_row(?1, id) AND NOT " MV_LOCATION_IS_KEPT " RETURNING id",
                          bindValues);
    });
}

namespace {

// Links or unlinks keywords and the photo; the statement takes the photo's row and the keyword's row.
void recordKeywordLinks(PhotosInternal::ChangeBlock& block, const QString& asset, const std::vector<PHObjectPtr>& keywords,
                        const char* statement)
{
    // The identifiers are taken now, but the statement is captured as a bare pointer, so it must
    // outlive the closure; the callers pass string literals.
    block.record([asset, identifiers = identifiersOf(keywords), statement](ChangeTransaction& t) {
        const qint64 row = t.rowOfIdentifier(asset, PHObjectKind::Asset);
        if (row == 0)
            return false;
        // Keywords are handled one by one, and one that cannot be resolved makes the whole closure
        // fail, even after earlier links were written.
        for (const QString& identifier : identifiers) {
            const qint64 keyword = t.rowOfIdentifier(identifier, PHObjectKind::Keyword);
            if (keyword == 0)
                return false;
            auto q = t.db.prepare(statement);
            q.bind(1, row).bind(2, keyword);
            if (!q.exec())
                return t.failFromDatabase();
            // Zero changes means the link was already there when adding, or was not there when
            // removing; the photo is then not marked. If one of two keywords is new, that one is
            // enough to mark it.
            if (t.db.changes() > 0) {
                t.touched.assets.insert(row);
                t.touched.assetColumns |= KeywordLinksColumn;
            }
        }
        return true;
    });
}

// The same for many photos: `statement` takes the keyword's row, then the lowest and highest row and the rows, and
// returns the photos it linked or unlinked.
void recordManyKeywordLinks(PhotosInternal::ChangeBlock& block, const PHAssetSubset& assets,
                            const std::shared_ptr<RowSet>& changed, const std::vector<PHObjectPtr>& keywords,
                            const char* statement)
{
    block.record([assets, changed, identifiers = identifiersOf(keywords), statement](ChangeTransaction& t) {
        for (const QString& identifier : identifiers) {
            const qint64 keyword = t.rowOfIdentifier(identifier, PHObjectKind::Keyword);
            if (keyword == 0)
                return false;
            // One statement per keyword covers all photos. The rows add up in `changed`, so it
            // ends up with the photos for which at least one keyword was linked or unlinked.
            const bool done = updateRows(t, assets, *changed, KeywordLinksColumn, statement, [&](SqlStatement& q) {
                q.bind(1, keyword);
                return 2;
            });
            if (!done)
                return false;
        }
        return true;
    });
}

} // namespace

void PHAssetChangeRequest::addKeywords(const std::vector<PHObjectPtr>& keywords)
{
    if (m_changed) {
        // Rows ignored because the link exists are not returned, so only photos that gained the
        // keyword count as changed. Selecting from asset means that links are made only for photos
        // that still have a row.
        recordManyKeywordLinks(*m_block, m_assets, m_changed, keywords,
                               "INSERT OR IGNORE INTO asset_keyword (asset_id, keyword_id) SELECT id, ?1 FROM asset "
                               "WHERE id BETWEEN ?2 AND ?3 AND mv_in_rows(?4, id) RETURNING asset_id");
        return;
    }
    recordKeywordLinks(*m_block, m_asset, keywords, "INSERT OR IGNORE INTO asset_keyword (asset_id, keyword_id) VALUES (?, ?)");
}

void PHAssetChangeRequest::removeKeywords(const std::vector<PHObjectPtr>& keywords)
{
    if (m_changed) {
        // RETURNING gives the photo of each link removed; photos that did not carry the keyword
        // are not reported.
        recordManyKeywordLinks(*m_block, m_assets, m_changed, keywords,
                               "DELETE FROM asset_keyword WHERE keyword_id = ?1 AND asset_id BETWEEN ?2 AND ?3 "
                               "AND mv_in_rows(?4, asset_id) RETURNING asset_id");
        return;
    }
    recordKeywordLinks(*m_block, m_asset, keywords, "DELETE FROM asset_keyword WHERE asset_id = ? AND keyword_id = ?");
}

// Moves photos into or out of the trash by setting a flag and a date; no row is deleted here. The
// list is recorded as one closure, and a photo that cannot be resolved makes it fail.
static void setTrashed(const char* what, const std::vector<PHAssetPtr>& assets, bool trashed)
{
    auto block = blockFor(what);
    if (!block)
        return;
    block->record([identifiers = identifiersOf(assets), trashed](ChangeTransaction& t) {
        // Read once, so photos trashed together share the same date.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const QString& identifier : identifiers) {
            const qint64 row = t.rowOfIdentifier(identifier, PHObjectKind::Asset);
            if (row == 0)
                return false;
            // The last condition skips photos already in the wanted state, so trashing a photo
            // twice keeps its first date and its version.
            auto q = t.db.prepare("UPDATE asset SET trashed = ?, trashed_date = ?, version = version + 1 "
                                  "WHERE id = ? AND trashed != ?");
            q.bind(1, trashed);
            if (trashed)
                q.bind(2, now);
            else
                q.bindNull(2);
            // The flag is bound a second time, as value 4, for the comparison with the current
            // state.
            q.bind(3, row).bind(4, trashed);
            if (!q.exec())
                return t.failFromDatabase();
            if (t.db.changes() > 0) {
                t.touched.assets.insert(row);
                t.touched.assetColumns |= OtherAssetColumns;
                // Only photos entering the trash are noted here; restored ones are marked as
                // touched and nothing more.
                if (trashed)
                    t.touched.trashedAssets.insert(row);
            }
        }
        return true;
    });
}

void PHAssetChangeRequest::deleteAssets(const std::vector<PHAssetPtr>& assets) { setTrashed("deleting photos", assets, true); }

void PHAssetChangeRequest::undeleteAssets(const std::vector<PHAssetPtr>& assets)
{
    // Passing false also sets the trashed date back to NULL.
    setTrashed("restoring photos", assets, false);
}
