/*
 * Forwards each metadata question to the held photo object at the moment of the call and keeps no
 * copy of the answers. With a null photo the texts, date and place names are none and both pixel
 * sizes are 0, so callers need no null check.
 */
#include "naming/PHAssetTokenAsset.h"

PHAssetTokenAsset::PHAssetTokenAsset(PHAssetPtr asset) : asset_(std::move(asset))
{
}

std::optional<QString> PHAssetTokenAsset::title() const
{
    return asset_ ? asset_->title() : std::nullopt;
}

std::optional<QString> PHAssetTokenAsset::originalFilename() const
{
    return asset_ ? asset_->originalFilename() : std::nullopt;
}

std::optional<QDateTime> PHAssetTokenAsset::creationDate() const
{
    return asset_ ? asset_->creationDate() : std::nullopt;
}

qint64 PHAssetTokenAsset::pixelWidth() const
{
    return asset_ ? asset_->pixelWidth() : 0;
}

qint64 PHAssetTokenAsset::pixelHeight() const
{
    return asset_ ? asset_->pixelHeight() : 0;
}

std::optional<QString> PHAssetTokenAsset::cameraMake() const
{
    return asset_ ? asset_->extendedProperties().cameraMake : std::nullopt;
}

std::optional<QString> PHAssetTokenAsset::cameraModel() const
{
    return asset_ ? asset_->extendedProperties().cameraModel : std::nullopt;
}

std::optional<QStringList> PHAssetTokenAsset::locationNames() const
{
    // Validity is checked before the names are read, so a location marked invalid gives none even
    // if it still holds names.
    if (!asset_ || !asset_->reverseLocation().isValid)
        return std::nullopt;
    return asset_->reverseLocation().placeNames;
}
