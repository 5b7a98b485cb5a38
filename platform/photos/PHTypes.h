#pragma once

// Enumerations and constants of the photo library, with the platform's numeric values: they are stored in user
// defaults and compared by number in the application.

#include <cstdint>

enum class PHAssetMediaType : int { Unknown = 0, Image = 1, Video = 2, Audio = 3 };

enum class PHAssetSourceType : int { None = 0, UserLibrary = 1, CloudShared = 2, ITunesSynced = 4 };

enum class PHAssetCollectionType : int { Album = 1, SmartAlbum = 2, Moment = 3 };

enum class PHAssetCollectionSubtype : std::int64_t {
    AlbumRegular = 2,
    AlbumMyPhotoStream = 100,
    AlbumCloudShared = 101,
    SmartAlbumGeneric = 200,
    SmartAlbumRecentlyAdded = 206,
    SmartAlbumUserLibrary = 209,
    SmartAlbumUserSmartAlbum = 1000000204,
    Any = 0x7fffffff,
};

enum class PHCollectionListType : int { MomentList = 1, Folder = 2, SmartFolder = 3 };

enum class PHCollectionListSubtype : std::int64_t { RegularFolder = 100, RootFolder = 200, Any = 0x7fffffff };

enum class PHCollectionEditOperation : int {
    DeleteContent = 1,
    RemoveContent = 2,
    AddContent = 3,
    CreateContent = 4,
    RearrangeContent = 5,
    Delete = 6,
    Rename = 7,
};

enum class PHAccessLevel : int { AddOnly = 1, ReadWrite = 2 };

enum class PHAuthorizationStatus : int { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3, Limited = 4 };

enum class PHObjectKind { Asset, AssetCollection, CollectionList, Keyword };

// The not-found answer of index look-ups.
inline constexpr int PHNotFound = -1;
