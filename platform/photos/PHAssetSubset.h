#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHError.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/core/LargeArrayAllocator.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace PhotosInternal {
class LibraryCore;
class RowSet;
}

// Photos of one fetch result picked by position, asked about as a whole. Each question is one query over the
// library's indexes that stops as soon as the answer is known; no photo object is made (except by
// locatedAssets, for the few it returns). Made on the main thread, asked on any thread: it keeps the picked
// rows as a compact set of row ids (shared by its copies), not the fetch result. A change request can change all
// of them at once (PHAssetChangeRequest::changeRequest).
class PHAssetSubset {
public:
    PHAssetSubset() = default;
    // `ranges`: sorted [begin, end) positions in `result`; positions out of its range are left out.
    PHAssetSubset(const PHFetchResult<PHAsset>& result, const std::vector<std::pair<int, int>>& ranges);
    // Internal: the given rows of the library.
    PHAssetSubset(std::shared_ptr<PhotosInternal::LibraryCore> core, std::shared_ptr<const PhotosInternal::RowSet> rows);

    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    bool contains(qint64 rowId) const;
    // Internal: the library and the rows.
    const std::shared_ptr<PhotosInternal::LibraryCore>& core() const { return m_core; }
    const std::shared_ptr<const PhotosInternal::RowSet>& rows() const { return m_rows; }

    // Every answer is none when the library could not be read; `error` then says why.
    // Whether some photo's favourite flag is `favorite`.
    std::optional<bool> containsFavorite(bool favorite, PHError* error = nullptr) const;
    // Whether some photo is not of the user's own library (e.g. only in a shared album).
    std::optional<bool> containsForeign(PHError* error = nullptr) const;
    // Whether some photo has a location.
    std::optional<bool> containsLocated(PHError* error = nullptr) const;

    // The title every photo shows (its title, else its file name; none: neither), or `mixed`.
    struct CommonTitle {
        bool mixed = false;
        std::optional<QString> value;
        friend bool operator==(const CommonTitle&, const CommonTitle&) = default;
    };
    std::optional<CommonTitle> commonTitle(PHError* error = nullptr) const;

    // Each keyword title some photo carries (untitled keywords skipped), and whether every photo carries it.
    struct KeywordUse {
        QString title;
        bool carriedByAll = false;
        friend bool operator==(const KeywordUse&, const KeywordUse&) = default;
    };
    std::optional<std::vector<KeywordUse>> keywordUses(PHError* error = nullptr) const;

    // Whether every photo carries a keyword titled exactly `title` (of several keywords with that title, any).
    std::optional<bool> allCarryKeywordTitled(const QString& title, PHError* error = nullptr) const;
    // The photos by the last of `titles` each carries (any keyword with that title): element 0 holds those that carry
    // none, element i those whose last is titles[i - 1]. Star ratings are keywords in ascending order.
    std::optional<std::vector<PHAssetSubset>> byLastKeywordTitle(const QStringList& titles, PHError* error = nullptr) const;
    // Whether every photo that carries the keyword (photos in the trash aside) is one of these.
    std::optional<bool> holdsEveryCarrierOf(const PHObject& keyword, PHError* error = nullptr) const;

    // The photos created first and last (null when no photo has a creation date), made for the caller.
    struct DatedEnds {
        PHAssetPtr earliest;
        PHAssetPtr latest;
    };
    std::optional<DatedEnds> creationDateEnds(PHError* error = nullptr) const;

    // Up to `limit` photos with a location, in library row order, made for the caller and not kept.
    std::vector<PHAssetPtr> locatedAssets(int limit, PHError* error = nullptr) const;
    // Where every located photo is, in library row order: one read of a narrow index, no photo object made.
    struct LocatedRow {
        qint64 rowId = 0;
        double latitude = 0;
        double longitude = 0;
    };
    using LocatedRows = std::vector<LocatedRow, LargeArrayAllocator<LocatedRow>>;
    std::optional<LocatedRows> locatedRows(PHError* error = nullptr) const;
    // The photo of a row (one of this subset's), made for the caller; null when it is gone.
    PHAssetPtr assetForRow(qint64 rowId, PHError* error = nullptr) const;
    // The photos' local identifiers, in library row order.
    std::optional<QStringList> localIdentifiers(PHError* error = nullptr) const;

    // The position in `result` of the first photo from `start` on, then from the top, whose title starts with
    // `prefix`, letter case aside; none when no title does (or the library could not be read). The photos just after
    // `start` are looked at one by one; past them, one read of the library's titles, matched to the result by row,
    // makes no photo object.
    static std::optional<int> indexOfTitlePrefix(const PHFetchResult<PHAsset>& result, const QString& prefix,
                                                 int start, PHError* error = nullptr);
    // The same in two steps, for a caller that reads the titles off the main thread. The first looks at the photos
    // near `start` only: a position, or none with `settled` telling whether that was every photo of the result.
    static std::optional<int> indexOfTitlePrefixNearby(const PHFetchResult<PHAsset>& result, const QString& prefix,
                                                       int start, bool* settled);
    // Then, on any thread, the library rows whose titles start with `prefix`, letter case aside (none when the
    // library could not be read); and, on the result's thread, the first of their positions from `start` on, then
    // from the top.
    static std::optional<std::vector<qint64>> rowsWithTitlePrefix(const PHFetchResult<PHAsset>& result,
                                                                  const QString& prefix, PHError* error = nullptr);
    static std::optional<int> firstIndexOfRows(const PHFetchResult<PHAsset>& result, const std::vector<qint64>& rows,
                                               int start);

private:
    std::shared_ptr<PhotosInternal::LibraryCore> m_core;
    std::shared_ptr<const PhotosInternal::RowSet> m_rows;
    qint64 m_base = 0;  // the lowest row
    qint64 m_last = -1; // the highest row
    int m_count = 0;
};
