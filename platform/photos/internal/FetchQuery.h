#pragma once

#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHObject.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class PHAssetCollection;

namespace PhotosInternal {

class LibraryCore;
class SqlConnection;

enum class FetchKind {
    AssetsAll,
    AssetsWithIdentifiers,
    AssetsInCollection,
    KeyAssetsInCollection,
    AssetsForKeywords,
    AssetCollectionsWithIdentifiers,
    AssetCollectionsWithType,
    AssetCollectionsContainingAsset,
    CollectionListsWithIdentifiers,
    CollectionListsContainingCollection,
    TopLevelUserCollections,
    CollectionsInList,
    KeywordsAll,
    KeywordsWithTitles,
    KeywordsWithIdentifiers,
    KeywordsForAsset,
};

// Everything needed to run a fetch again: its kind, its arguments and its options.
struct FetchQuery {
    FetchKind kind = FetchKind::AssetsAll;
    PHFetchOptions options;
    QStringList strings;        // identifiers or titles
    qint64 rowId = 0;           // the collection, folder or asset the fetch is about
    std::vector<qint64> rowIds; // keywords of AssetsForKeywords
    int type = 0;
    qint64 subtype = 0;
    std::shared_ptr<const PHAssetCollection> collection; // AssetsInCollection, KeyAssetsInCollection

    PHObjectKind entity() const;
};

// Runs a query: the row ids it finds now, in order. On a database error gives an empty list and the message.
std::vector<qint64> runQuery(SqlConnection& db, const FetchQuery& query, QString* error = nullptr);

// Part of the whole library's answer (FetchKind::AssetsAll without options), in its order: the rows without a
// capture date, or those whose capture date is at least `from` and below `to` (an absent end is open). The parts
// of a list of dates, one after the other, make the whole answer. On a database error the message goes to `error`.
struct LibraryOrderPart {
    bool undated = false;
    std::optional<qint64> from;
    std::optional<qint64> to;
};
std::vector<qint64> runLibraryOrderPart(SqlConnection& db, const LibraryOrderPart& part, QString* error = nullptr);

// What an asset query's rows depend on besides each row's own columns and keyword links.
struct RowDependencies {
    bool keywordTitles = false; // its conditions name keywords by title
    bool collections = false;   // an album's members and order
};
// None for queries that are not over assets or whose rows depend on more than these (the clock, a limit).
std::optional<RowDependencies> rowDependencies(const FetchQuery& query);

// The AssetColumn flags (ChangeTransaction.h) of the photo values an asset query's members or order may depend on:
// a change to other values of its photos leaves its list as it was. Every flag for a query it cannot tell.
unsigned assetColumnsRead(const FetchQuery& query);

// Runs an asset query over the given rows only: those of them it finds now, in its order. On a database error the
// message goes to `error`.
std::vector<qint64> runQueryAmong(SqlConnection& db, const FetchQuery& query, const std::vector<qint64>& rows,
                                  QString* error = nullptr);

// A set of row ids, one bit per row from 0 up to a size; rows beyond it are never in it.
class RowBits {
public:
    RowBits() = default;
    explicit RowBits(size_t size, bool set = false);
    size_t size() const { return m_size; }
    void set(qint64 row)
    {
        if (row >= 0 && quint64(row) < m_size)
            m_words[size_t(row) / 64] |= quint64(1) << (size_t(row) % 64);
    }
    bool test(qint64 row) const
    {
        return row >= 0 && quint64(row) < m_size && (m_words[size_t(row) / 64] >> (size_t(row) % 64) & 1);
    }
    void invert();
    void intersect(const RowBits& other);
    void unite(const RowBits& other);

private:
    size_t m_size = 0;
    std::vector<quint64> m_words;
};

// When an asset query finds the library's date-ordered photos (LibraryOrder) under conditions, those conditions
// (none: the whole list); nullopt when it finds something else or in another order.
std::optional<std::vector<PHPredicate>> libraryOrderConditions(const FetchQuery& query);

// The rows below `size` that meet every condition, read from the indexes (a keyword's photos from the keyword
// index), one set per condition; nullopt and the message on a database error. Rows outside the library order (in
// the trash, of other sources) may be in it: the order's own list leaves them out.
std::optional<RowBits> rowsMatching(SqlConnection& db, const std::vector<PHPredicate>& conditions, size_t size,
                                    QString* error = nullptr);

// The SQL text of a query (tests check that no caller value ever appears in it).
std::string querySql(const FetchQuery& query);

// One keyword of one photo, from the batch read.
struct AssetKeywordTitle {
    qint64 assetId = 0;
    std::optional<QString> title;
    qint64 keywordId = 0;
};

// The keywords of many photos in one read: every photo's keywords in the order a KeywordsForAsset fetch with the
// same options gives them (rows of different photos interleave). The ids go in as one bound value. On a database
// error gives an empty list and the message.
std::vector<AssetKeywordTitle> runKeywordTitlesQuery(SqlConnection& db, const std::vector<qint64>& assetIds,
                                                     const PHFetchOptions& options, QString* error = nullptr);

// For every keyword title among the given photos' keywords (untitled ones skipped, the options' keyword condition
// applied), how many of the photos carry it: a photo counts once per title, however many of its keywords share the
// title, and once however often its id is given. One grouped read; the ids go in as one bound value. On a database
// error gives an empty list and the message.
std::vector<std::pair<QString, qint64>> runKeywordTitleCountsQuery(SqlConnection& db, const std::vector<qint64>& assetIds,
                                                                  const PHFetchOptions& options, QString* error = nullptr);

} // namespace PhotosInternal
