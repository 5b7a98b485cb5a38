#pragma once

#include "library/LibraryTypes.h"

#include <QHash>
#include <QString>

#include <atomic>

// For every keyword title, how many of the photos carry it (a photo counts once per title): one grouped count in
// the library. Safe off the main thread; gives an empty answer once `cancelled` is set.
QHash<QString, qsizetype> countKeywordTitles(const AssetList& assets, const std::atomic<bool>* cancelled = nullptr);
