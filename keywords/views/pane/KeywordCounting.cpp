#include "keywords/views/pane/KeywordCounting.h"

#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"

#include <QSet>

QHash<QString, qsizetype> countKeywordTitles(const AssetList& assets, const std::atomic<bool>* cancelled)
{
    QHash<QString, qsizetype> counts;
    if (assets.empty())
        return counts;
    const PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
    const PHFetchResult<PHAsset> fetched = PHAsset::fetchAssets(PhotoLibraryManager::localIdentifiers(assets), options);
    if (cancelled && cancelled->load())
        return {};
    std::vector<int> indexes;
    indexes.reserve(assets.size());
    for (const PHAssetPtr& asset : assets)
        indexes.push_back(asset ? fetched.indexOf(*asset) : -1); // not found: out of range, no titles
    const std::vector<QStringList> titles = PHKeyword::fetchKeywordTitlesForAssets(fetched, indexes, options);
    QSet<QString> seen;
    for (const QStringList& ofPhoto : titles) {
        if (cancelled && cancelled->load())
            return {};
        seen.clear();
        for (const QString& title : ofPhoto)
            if (!seen.contains(title)) {
                seen.insert(title);
                ++counts[title];
            }
    }
    return counts;
}
