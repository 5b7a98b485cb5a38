/*
 * Puts photos into drag or clipboard data as UTF-8 local identifiers joined by newlines, and reads
 * such data back into a list. No photo object travels with the data.
 */
#include "library/AssetPasteboard.h"

#include "library/LibraryStrings.h"

#include <QMimeData>

namespace AssetPasteboard {

QStringList writableTypes()
{
    return {LibraryStrings::kAssetPasteboardType};
}

QVariant propertyList(const PHAsset& asset, const QString& type)
{
    if (type != LibraryStrings::kAssetPasteboardType)
        return {};
    return asset.localIdentifier();
}

void write(const AssetList& assets, QMimeData& mimeData)
{
    QStringList identifiers;
    for (const PHAssetPtr& asset : assets)
        identifiers.append(propertyList(*asset, LibraryStrings::kAssetPasteboardType).toString());
    mimeData.setData(LibraryStrings::kAssetPasteboardType, identifiers.join(QLatin1Char('\n')).toUtf8());
}

QStringList localIdentifiers(const QMimeData& mimeData)
{
    if (!mimeData.hasFormat(LibraryStrings::kAssetPasteboardType))
        return {};
    // Skipping empty parts turns the empty payload that write() makes from an empty list back into
    // no identifiers, not one empty string.
    return QString::fromUtf8(mimeData.data(LibraryStrings::kAssetPasteboardType)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace AssetPasteboard
