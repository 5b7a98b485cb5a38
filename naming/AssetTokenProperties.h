#pragma once

#include "naming/TokenAsset.h"

// The photo properties the tokens add for their key paths, named as the key paths name them.
namespace AssetTokenProperties {

// pixelWidth × pixelHeight.
qint64 qv_pixelCount(const TokenAsset& asset);
std::optional<QString> qv_originalFilename(const TokenAsset& asset);
// qv_originalFilename without its path extension.
std::optional<QString> qv_filename(const TokenAsset& asset);
// The path extension of qv_originalFilename ("" when it has none).
std::optional<QString> qv_fileExtension(const TokenAsset& asset);
// The title when it is a non-empty text, else qv_filename.
std::optional<QString> qv_titleOrFilenameNoExtension(const TokenAsset& asset);

// The extension is what follows the last "." of the last path component; a leading "." starts no extension.
QString pathExtension(const QString& path);
QString deletingPathExtension(const QString& path);

}  // namespace AssetTokenProperties
