/*
 * Derives the photo values that key paths need but the photo does not hold directly, such as a
 * pixel count or a file name without extension. A photo without an original file name gives none,
 * which stays distinct from the empty extension of a name without one.
 */
#include "naming/AssetTokenProperties.h"

namespace AssetTokenProperties {
namespace {

// Index of the "." that starts the extension of the last path component, or -1.
qsizetype extensionDot(const QString& path)
{
    const qsizetype componentStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // This covers a missing dot, a leading dot as in ".hidden", and a dot in a folder name: in
    // "a.b/c" the component starts at 4 and the dot is at 1.
    if (dot <= componentStart)
        return -1;
    return dot;
}

}  // namespace

qint64 qv_pixelCount(const TokenAsset& asset)
{
    return asset.pixelWidth() * asset.pixelHeight();
}

std::optional<QString> qv_originalFilename(const TokenAsset& asset)
{
    return asset.originalFilename();
}

std::optional<QString> qv_filename(const TokenAsset& asset)
{
    auto name = qv_originalFilename(asset);
    if (!name)
        return std::nullopt;
    return deletingPathExtension(*name);
}

std::optional<QString> qv_fileExtension(const TokenAsset& asset)
{
    auto name = qv_originalFilename(asset);
    if (!name)
        return std::nullopt;
    return pathExtension(*name);
}

std::optional<QString> qv_titleOrFilenameNoExtension(const TokenAsset& asset)
{
    auto title = asset.title();
    // A title made only of spaces is not empty and is kept.
    if (title && !title->isEmpty())
        return title;
    return qv_filename(asset);
}

QString pathExtension(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString deletingPathExtension(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

}  // namespace AssetTokenProperties
