/*
 * Picks the photo lists that the field models read, a large selection taking precedence over the
 * fetched photos.
 */
#include "itemviews/inspector/InspectorShownPhotos.h"

AssetList InspectorShownPhotos::editedAssets() const
{
    if (m_largeSelection)
        return m_largeSelection->assets();
    return m_fetchedAssets.value_or(AssetList());
}

AssetList InspectorShownPhotos::placedAssets() const
{
    // Empty until the summary arrives, even though photos are selected.
    if (m_largeSelection)
        return m_summary ? m_summary->locatedAssets : AssetList();
    return m_fetchedAssets.value_or(AssetList());
}

void InspectorShownPhotos::takeFetchedAssets()
{
    // A null result gives no list at all, where an empty result gives an empty list.
    if (m_fetchResult.isNull())
        m_fetchedAssets.reset();
    else
        m_fetchedAssets = m_fetchResult.allObjects();
}
