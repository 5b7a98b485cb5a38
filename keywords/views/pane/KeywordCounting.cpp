#include "keywords/views/pane/KeywordCounting.h"

#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHKeyword.h"

QHash<QString, qsizetype> countKeywordTitles(const AssetList& assets, const std::atomic<bool>* cancelled)
{
    if (assets.empty() || (cancelled && cancelled->load()))
        return {};
    // One grouped count in the library over the photos' own rows.
    QHash<QString, qsizetype> counts = PHKeyword::fetchKeywordTitleCounts(assets, PhotoLibraryManager::makeFetchOptions());
    if (cancelled && cancelled->load())
        return {};
    return counts;
}
