#pragma once

#include "naming/AbstractAssetToken.h"

// Kinds that show the photo's original file name or its extension.

class AssertFilenameToken final : public AbstractAssetKeyPathToken {
public:
    AssertFilenameToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetFileExtensionToken final : public AbstractAssetKeyPathToken {
public:
    AssetFileExtensionToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};
