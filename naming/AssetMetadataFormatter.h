#pragma once

#include "naming/TokenFormatter.h"

#include <functional>

// A formatter backed by one function; it always gives a text.
class AssetMetadataFormatter final : public TokenFormatter {
public:
    using MetadataClosure = std::function<QString(const TokenValue& value)>;

    explicit AssetMetadataFormatter(MetadataClosure metadataClosure);
    AssetMetadataFormatter() = delete;

    std::optional<QString> stringForObjectValue(const TokenValue& value) const override;
    const MetadataClosure& metadataClosure() const { return metadataClosure_; }

private:
    MetadataClosure metadataClosure_;
};
