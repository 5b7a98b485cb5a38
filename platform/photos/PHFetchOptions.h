#pragma once

#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPredicate.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// One sort key of a fetch. Keys come from an allow-list per kind of object; a key outside it is ignored.
// Assets: "creationDate", "modificationDate", "addedDate", "title", "originalFilename", "favorite" (or
// "isFavorite"), "mediaType", "pixelWidth", "pixelHeight", "duration". Collections: "title" (or "localizedTitle"),
// "creationDate". Keywords: "title".
struct PHSortDescriptor {
    QString key;
    bool ascending = true;
    friend bool operator==(const PHSortDescriptor&, const PHSortDescriptor&) = default;
};

// The options of a fetch (a copyable value). Options bound to no library fetch from the library opened last
// (PHPhotoLibrary::defaultLibrary()), never from some other library.
class PHFetchOptions {
public:
    PHFetchOptions() = default;
    explicit PHFetchOptions(PHPhotoLibraryPtr library) : m_library(std::move(library)) { }

    PHPhotoLibraryPtr photoLibrary() const { return m_library; }
    void setPhotoLibrary(PHPhotoLibraryPtr library) { m_library = std::move(library); }

    // The public predicate: only "localIdentifier IN %@" (PHPredicate::localIdentifierIn).
    const PHPredicate& predicate() const { return m_predicate; }
    void setPredicate(const PHPredicate& predicate) { m_predicate = predicate; }

    // The filter predicate over the library's private keys (see PHPredicate).
    const PHPredicate& internalPredicate() const { return m_internalPredicate; }
    void setInternalPredicate(const PHPredicate& predicate) { m_internalPredicate = predicate; }

    const QVector<PHSortDescriptor>& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(const QVector<PHSortDescriptor>& descriptors) { m_sortDescriptors = descriptors; }

    // Collection fetches include user smart albums only when this is set.
    bool includeUserSmartAlbums() const { return m_includeUserSmartAlbums; }
    void setIncludeUserSmartAlbums(bool include) { m_includeUserSmartAlbums = include; }

    // Property-set names are a performance hint; every property is always loaded.
    const QStringList& fetchPropertySets() const { return m_propertySets; }
    void addFetchPropertySets(const QStringList& names);

    // Set by PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection: the fetch keeps the collection's own order
    // even when sort descriptors are present.
    bool usesCollectionOwnOrder() const { return m_ownOrder; }
    void setUsesCollectionOwnOrder(bool ownOrder) { m_ownOrder = ownOrder; }

    // The library these options read: the bound one, else the default library.
    PHPhotoLibraryPtr effectiveLibrary() const;

private:
    PHPhotoLibraryPtr m_library;
    PHPredicate m_predicate;
    PHPredicate m_internalPredicate;
    QVector<PHSortDescriptor> m_sortDescriptors;
    QStringList m_propertySets;
    bool m_includeUserSmartAlbums = false;
    bool m_ownOrder = false;
};

// Names of the property sets, as the fetch options accept them.
namespace PHPropertySet {
inline const QString Description = QStringLiteral("PHAssetDescriptionProperties");
inline const QString GridMetadata = QStringLiteral("PHAssetGridMetadataProperties");
inline const QString OriginalMetadata = QStringLiteral("PHAssetOriginalMetadataProperties");
inline const QString PhotosOneUp = QStringLiteral("PHAssetPhotosOneUpProperties");
inline const QString PhotosInfoPanelExtended = QStringLiteral("PHAssetPhotosInfoPanelExtendedProperties");
} // namespace PHPropertySet
