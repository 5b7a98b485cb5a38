/*
 * Answers questions about a picked group of photos by walking rows of the library's tables and
 * testing each against an in-memory RowSet. The constructor turns positions into row ids once; the
 * const questions then leave the object unchanged. Many queries are bounded by the lowest and
 * highest picked id, a range that can also hold rows nobody picked, so contains has the final
 * word. The reads run through withConnection, which turns a failure into none. The static title
 * search works on a whole fetch result instead.
 */
#include "platform/photos/PHAssetSubset.h"

#include "platform/photos/PHStrings.h"
#include "platform/photos/internal/FetchResultData.h"
#include "platform/photos/internal/LibraryCore.h"
#include "platform/photos/internal/RowSet.h"

#include <QHash>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>
#include <unordered_set>

using namespace PhotosInternal;

namespace {

// Runs `read` on a pooled connection of the library; none (and the error) when the library cannot be read.
template <class Read>
auto withConnection(const std::shared_ptr<LibraryCore>& core, PHError* error, Read read) -> std::optional<decltype(read(std::declval<SqlConnection&>(), std::declval<QString&>()))>
{
    // Doubles as the failure flag: `read` gets it by reference, and whatever it writes there makes
    // the call fail, whatever value it returns.
    QString message;
    if (!core) {
        message = QStringLiteral("No photo library is open");
    } else if (auto db = core->connection(&message)) {
        // The connection is pooled, so an error left by an earlier read must be cleared or it
        // would be taken for a failure of this one.
        db->clearLastError();
        auto answer = read(*db, message);
        // An error recorded by the connection during the walk also discards the answer, so a walk
        // that broke off is not mistaken for one that found nothing.
        if (message.isEmpty())
            message = db->lastError();
        if (message.isEmpty())
            return answer;
    } else if (message.isEmpty()) {
        message = QStringLiteral("The library's database cannot be opened");
    }
    std::fprintf(stderr, "Photo library read failed: %s\n", qPrintable(message));
    // Written on failure only; after a success `error` keeps what the caller had in it.
    if (error)
        *error = PHError{PHStrings::errorDomain(), PHErrorCode::Internal, message};
    return std::nullopt;
}

// A lambda that finds a statement invalid sets this message and returns a placeholder of its
// answer type. withConnection sees the message and drops the placeholder, so callers get none
// rather than a false or an empty list.
QString invalidQuery() { return QStringLiteral("A summary query does not compile"); }

// Whether the rows the query gives (their row id first) hold one of the subset's; the query's last two parameters
// bound the row ids, and a value, when given, comes before them.
std::optional<bool> containsRowOf(const std::shared_ptr<LibraryCore>& core, qint64 base, qint64 last,
                                  const PHAssetSubset& subset, const char* sql, std::optional<qint64> value,
                                  PHError* error)
{
    // An empty subset holds no library, so without this check the answer would be an error instead
    // of false.
    if (subset.isEmpty())
        return false;
    return withConnection(core, error, [&](SqlConnection& db, QString& message) {
        auto query = db.prepare(sql);
        if (!query.isValid()) {
            message = invalidQuery();
            return false;
        }
        // With a value the parameters are 1 = value, 2 = base, 3 = last; without one they are 1 =
        // base, 2 = last. The SQL text has to keep its placeholders in that order.
        int parameter = 1;
        if (value)
            query.bind(parameter++, *value);
        query.bind(parameter, base).bind(parameter + 1, last);
        // The bounds only narrow the walk: for picked rows 3 and 900 the query also gives the rows
        // between them, which contains rejects.
        while (query.next())
            if (subset.contains(query.int64(0)))
                return true;
        return false;
    });
}

} // namespace

// Reads the ids twice: first to find the span of rows, then to set one bit per row. Positions are
// clipped to the result, and a row picked twice sets the same bit, so it counts once.
PHAssetSubset::PHAssetSubset(const PHFetchResult<PHAsset>& result, const std::vector<std::pair<int, int>>& ranges)
{
    if (result.isNull() || ranges.empty())
        return;
    const std::vector<qint64>& ids = result.data()->ids();
    const int size = int(ids.size());
    qint64 low = std::numeric_limits<qint64>::max();
    qint64 high = std::numeric_limits<qint64>::min();
    for (const auto& [begin, end] : ranges) {
        for (int i = std::max(begin, 0); i < std::min(end, size); ++i) {
            low = std::min(low, ids[size_t(i)]);
            high = std::max(high, ids[size_t(i)]);
        }
    }
    // Still at their starting extremes, the two show that no position fell inside the result; the
    // subset then stays empty, without a library.
    if (low > high)
        return;
    // Set as a bitmap over the rows' span in one pass; the set keeps the cheaper form.
    low -= ((low % 64) + 64) % 64;
    // One bit per row of the span, whatever the number picked. With picked rows 130 and 200, low
    // is rounded down to 128 and (200 - 128) / 64 + 1 gives 2 words. The double remainder above
    // also rounds negative ids down: -3 becomes -64.
    std::vector<std::uint64_t> bits(size_t((high - low) / 64 + 1), 0);
    for (const auto& [begin, end] : ranges) {
        for (int i = std::max(begin, 0); i < std::min(end, size); ++i) {
            // Row 200 with low 128 is bit 72, which lands in word 1 as bit 8.
            const qint64 bit = ids[size_t(i)] - low;
            bits[size_t(bit / 64)] |= std::uint64_t(1) << (bit % 64);
        }
    }
    *this = PHAssetSubset(result.data()->core(), std::make_shared<const RowSet>(RowSet::fromBits(low, std::move(bits))));
}

// Sets all members or none: a null library, null rows or an empty set leaves the defaults. The
// other methods rely on this, since a count above zero means that both pointers can be used.
PHAssetSubset::PHAssetSubset(std::shared_ptr<LibraryCore> core, std::shared_ptr<const RowSet> rows)
{
    if (!core || !rows || rows->empty())
        return;
    m_core = std::move(core);
    m_rows = std::move(rows);
    m_base = m_rows->first();
    m_last = m_rows->last();
    m_count = int(m_rows->size());
}

bool PHAssetSubset::contains(qint64 rowId) const { return m_rows && m_rows->contains(rowId); }

std::optional<bool> PHAssetSubset::containsFavorite(bool favorite, PHError* error) const
{
    // The library-order index covers the flag, so the walk never reads a photo's row.
    return containsRowOf(m_core, m_base, m_last, *this, "SELECT id FROM asset WHERE trashed = 0 AND favorite = ? AND id BETWEEN ? AND ?",
                         qint64(favorite ? 1 : 0), error);
}

// Unlike containsFavorite and containsLocated, this has no condition on the trash, so a picked
// photo in the trash counts too.
std::optional<bool> PHAssetSubset::containsForeign(PHError* error) const
{
    // The literal lets the walk take the index of such photos (kForeignIndexSql), which holds few or none.
    static_assert(int(PHAssetSourceType::UserLibrary) == 1);
    return containsRowOf(m_core, m_base, m_last, *this,
                         "SELECT id FROM asset WHERE source_type != 1 AND id BETWEEN ? AND ?",
                         std::nullopt, error);
}

std::optional<bool> PHAssetSubset::containsLocated(PHError* error) const
{
    return containsRowOf(m_core, m_base, m_last, *this, "SELECT id FROM asset WHERE trashed = 0 AND latitude IS NOT NULL AND longitude IS NOT NULL "
                         "AND id BETWEEN ? AND ?",
                         std::nullopt, error);
}

// Compares what each photo shows, so a photo titled "Beach.jpg" matches an untitled one whose file
// name is "Beach.jpg". The comparison is exact, letter case included.
std::optional<PHAssetSubset::CommonTitle> PHAssetSubset::commonTitle(PHError* error) const
{
    if (isEmpty())
        return CommonTitle{};
    // Stops at the second title that differs from the first: at once for photos with their own file names.
    return withConnection(m_core, error, [&](SqlConnection& db, QString& message) {
        auto query = db.prepare("SELECT id, coalesce(title, original_filename) FROM asset WHERE id BETWEEN ? AND ?");
        if (!query.isValid()) {
            message = invalidQuery();
            return CommonTitle{};
        }
        query.bind(1, m_base).bind(2, m_last);
        // The outer optional tells whether a photo was seen, the inner one whether that photo has
        // a title. With a single optional, an untitled first photo would look like no photo at
        // all, and a later title would be taken as common instead of mixed.
        std::optional<std::optional<QString>> first;
        while (query.next()) {
            if (!contains(query.int64(0)))
                continue;
            std::optional<QString> title = query.optionalText(1);
            if (!first)
                first = std::move(title);
            else if (*first != title)
                return CommonTitle{true, std::nullopt};
        }
        // Reached with one shared title, with photos that all show none, or with no picked row
        // found; the last two both give an unmixed answer without a value.
        return CommonTitle{false, first.value_or(std::nullopt)};
    });
}

// Works title by title in two stages: first whether any picked photo carries it, then, only if the
// library-wide link count allows it, whether all of them do.
std::optional<std::vector<PHAssetSubset::KeywordUse>> PHAssetSubset::keywordUses(PHError* error) const
{
    if (isEmpty())
        return std::vector<KeywordUse>();
    // One walk of the keyword index per keyword, stopping at the first photo of the subset; only a keyword with
    // at least as many photos as the subset is counted through, to tell whether every photo carries it.
    return withConnection(m_core, error, [&](SqlConnection& db, QString& message) {
        auto all = db.prepare("SELECT id, title FROM keyword WHERE title IS NOT NULL");
        auto carriers = db.prepare("SELECT asset_id FROM asset_keyword WHERE keyword_id = ? AND asset_id BETWEEN ? AND ?");
        auto total = db.prepare("SELECT count(*) FROM asset_keyword WHERE keyword_id = ?");
        std::vector<KeywordUse> uses;
        if (!all.isValid() || !carriers.isValid() || !total.isValid()) {
            message = invalidQuery();
            return uses;
        }
        // Keywords that share a title count as one: a photo carries the title when it carries any of them.
        QHash<QString, std::vector<qint64>> idsByTitle;
        // Keeps the titles in the order the keyword query gave them, since a QHash has no order of
        // its own to rely on.
        QStringList titles;
        while (all.next()) {
            const QString title = all.text(1);
            if (!idsByTitle.contains(title))
                titles.append(title);
            idsByTitle[title].push_back(all.int64(0));
        }
        // Calls `visit` for each picked photo carrying the keyword, until it returns false. All
        // walks share one statement, so it is reset first: the walk before may have stopped
        // partway.
        const auto walk = [&](qint64 id, const auto& visit) {
            carriers.reset();
            carriers.bind(1, id).bind(2, m_base).bind(3, m_last);
            while (carriers.next())
                if (contains(carriers.int64(0)) && !visit(carriers.int64(0)))
                    return;
        };
        for (const QString& title : titles) {
            const std::vector<qint64>& ids = idsByTitle[title];
            bool carried = false;
            for (size_t i = 0; i < ids.size() && !carried; ++i)
                walk(ids[i], [&](qint64) {
                    carried = true;
                    return false;
                });
            if (!carried)
                continue;
            // Links of the title's keywords across the whole library, an upper bound on the picked
            // photos that carry it. For a subset of 100 photos, 40 links settle the answer as not
            // all, with no second walk.
            qint64 rows = 0;
            for (qint64 id : ids) {
                total.reset();
                total.bind(1, id);
                rows += total.next() ? total.int64(0) : 0;
            }
            bool byAll = false;
            // With a single keyword, counting its links within the subset is enough, and no set of
            // ids has to be built.
            if (rows >= m_count && ids.size() == 1) {
                qint64 count = 0;
                walk(ids.front(), [&](qint64) {
                    ++count;
                    return true;
                });
                byAll = count == m_count;
            } else if (rows >= m_count) {
                // A photo can carry two keywords of the same title, so distinct photos are
                // counted. If photo 1 carries both and photo 2 carries neither, there are 2 links
                // but only 1 photo, and a plain count would wrongly match a subset of 2.
                std::unordered_set<qint64> photos;
                for (qint64 id : ids)
                    walk(id, [&](qint64 row) {
                        photos.insert(row);
                        return true;
                    });
                byAll = qint64(photos.size()) == m_count;
            }
            uses.push_back({title, byAll});
        }
        return uses;
    });
}

// True for an empty subset, as no photo lacks the title. When no keyword has the title, the link
// count is 0 and the answer is false.
std::optional<bool> PHAssetSubset::allCarryKeywordTitled(const QString& title, PHError* error) const
{
    if (isEmpty())
        return true;
    return withConnection(m_core, error, [&](SqlConnection& db, QString& message) {
        auto keywords = db.prepare("SELECT id FROM keyword WHERE title = ?");
        auto total = db.prepare("SELECT count(*) FROM asset_keyword WHERE keyword_id = ?");
        auto carriers = db.prepare("SELECT asset_id FROM asset_keyword WHERE keyword_id = ? AND asset_id BETWEEN ? AND ?");
        if (!keywords.isValid() || !total.isValid() || !carriers.isValid()) {
            message = invalidQuery();
            return false;
        }
        keywords.bind(1, title);
        std::vector<qint64> ids;
        while (keywords.next())
            ids.push_back(keywords.int64(0));
        // Fewer links than photos (counted from the index alone) cannot cover them all.
        qint64 links = 0;
        for (qint64 id : ids) {
            total.reset();
            total.bind(1, id);
            links += total.next() ? total.int64(0) : 0;
        }
        if (links < m_count)
            return false;
        // A set, so that a photo linked to several keywords of this title counts once; the link
        // check above can be passed by such repeats alone.
        RowSet carried;
        for (qint64 id : ids) {
            carriers.reset();
            carriers.bind(1, id).bind(2, m_base).bind(3, m_last);
            while (carriers.next())
                if (contains(carriers.int64(0)))
                    carried.insert(carriers.int64(0));
        }
        return qint64(carried.size()) == m_count;
    });
}

// Group i + 1 collects the photos of titles[i], and group 0 gets the rest, so the groups are
// disjoint and together hold every picked row. With titles A, B, C, a photo carrying A and C goes
// to group 3 only.
std::optional<std::vector<PHAssetSubset>> PHAssetSubset::byLastKeywordTitle(const QStringList& titles,
                                                                          PHError* error) const
{
    const auto groups = withConnection(m_core, error, [&](SqlConnection& db, QString& message) {
        std::vector<RowSet> groups(size_t(titles.size()) + 1);
        if (isEmpty())
            return groups;
        auto keywords = db.prepare("SELECT id FROM keyword WHERE title = ?");
        auto carriers = db.prepare("SELECT asset_id FROM asset_keyword WHERE keyword_id = ? AND asset_id BETWEEN ? AND ?");
        if (!keywords.isValid() || !carriers.isValid()) {
            message = invalidQuery();
            return groups;
        }
        // From the last title down: a photo belongs to the first group that claims it.
        RowSet placed;
        for (qsizetype i = titles.size(); i-- > 0;) {
            keywords.reset();
            keywords.bind(1, titles[i]);
            std::vector<qint64> ids;
            while (keywords.next())
                ids.push_back(keywords.int64(0));
            RowSet& group = groups[size_t(i) + 1];
            for (qint64 id : ids) {
                carriers.reset();
                carriers.bind(1, id).bind(2, m_base).bind(3, m_last);
                while (carriers.next()) {
                    const qint64 row = carriers.int64(0);
                    if (contains(row) && !placed.contains(row))
                        group.insert(row);
                }
            }
            // Merged only after all keywords of this title are walked; from here on the earlier
            // titles can no longer claim these photos.
            placed.merge(group);
        }
        groups[0] = *m_rows;
        groups[0].subtract(placed);
        return groups;
    });
    if (!groups)
        return std::nullopt;
    // Groups without photos are kept as empty subsets, so that an element's index still tells its
    // title.
    std::vector<PHAssetSubset> subsets;
    for (const RowSet& group : *groups)
        subsets.emplace_back(m_core, std::make_shared<const RowSet>(group));
    return subsets;
}

// A keyword without a row or from another library gives false, not none, and leaves `error` alone;
// its row id would name some other keyword here. A keyword carried by no photo outside the trash
// gives true.
std::optional<bool> PHAssetSubset::holdsEveryCarrierOf(const PHObject& keyword, PHError* error) const
{
    if (keyword.objectKind() != PHObjectKind::Keyword || keyword.rowId() == 0 || keyword.libraryCore() != m_core)
        return false;
    return withConnection(m_core, error, [&](SqlConnection& db, QString& message) {
        // Not bounded by the subset's row range, unlike the other keyword walks: a carrier outside
        // that range is just what makes the answer false.
        auto carriers = db.prepare("SELECT k.asset_id FROM asset_keyword k JOIN asset a ON a.id = k.asset_id "
                                   "WHERE k.keyword_id = ? AND a.trashed = 0");
        if (!carriers.isValid()) {
            message = invalidQuery();
            return false;
        }
        carriers.bind(1, keyword.rowId());
        while (carriers.next())
            if (!contains(carriers.int64(0)))
                return false;
        return true;
    });
}

std::optional<PHAssetSubset::DatedEnds> PHAssetSubset::creationDateEnds(PHError* error) const
{
    if (isEmpty())
        return DatedEnds{};
    // The library-order index gives the dates sorted: the first photo of the subset from each end.
    return withConnection(m_core, error, [&](SqlConnection& db, QString& message) {
        DatedEnds range;
        // Takes the earliest photo's id first, then the latest's, the order in which they are read
        // back below. If only one picked photo has a date, both passes find it and its id is there
        // twice.
        std::vector<qint64> ends;
        for (const char* sql : {"SELECT id, creation_date FROM asset WHERE trashed = 0 AND creation_date IS NOT NULL "
                                "ORDER BY creation_date, id",
                                "SELECT id, creation_date FROM asset WHERE trashed = 0 AND creation_date IS NOT NULL "
                                "ORDER BY creation_date DESC, id DESC"}) {
            auto query = db.prepare(sql);
            if (!query.isValid()) {
                message = invalidQuery();
                return range;
            }
            while (query.next()) {
                if (contains(query.int64(0))) {
                    ends.push_back(query.int64(0));
                    break;
                }
            }
            query.reset();
            // If the first pass finds no dated photo, the second cannot either, so both ends stay
            // null.
            if (ends.empty())
                return range;
        }
        const auto photos = m_core->loadAssets(db, ends.data(), ends.size());
        if (photos.size() == 2) {
            range.earliest = photos[0];
            range.latest = photos[1];
        }
        return range;
    });
}

// An empty list can mean no located photo, a limit of zero or less, or a failed read; only `error`
// tells the last apart. Ids whose photo does not load are dropped, so the list can be shorter than
// the limit even when more located photos exist.
std::vector<PHAssetPtr> PHAssetSubset::locatedAssets(int limit, PHError* error) const
{
    if (isEmpty() || limit <= 0)
        return {};
    auto found = withConnection(m_core, error, [&](SqlConnection& db, QString& message) {
        std::vector<qint64> ids;
        auto query = db.prepare("SELECT id FROM asset WHERE trashed = 0 AND latitude IS NOT NULL "
                                "AND longitude IS NOT NULL AND id BETWEEN ? AND ?");
        if (!query.isValid()) {
            message = invalidQuery();
            return std::vector<PHAssetPtr>();
        }
        query.bind(1, m_base).bind(2, m_last);
        while (int(ids.size()) < limit && query.next())
            if (contains(query.int64(0)))
                ids.push_back(query.int64(0));
        // The walk may have stopped at the limit with rows left, so it is ended before the same
        // connection loads the photos.
        query.reset();
        std::vector<PHAssetPtr> assets;
        for (auto& asset : m_core->loadAssets(db, ids.data(), ids.size()))
            if (asset)
                assets.push_back(std::move(asset));
        return assets;
    });
    return found.value_or(std::vector<PHAssetPtr>());
}

// Splits the row range into parts, reads them in parallel and joins them in part order, so the
// rows come out as a single read would give them.
std::optional<PHAssetSubset::LocatedRows> PHAssetSubset::locatedRows(PHError* error) const
{
    if (isEmpty())
        return LocatedRows();
    // A large selection is read in parts of its row range, each on a thread and a connection of its own: stepping
    // through a million index entries is most of the time a selection's pins take.
    constexpr qint64 kRowsPerPart = 128 * 1024;
    // Parts follow the width of the row range, not the number of photos. A span of 1,000,000 rows
    // gives 1,000,000 / 131,072 = 7 parts, if the machine reports at least 7 threads.
    // hardware_concurrency may return 0, which the inner clamp raises to 1.
    const qint64 span = m_last - m_base + 1;
    const int parts = int(std::clamp<qint64>(span / kRowsPerPart, 1,
                                             std::clamp<qint64>(std::thread::hardware_concurrency(), 1, 8)));
    struct Part {
        std::optional<LocatedRows> rows;
        PHError error;
    };
    // Sized before any thread starts and never resized while they run. Each thread writes only its
    // own element, so no lock is needed.
    std::vector<Part> read(static_cast<size_t>(parts));
    const auto readPart = [&](int part) {
        // Each part ends one row before the next begins, so no row is missed or read twice. With
        // base 0, span 10 and 3 parts the ranges are 0-2, 3-5 and 6-9.
        const qint64 first = m_base + span * part / parts;
        const qint64 last = m_base + span * (part + 1) / parts - 1;
        read[size_t(part)].rows = withConnection(m_core, &read[size_t(part)].error, [&](SqlConnection& db, QString& message) {
            LocatedRows rows;
            // Room for every row of the part: only what is filled is ever touched.
            rows.reserve(size_t(last - first + 1));
            // The conditions are those of the located photos' index, which holds all three columns.
            auto query = db.prepare("SELECT id, latitude, longitude FROM asset WHERE trashed = 0 "
                                    "AND latitude IS NOT NULL AND longitude IS NOT NULL AND id BETWEEN ? AND ?");
            if (!query.isValid()) {
                message = invalidQuery();
                return rows;
            }
            query.bind(1, first).bind(2, last);
            while (query.next()) {
                const qint64 id = query.int64(0);
                if (contains(id))
                    rows.push_back({id, query.real(1), query.real(2)});
            }
            return rows;
        });
    };
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part)
        threads.emplace_back(readPart, part);
    // The calling thread reads part 0 itself, so a small subset starts no thread at all.
    readPart(0);
    // Every thread must be joined before the results are read, and before the locals that readPart
    // captures by reference go away.
    for (std::thread& thread : threads)
        thread.join();
    size_t total = 0;
    for (const Part& part : read) {
        // One failed part fails the whole answer, since a partial list would look complete. The
        // error passed on is that of the first failed part in row order.
        if (!part.rows) {
            if (error)
                *error = part.error;
            return std::nullopt;
        }
        total += part.rows->size();
    }
    if (parts == 1)
        return std::move(read.front().rows);
    LocatedRows rows;
    rows.reserve(total);
    for (const Part& part : read)
        rows.insert(rows.end(), part.rows->begin(), part.rows->end());
    return rows;
}

// Null for a row outside the subset, for a photo that is gone and for a failed read; only the last
// sets `error`.
PHAssetPtr PHAssetSubset::assetForRow(qint64 rowId, PHError* error) const
{
    if (!contains(rowId))
        return nullptr;
    auto found = withConnection(m_core, error, [&](SqlConnection& db, QString&) {
        auto assets = m_core->loadAssets(db, &rowId, 1);
        return assets.empty() ? PHAssetPtr() : assets.front();
    });
    return found.value_or(PHAssetPtr());
}

std::optional<QStringList> PHAssetSubset::localIdentifiers(PHError* error) const
{
    if (isEmpty())
        return QStringList();
    return withConnection(m_core, error, [&](SqlConnection& db, QString& message) {
        QStringList identifiers;
        auto query = db.prepare("SELECT id, uuid FROM asset WHERE id BETWEEN ? AND ?");
        if (!query.isValid()) {
            message = invalidQuery();
            return identifiers;
        }
        identifiers.reserve(m_count);
        query.bind(1, m_base).bind(2, m_last);
        while (query.next())
            if (contains(query.int64(0)))
                identifiers.append(PHAsset::localIdentifierWithUUID(query.text(1)));
        return identifiers;
    });
}

// Tries the photos near the start first and reads the library's titles only if those neither match
// nor make up the whole result.
std::optional<int> PHAssetSubset::indexOfTitlePrefix(const PHFetchResult<PHAsset>& result, const QString& prefix,
                                                     int start, PHError* error)
{
    bool settled = false;
    if (const auto near = indexOfTitlePrefixNearby(result, prefix, start, &settled); near || settled)
        return near;
    const auto rows = rowsWithTitlePrefix(result, prefix, error);
    if (!rows)
        return std::nullopt;
    return firstIndexOfRows(result, *rows, start);
}

std::optional<int> PHAssetSubset::indexOfTitlePrefixNearby(const PHFetchResult<PHAsset>& result, const QString& prefix,
                                                           int start, bool* settled)
{
    *settled = true;
    const std::shared_ptr<FetchResultData>& data = result.data();
    // `settled` is already true here: with no photos or an empty prefix, none is the final answer
    // and the caller need not read the titles.
    if (!data || prefix.isEmpty() || data->count() == 0)
        return std::nullopt;
    const int count = data->count();
    start = std::clamp(start, 0, count - 1);
    // The photos right after the start are looked at one by one first: typing on, the next match is usually near,
    // and finding it there costs no read of every title. Photos without rows (a transient list) are all looked at so.
    constexpr int kNearbyPhotos = 256;
    const std::vector<qint64>& ids = data->ids();
    // A row id of 0 marks a photo the title query could not match back to a position, so one such
    // id is enough to have the whole result looked at here.
    const bool rowless = data->entity() != PHObjectKind::Asset || std::find(ids.begin(), ids.end(), 0) != ids.end();
    const int nearby = rowless ? count : std::min(count, kNearbyPhotos);
    for (int i = 0; i < nearby; ++i) {
        // Wraps past the end: with 10 photos and start 8 the order is 8, 9, 0, 1 and so on.
        const int index = (start + i) % count;
        if (const PHAssetPtr photo = result.objectAt(index);
            photo && photo->title() && photo->title()->startsWith(prefix, Qt::CaseInsensitive))
            return index;
    }
    *settled = nearby == count;
    return std::nullopt;
}

// Covers the whole library, not just the result, so it can give rows that firstIndexOfRows then
// leaves out. The prefix test is the one used for nearby photos, so both steps agree on letter
// case. A result without data gives none and leaves `error` alone.
std::optional<std::vector<qint64>> PHAssetSubset::rowsWithTitlePrefix(const PHFetchResult<PHAsset>& result,
                                                                      const QString& prefix, PHError* error)
{
    const std::shared_ptr<FetchResultData>& data = result.data();
    if (!data)
        return std::nullopt;
    return withConnection(data->core(), error, [&](SqlConnection& db, QString& message) {
        std::vector<qint64> found;
        auto query = db.prepare("SELECT id, title FROM asset WHERE title IS NOT NULL");
        if (!query.isValid()) {
            message = invalidQuery();
            return found;
        }
        while (query.next())
            if (const std::optional<QString> title = query.optionalText(1); title && title->startsWith(prefix, Qt::CaseInsensitive))
                found.push_back(query.int64(0));
        return found;
    });
}

std::optional<int> PHAssetSubset::firstIndexOfRows(const PHFetchResult<PHAsset>& result, const std::vector<qint64>& rows,
                                                   int start)
{
    const std::shared_ptr<FetchResultData>& data = result.data();
    if (!data || rows.empty() || data->count() == 0)
        return std::nullopt;
    start = std::clamp(start, 0, data->count() - 1);
    // Wraps the rows as fetch data so that indexesOf can give their positions in the result; a row
    // that is not in it comes back as PHNotFound.
    const FetchResultData titled(data->core(), data->query(), PHObjectKind::Asset, rows);
    std::optional<int> first;
    std::optional<int> fromStart;
    // The positions are not assumed to be sorted, so both minimums are kept. For positions 7, 2
    // and 5, start 4 gives 5, while start 8 has nothing after it and falls back to 2.
    for (int index : data->indexesOf(titled)) {
        if (index == PHNotFound)
            continue;
        if (!first || index < *first)
            first = index;
        if (index >= start && (!fromStart || index < *fromStart))
            fromStart = index;
    }
    return fromStart ? fromStart : first;
}
