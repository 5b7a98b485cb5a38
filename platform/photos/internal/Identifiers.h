#pragma once

#include <QString>
#include <QUuid>

namespace PhotosInternal {

// Local identifiers are "<UUID>/L0/<kind code>"; the code tells which table the row lives in.
inline const QLatin1String kAssetSuffix("/L0/001");
inline const QLatin1String kFolderSuffix("/L0/020");
inline const QLatin1String kAlbumSuffix("/L0/040");
inline const QLatin1String kKeywordSuffix("/L0/070");
inline const QLatin1String kTransientSuffix("/L0/090");

inline QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }
inline QString uuidOf(const QString& localIdentifier) { return localIdentifier.section(QLatin1Char('/'), 0, 0); }

// Collection kinds as stored in the collection table.
enum class CollectionKind : int { AssetCollection = 1, CollectionList = 2 };

} // namespace PhotosInternal
