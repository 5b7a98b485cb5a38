#pragma once

// The pasteboard form of photos: type "Morvane.Asset", whose value is a photo's local identifier. Several photos
// in one drag carry their identifiers one per line under the same type.

#include "library/LibraryTypes.h"

#include <QStringList>
#include <QVariant>

class QMimeData;

namespace AssetPasteboard {

QStringList writableTypes();
// The photo's value for a pasteboard type: its local identifier for "Morvane.Asset", nothing for any other.
QVariant propertyList(const PHAsset& asset, const QString& type);
void write(const AssetList& assets, QMimeData& mimeData);
// The identifiers carried by the data, in order; empty without the type.
QStringList localIdentifiers(const QMimeData& mimeData);

} // namespace AssetPasteboard
