#include "platform/photos/PHAssetChangeRequest.h"

#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/PlaceNaming.h"
#include "platform/photos/internal/RequestSupport.h"
#include "platform/photos/internal/Sql.h"

#include <QDateTime>

using namespace PhotosInternal;

namespace {

// Runs `sql` (binding the row as the last value after `bind`) on the photo and marks it changed.
bool updateAsset(ChangeTransaction& t, const QString& asset, const char* sql,
                 const std::function<int(SqlStatement&)>& bind)
{
    const qint64 row = t.rowOfIdentifier(asset, PHObjectKind::Asset);
    if (row == 0)
        return false;
    auto q = t.db.prepare(sql);
    const int next = bind(q);
    q.bind(next, row);
    if (!q.exec())
        return t.failFromDatabase();
    t.touched.assets.insert(row);
    return true;
}

} // namespace

PHAssetChangeRequest::PHAssetChangeRequest(std::shared_ptr<ChangeBlock> block, QString assetIdentifier)
    : m_block(std::move(block)), m_asset(std::move(assetIdentifier))
{
}

std::shared_ptr<PHAssetChangeRequest> PHAssetChangeRequest::changeRequest(const PHAsset& asset)
{
    auto block = blockFor("a photo change request", &asset);
    if (!block)
        return nullptr;
    return std::make_shared<PHAssetChangeRequest>(block, asset.localIdentifier());
}

void PHAssetChangeRequest::setFavorite(bool favorite)
{
    m_block->record([asset = m_asset, favorite](ChangeTransaction& t) {
        return updateAsset(t, asset, "UPDATE asset SET favorite = ?, version = version + 1 WHERE id = ?",
                           [&](SqlStatement& q) {
                               q.bind(1, favorite);
                               return 2;
                           });
    });
}

void PHAssetChangeRequest::setTitle(const std::optional<QString>& title)
{
    m_block->record([asset = m_asset, title](ChangeTransaction& t) {
        const bool done = updateAsset(t, asset, "UPDATE asset SET title = ?, version = version + 1 WHERE id = ?",
                                      [&](SqlStatement& q) {
                                          q.bind(1, title);
                                          return 2;
                                      });
        if (done)
            t.touched.assetAttributeUuids.insert(uuidOf(asset));
        return done;
    });
}

void PHAssetChangeRequest::setLocation(const std::optional<PHLocation>& location)
{
    m_block->record([asset = m_asset, location](ChangeTransaction& t) {
        // A moved photo is named after its new place at once; a photo without a location has no place names.
        const std::optional<PHReverseLocation> place =
            location ? std::optional<PHReverseLocation>(reverseLocationFor(*location)) : std::nullopt;
        return updateAsset(
            t, asset,
            "UPDATE asset SET latitude = ?, longitude = ?, altitude = ?, horizontal_accuracy = ?, vertical_accuracy = ?, "
            "course = ?, speed = ?, location_date = ?, revgeo_valid = ?, revgeo_address = ?, "
            "revgeo_place_names = ?, version = version + 1 WHERE id = ?",
            [&](SqlStatement& q) {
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
                if (location->timestamp && location->timestamp->isValid())
                    q.bind(8, qint64(location->timestamp->toMSecsSinceEpoch()));
                else
                    q.bindNull(8);
                q.bind(9, true);
                if (place->postalAddress)
                    q.bind(10, reverseAddressJson(place->postalAddress));
                else
                    q.bindNull(10);
                q.bind(11, reverseNamesJson(place->placeNames));
                return 12;
            });
    });
}

namespace {

// Links or unlinks keywords and the photo; the statement takes the photo's row and the keyword's row.
void recordKeywordLinks(PhotosInternal::ChangeBlock& block, const QString& asset, const std::vector<PHObjectPtr>& keywords,
                        const char* statement)
{
    block.record([asset, identifiers = identifiersOf(keywords), statement](ChangeTransaction& t) {
        const qint64 row = t.rowOfIdentifier(asset, PHObjectKind::Asset);
        if (row == 0)
            return false;
        for (const QString& identifier : identifiers) {
            const qint64 keyword = t.rowOfIdentifier(identifier, PHObjectKind::Keyword);
            if (keyword == 0)
                return false;
            auto q = t.db.prepare(statement);
            q.bind(1, row).bind(2, keyword);
            if (!q.exec())
                return t.failFromDatabase();
            if (t.db.changes() > 0)
                t.touched.assets.insert(row);
        }
        return true;
    });
}

} // namespace

void PHAssetChangeRequest::addKeywords(const std::vector<PHObjectPtr>& keywords)
{
    recordKeywordLinks(*m_block, m_asset, keywords, "INSERT OR IGNORE INTO asset_keyword (asset_id, keyword_id) VALUES (?, ?)");
}

void PHAssetChangeRequest::removeKeywords(const std::vector<PHObjectPtr>& keywords)
{
    recordKeywordLinks(*m_block, m_asset, keywords, "DELETE FROM asset_keyword WHERE asset_id = ? AND keyword_id = ?");
}

static void setTrashed(const char* what, const std::vector<PHAssetPtr>& assets, bool trashed)
{
    auto block = blockFor(what);
    if (!block)
        return;
    block->record([identifiers = identifiersOf(assets), trashed](ChangeTransaction& t) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const QString& identifier : identifiers) {
            const qint64 row = t.rowOfIdentifier(identifier, PHObjectKind::Asset);
            if (row == 0)
                return false;
            auto q = t.db.prepare("UPDATE asset SET trashed = ?, trashed_date = ?, version = version + 1 "
                                  "WHERE id = ? AND trashed != ?");
            q.bind(1, trashed);
            if (trashed)
                q.bind(2, now);
            else
                q.bindNull(2);
            q.bind(3, row).bind(4, trashed);
            if (!q.exec())
                return t.failFromDatabase();
            if (t.db.changes() > 0) {
                t.touched.assets.insert(row);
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
    setTrashed("restoring photos", assets, false);
}
