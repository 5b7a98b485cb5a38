#pragma once

#include "naming/TokenAsset.h"

#include "platform/photos/PHAsset.h"

// The token metadata of a library photo, read from the photo object.
class PHAssetTokenAsset final : public TokenAsset {
public:
    explicit PHAssetTokenAsset(PHAssetPtr asset);
    static TokenAssetPtr make(PHAssetPtr asset) { return std::make_shared<const PHAssetTokenAsset>(std::move(asset)); }

    const PHAssetPtr& asset() const { return asset_; }

    std::optional<QString> title() const override;
    // The photo object answers the original file name itself, so that answer is final.
    std::optional<QString> originalFilename() const override;
    std::optional<QDateTime> creationDate() const override;
    qint64 pixelWidth() const override;
    qint64 pixelHeight() const override;
    std::optional<QString> cameraMake() const override;
    std::optional<QString> cameraModel() const override;
    // The place names of a reverse-geocoded location that is valid; none otherwise.
    std::optional<QStringList> locationNames() const override;

private:
    PHAssetPtr asset_;
};
