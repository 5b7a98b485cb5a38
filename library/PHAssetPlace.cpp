// PHAssetExtension: caption, location flags and the reverse-geocoded place.

#include "library/PHAssetAttachments.h"
#include "library/PHAssetExtension.h"

namespace PHAssetExtension {

std::optional<QString> assetCaption(const PHAsset& asset)
{
    return asset.assetDescription();
}

bool hasLocation(const PHAsset& asset)
{
    return asset.location().has_value();
}

bool reverseLocationIsCurrent(const PHAsset& asset)
{
    if (!hasLocation(asset))
        return true;
    return asset.reverseLocation().isValid;
}

std::optional<QString> locationCity(const PHAsset& asset)
{
    // The outcome is kept also when there is no address, so the place data is looked at once per object.
    const std::any value = asset.attachedValue(PHAssetAttachments::postalAddress, [&asset] {
        const PHReverseLocation& place = asset.reverseLocation();
        return std::make_any<std::optional<PHPostalAddress>>(place.isValid ? place.postalAddress : std::nullopt);
    });
    const auto& address = std::any_cast<const std::optional<PHPostalAddress>&>(value);
    if (!address)
        return std::nullopt;
    return address->city;
}

std::optional<QStringList> locationNames(const PHAsset& asset)
{
    const PHReverseLocation& place = asset.reverseLocation();
    if (!place.isValid)
        return std::nullopt;
    return place.placeNames;
}

std::optional<QString> locationNamesString(const PHAsset& asset)
{
    const std::optional<QStringList> names = locationNames(asset);
    if (!names)
        return std::nullopt;
    return names->join(QStringLiteral(", "));
}

} // namespace PHAssetExtension
