/*
 * Gives each pixel kind a final class on the shared key path base; they differ in the kind that
 * tokenType() returns.
 */
#pragma once

#include "naming/AbstractAssetToken.h"

// Kinds that show the photo's pixel size.

class AssetPixelWidthToken final : public AbstractAssetKeyPathToken {
public:
    AssetPixelWidthToken(const QString& name, const std::optional<QString>& option);
    // Static, so the constructor can pass the kind to the base before the object exists.
    static const AssetTokenKind& tokenType();
};

class AssetPixelHeightToken final : public AbstractAssetKeyPathToken {
public:
    AssetPixelHeightToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetPixelCountToken final : public AbstractAssetKeyPathToken {
public:
    AssetPixelCountToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};
