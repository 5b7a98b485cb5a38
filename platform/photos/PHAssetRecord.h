#pragma once

#include "platform/photos/PHAssetProperties.h"
#include "platform/photos/PHLocation.h"
#include "platform/photos/PHTypes.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Everything the library stores about one photo or video: the row an asset object is a snapshot of. The library
// tool and test fixtures fill one to add a photo (`PHLibraryBuilder::addAsset`); an asset object can also be made
// from one directly, detached from any library.
struct PHAssetRecord {
    QString uuid; // empty: the library assigns one

    std::optional<QString> title;
    std::optional<QString> assetDescription; // the caption
    std::optional<QString> originalFilename; // the file name as imported, with extension
    QString originalPath;                    // absolute path of the original file
    std::optional<qint64> fileSize;          // bytes
    QString uniformTypeIdentifier;           // e.g. "public.jpeg"

    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> modificationDate;
    QDateTime addedDate; // when the library received it; invalid: now

    PHAssetMediaType mediaType = PHAssetMediaType::Image;
    PHAssetSourceType sourceType = PHAssetSourceType::UserLibrary;
    bool favorite = false;
    int adjustmentsState = 0; // non-zero: the photo was edited
    int pixelWidth = 0;  // as the photo is displayed: the original's orientation applied
    int pixelHeight = 0;
    int orientation = 1; // the original's EXIF orientation, 1 (as stored) to 8
    double duration = 0; // seconds, videos only
    bool locallyAvailable = true;

    std::optional<PHLocation> location;
    std::optional<QString> timeZoneIdentifier; // of the original's clock: an IANA name, "Etc/GMT-2" or "GMT+05:45"
    PHAssetExtendedProperties extended;
    PHReverseLocation reverseLocation;

    bool trashed = false;
    std::optional<QDateTime> trashedDate;
};
