#pragma once

#include "platform/photos/PHAssetRecord.h"
#include "platform/photos/PHObject.h"

#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class PHAsset;
class PHAssetCollection;
class PHFetchOptions;
class PHKeyword;
template <class T> class PHFetchResult;

using PHAssetPtr = std::shared_ptr<const PHAsset>;

// A photo or video of the library: an immutable snapshot of its row (see PHObject). Every accessor is a plain
// value; "absent" is std::nullopt, distinct from empty.
class PHAsset final : public PHObject {
public:
    // A detached snapshot of a record: not in any library (for tests and previews). Its local identifier is made
    // from the record's uuid (one is generated when empty).
    explicit PHAsset(PHAssetRecord record);
    PHAsset(PHAssetRecord record, qint64 rowId, std::weak_ptr<PhotosInternal::LibraryCore> library);
    static PHAssetPtr make(PHAssetRecord record) { return std::make_shared<const PHAsset>(std::move(record)); }

    PHObjectKind objectKind() const override { return PHObjectKind::Asset; }

    // "<UUID>/L0/001"
    static QString localIdentifierWithUUID(const QString& uuid);
    static QString uuidFromLocalIdentifier(const QString& localIdentifier);
    const QString& uuid() const { return m_record.uuid; }

    // Dates (UTC instants).
    std::optional<QDateTime> creationDate() const { return m_record.creationDate; }
    std::optional<QDateTime> modificationDate() const { return m_record.modificationDate; }
    QDateTime addedDate() const { return m_record.addedDate; }

    // Kind and state.
    PHAssetMediaType mediaType() const { return m_record.mediaType; }
    PHAssetSourceType sourceType() const { return m_record.sourceType; }
    bool isFavorite() const { return m_record.favorite; }
    int adjustmentsState() const { return m_record.adjustmentsState; }
    bool hasAdjustments() const { return m_record.adjustmentsState != 0; }
    bool isTrashed() const { return m_record.trashed; }
    std::optional<QDateTime> trashedDate() const { return m_record.trashedDate; }
    bool canPerformEditOperation(PHCollectionEditOperation operation) const;

    // Size as displayed, the original's orientation applied; the orientation is the original's EXIF value (1–8).
    int pixelWidth() const { return m_record.pixelWidth; }
    int pixelHeight() const { return m_record.pixelHeight; }
    int orientation() const { return m_record.orientation; }
    double duration() const { return m_record.duration; }

    // Texts.
    std::optional<QString> title() const { return m_record.title; }
    std::optional<QString> assetDescription() const { return m_record.assetDescription; } // the caption
    std::optional<QString> originalFilename() const { return m_record.originalFilename; }

    // The original file. The library never modifies or deletes it.
    QString originalPath() const { return m_record.originalPath; }
    std::optional<qint64> fileSize() const { return m_record.fileSize; }
    QString uniformTypeIdentifier() const { return m_record.uniformTypeIdentifier; }
    // False when the original is marked as not stored on this computer.
    bool isLocallyAvailable() const { return m_record.locallyAvailable; }

    // Location and place.
    std::optional<PHLocation> location() const { return m_record.location; }
    const PHReverseLocation& reverseLocation() const { return m_record.reverseLocation; }

    // Original metadata: the time zone of the camera's clock (absent when the original does not say) and the
    // camera and exposure data.
    std::optional<QString> timeZoneIdentifier() const { return m_record.timeZoneIdentifier; }
    std::optional<QTimeZone> timeZone() const;
    const PHAssetExtendedProperties& extendedProperties() const { return m_record.extended; }

    // The whole row.
    const PHAssetRecord& record() const { return m_record; }

    // Key-value reading for generic views: "localIdentifier", "creationDate", "modificationDate", "title",
    // "originalFilename", "location", "isFavorite", "mediaType", "sourceType", "pixelWidth", "pixelHeight",
    // "duration", "hasAdjustments", "assetDescription". Unknown keys and absent values give an invalid QVariant.
    QVariant value(const QString& key) const;

    // Property-set loading is a hint only: every property is always loaded.
    void fetchPropertySetsIfNeeded() const { }

    // Fetches. Trashed photos are in none of them. Without sort descriptors photos come in library order (creation
    // date, then the order they were added).
    // The whole library: the user's own photos (not those only in shared albums).
    static PHFetchResult<PHAsset> fetchAssets(const PHFetchOptions& options);
    // The photos with these identifiers that exist, in library order (not in the order of the list).
    static PHFetchResult<PHAsset> fetchAssets(const QStringList& localIdentifiers, const PHFetchOptions& options);
    // The photos of a collection: in its own order with options from PHQuery or without sort descriptors; else
    // sorted by the options' descriptors.
    static PHFetchResult<PHAsset> fetchAssets(const PHAssetCollection& collection, const PHFetchOptions& options);
    // Photos carrying any of the keywords.
    static PHFetchResult<PHAsset> fetchAssetsForKeywords(const std::vector<std::shared_ptr<const PHKeyword>>& keywords,
                                                         const PHFetchOptions& options);
    // The collection's key photo: its first photo in the options' order (else its own order); empty without photos.
    static PHFetchResult<PHAsset> fetchKeyAssets(const PHAssetCollection& collection, const PHFetchOptions& options);

private:
    PHAssetRecord m_record;
};
