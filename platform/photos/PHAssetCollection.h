#pragma once

#include "platform/photos/PHCollection.h"
#include "platform/photos/PHPredicate.h"

#include <QMetaType>
#include <QVector>

class PHAsset;
namespace PhotosInternal {
struct FetchQuery;
}

// Album sort keys as stored in customSortKey. 0 keeps the album's manual order; the others order the album's photos
// by a property, in the direction customSortAscending gives.
namespace PHAlbumSortKey {
inline constexpr quint32 Manual = 0;
inline constexpr quint32 CreationDate = 1;
inline constexpr quint32 Title = 2;
inline constexpr quint32 AddedDate = 3;
inline constexpr quint32 ModificationDate = 4;
inline constexpr quint32 ReversibleManual = 5; // the manual order, reversed when not ascending
} // namespace PHAlbumSortKey

// An album, a shared album, a smart album, or a transient collection over a fetch.
class PHAssetCollection final : public PHCollection {
public:
    struct Properties {
        PHAssetCollectionType type = PHAssetCollectionType::Album;
        PHAssetCollectionSubtype subtype = PHAssetCollectionSubtype::AlbumRegular;
        quint32 customSortKey = 0;
        bool customSortAscending = true;
        bool owned = true;          // shared albums: this user owns it
        bool canContribute = true;  // shared albums: this user may add photos
        PHPredicate smartRule;      // user smart albums: the rule
    };

    PHAssetCollection(QString localIdentifier, qint64 rowId, std::weak_ptr<PhotosInternal::LibraryCore> library,
                      std::optional<QString> title, QDateTime creationDate, Properties properties,
                      std::shared_ptr<const PhotosInternal::FetchQuery> transientQuery = nullptr);

    PHObjectKind objectKind() const override { return PHObjectKind::AssetCollection; }

    PHAssetCollectionType assetCollectionType() const { return m_properties.type; }
    PHAssetCollectionSubtype assetCollectionSubtype() const { return m_properties.subtype; }
    quint32 customSortKey() const { return m_properties.customSortKey; }
    bool customSortAscending() const { return m_properties.customSortAscending; }
    bool isOwnedCloudSharedAlbum() const;
    bool canContributeToCloudSharedAlbum() const;
    const PHPredicate& smartRule() const { return m_properties.smartRule; }
    bool isTransient() const { return m_transientQuery != nullptr; }
    const Properties& properties() const { return m_properties; }

    bool canPerformEditOperation(PHCollectionEditOperation operation) const override;
    bool canContainAssets() const override { return true; }
    bool canContainCollections() const override { return false; }

    static PHFetchResult<PHAssetCollection> fetchAssetCollections(const QStringList& localIdentifiers,
                                                                  const PHFetchOptions& options);
    // Subtype Any matches every subtype (user smart albums only with includeUserSmartAlbums).
    static PHFetchResult<PHAssetCollection> fetchAssetCollections(PHAssetCollectionType type,
                                                                  PHAssetCollectionSubtype subtype,
                                                                  const PHFetchOptions& options);
    static PHFetchResult<PHAssetCollection> fetchAssetCollectionsContainingAsset(const PHAsset& asset,
                                                                                 PHAssetCollectionType type,
                                                                                 const PHFetchOptions& options);
    // A collection that lives in memory only and shows what `fetchResult`'s query finds now: its photos are
    // fetched again each time, so later changes show. Type smart album, subtype generic (2/200).
    static std::shared_ptr<const PHAssetCollection> transientAssetCollection(const PHFetchResult<PHAsset>& fetchResult,
                                                                             const QString& title);

    // Internal.
    const std::shared_ptr<const PhotosInternal::FetchQuery>& transientQuery() const { return m_transientQuery; }

private:
    Properties m_properties;
    std::shared_ptr<const PhotosInternal::FetchQuery> m_transientQuery;
};

using PHAssetCollectionPtr = std::shared_ptr<const PHAssetCollection>;
// Menu items carry albums as their represented object.
Q_DECLARE_METATYPE(PHAssetCollectionPtr)

// Options that make PHAsset::fetchAssets(collection, options) keep the collection's own order.
namespace PHQuery {
PHFetchOptions fetchOptionsForFetchingAssetsFromAssetCollection(const PHAssetCollection& collection,
                                                                const PHFetchOptions& options);
}
