/*
 * Every class here adds just a constructor and a static kind accessor to
 * AbstractAssetKeyPathToken; AssetTokenFactory registers the kinds through tokenType(), and
 * makeAssetToken needs exactly this constructor shape, a name followed by an option.
 */
#pragma once

#include "naming/AbstractAssetToken.h"

// Kinds that show a text of the photo or of the pass: title, title or file name, custom text, camera, place names.

class AssetTitleToken final : public AbstractAssetKeyPathToken {
public:
    AssetTitleToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

// Its catalogue key path falls back from a missing or empty title to the file name without
// extension.
class AssetTitleFilenameToken final : public AbstractAssetKeyPathToken {
public:
    AssetTitleFilenameToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

// The catalogue path "customString" does not start at "asset", so the text comes from the context,
// not from the photo.
class AssetCustomStringToken final : public AbstractAssetKeyPathToken {
public:
    AssetCustomStringToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetCameraMakeToken final : public AbstractAssetKeyPathToken {
public:
    AssetCameraMakeToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetCameraModelToken final : public AbstractAssetKeyPathToken {
public:
    AssetCameraModelToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetLocationToken final : public AbstractAssetKeyPathToken {
public:
    AssetLocationToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};
