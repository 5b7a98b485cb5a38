#pragma once

#include "library/LibraryTypes.h"

#include <QHash>
#include <QString>

#include <atomic>

// For every keyword title, how many of the photos carry it (a photo counts once per title), read in one pass.
// Safe off the main thread; stops early with an empty answer once `cancelled` is set.
QHash<QString, qsizetype> countKeywordTitles(const AssetList& assets, const std::atomic<bool>* cancelled = nullptr);
