#pragma once

#include "platform/photos/PHError.h"
#include "platform/photos/PHObject.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class PHAsset;
class PHFetchOptions;
template <class T> class PHFetchResult;

// A keyword: a title (several keywords may share one) and an optional one-character shortcut.
class PHKeyword final : public PHObject {
public:
    PHKeyword(QString localIdentifier, qint64 rowId, std::weak_ptr<PhotosInternal::LibraryCore> library,
              std::optional<QString> title, std::optional<QString> shortcut);

    PHObjectKind objectKind() const override { return PHObjectKind::Keyword; }
    std::optional<QString> title() const { return m_title; }
    std::optional<QString> shortcut() const { return m_shortcut; }

    // Every keyword, in creation order.
    static PHFetchResult<PHKeyword> fetchKeywords(const PHFetchOptions& options);
    // Keywords whose title equals one of `titles` exactly (case, accents and spaces count), in creation order.
    static PHFetchResult<PHKeyword> fetchKeywords(const QStringList& titles, const PHFetchOptions& options);
    static PHFetchResult<PHKeyword> fetchKeywordsWithLocalIdentifiers(const QStringList& localIdentifiers,
                                                                      const PHFetchOptions& options);
    // The keywords of one photo, in creation order.
    static PHFetchResult<PHKeyword> fetchKeywordsForAsset(const PHAsset& asset, const PHFetchOptions& options);
    // The keywords of each photo, one result per photo in the order given, each as fetchKeywordsForAsset gives it
    // with the same options: one read for all of them (a view that starts watching a screenful of photos at once).
    // A read that fails gives every photo a failed result.
    static std::vector<PHFetchResult<PHKeyword>> fetchKeywordsForAssets(const std::vector<std::shared_ptr<const PHAsset>>& assets,
                                                                         const PHFetchOptions& options);
    // The keyword titles of the photos at `indexes` of `assets`, one list per index in the order given, each in the
    // order fetchKeywordsForAsset gives with the same options (untitled keywords skipped). One read for all of
    // them; no photo object is made. Indexes out of range give empty lists; a read that fails gives empty lists
    // and says why in `error` (left alone on success).
    static std::vector<QStringList> fetchKeywordTitlesForAssets(const PHFetchResult<PHAsset>& assets,
                                                                const std::vector<int>& indexes,
                                                                const PHFetchOptions& options,
                                                                PHError* error = nullptr);

    // For every keyword title the photos at `indexes` of `assets` carry, how many of those photos carry it: a photo
    // counts once per title however many of its keywords share it, and once however often its index is given.
    // Untitled keywords are skipped; the options' keyword condition applies. One grouped read in the library, no
    // photo object made, safe off the main thread. Indexes out of range are passed over; a read that fails gives no
    // counts and says why in `error` (left alone on success).
    static QHash<QString, qsizetype> fetchKeywordTitleCounts(const PHFetchResult<PHAsset>& assets,
                                                             const std::vector<int>& indexes,
                                                             const PHFetchOptions& options, PHError* error = nullptr);
    // The same for photos already made (their own rows; photos of another library than the one read are passed over).
    static QHash<QString, qsizetype> fetchKeywordTitleCounts(const std::vector<std::shared_ptr<const PHAsset>>& assets,
                                                             const PHFetchOptions& options, PHError* error = nullptr);

private:
    std::optional<QString> m_title;
    std::optional<QString> m_shortcut;
};

using PHKeywordPtr = std::shared_ptr<const PHKeyword>;
