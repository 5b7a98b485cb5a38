#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the metadata tokens read of one photo. The tokens reach the photo object only through this, so they work on
// any photo source: the library's photo objects through an adapter, or plain records.
class TokenAsset {
public:
    virtual ~TokenAsset() = default;

    // The title as the library keeps it.
    virtual std::optional<QString> title() const = 0;
    // The name of the file the photo was imported from, with its extension.
    virtual std::optional<QString> originalFilename() const = 0;
    virtual std::optional<QDateTime> creationDate() const = 0;
    virtual qint64 pixelWidth() const = 0;
    virtual qint64 pixelHeight() const = 0;
    // From the photo's extended information properties; none when the photo has no camera data.
    virtual std::optional<QString> cameraMake() const = 0;
    virtual std::optional<QString> cameraModel() const = 0;
    // The place names of the photo's reverse-geocoded location, in order; none without valid location data.
    virtual std::optional<QStringList> locationNames() const = 0;
};

using TokenAssetPtr = std::shared_ptr<const TokenAsset>;
