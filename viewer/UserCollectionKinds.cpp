/*
 * Sorts a collection by asking first whether it is an album, then whether it is a folder, and
 * answers false when it is neither.
 */
#include "viewer/UserCollectionKinds.h"

#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"

bool isSidebarCollection(const PHCollection& collection)
{
    if (const auto album = collection.asAssetCollection()) {
        const auto type = album->assetCollectionType();
        if (type != PHAssetCollectionType::Album && type != PHAssetCollectionType::SmartAlbum)
            return false;
        // Both type and subtype must match: a smart album passes the check above, yet is refused
        // here unless its subtype is one of those listed.
        switch (album->assetCollectionSubtype()) {
        case PHAssetCollectionSubtype::AlbumRegular:
        case PHAssetCollectionSubtype::AlbumMyPhotoStream:
        case PHAssetCollectionSubtype::AlbumCloudShared:
        case PHAssetCollectionSubtype::SmartAlbumUserSmartAlbum:
            return true;
        default:
            return false;
        }
    }
    if (const auto folder = collection.asCollectionList())
        return folder->collectionListType() == PHCollectionListType::Folder;
    return false;
}
