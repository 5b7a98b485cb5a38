/*
 * Formats by calling the stored function, which must not be empty, since calling an empty
 * std::function throws.
 */
#include "naming/AssetMetadataFormatter.h"

AssetMetadataFormatter::AssetMetadataFormatter(MetadataClosure metadataClosure)
    : metadataClosure_(std::move(metadataClosure))
{
}

std::optional<QString> AssetMetadataFormatter::stringForObjectValue(const TokenValue& value) const
{
    return metadataClosure_(value);
}
