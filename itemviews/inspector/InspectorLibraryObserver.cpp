/*
 * Takes change notices on the library's thread and passes them to the inspector, with a mutex
 * guarding the two fetch results that setShown() and the notices share. The lock must be free
 * before the main thread is waited for, or a main thread blocked in setShown() would deadlock with
 * it.
 */
#include "itemviews/inspector/InspectorLibraryObserver.h"

#include "itemviews/inspector/InspectorViewController.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHChange.h"

InspectorLibraryObserver::InspectorLibraryObserver(InspectorViewController* inspector,
                                                   PHFetchResult<PHKeyword> keywords)
    : m_inspector(inspector), m_keywords(std::move(keywords))
{
}

void InspectorLibraryObserver::setShown(const PHFetchResult<PHAsset>& shown)
{
    std::lock_guard lock(m_mutex);
    m_shown = shown;
}

void InspectorLibraryObserver::photoLibraryDidChange(const PHChange& change)
{
    PHFetchResult<PHAsset> shown;
    PHFetchResult<PHKeyword> keywords;
    {
        std::lock_guard lock(m_mutex);
        shown = m_shown;
        keywords = m_keywords;
    }
    // The change keeps these details for the inspector's own question on the main thread.
    change.changeDetails(shown);
    const auto keywordDetails = change.changeDetails(keywords);
    if (keywordDetails) {
        std::lock_guard lock(m_mutex);
        // The next change has to be compared with the keywords as they are after this one.
        m_keywords = keywordDetails->fetchResultAfterChanges();
    }
    QPointer<InspectorViewController> inspector = m_inspector;
    const bool keywordsChanged = keywordDetails.has_value();
    // Capturing change by reference works only because this call returns after the lambda has run.
    Dispatch::runOnMainSync([inspector, &change, keywordsChanged] {
        if (!inspector)
            return;
        inspector->photoLibraryDidChange(change);
        if (keywordsChanged)
            inspector->assetKeywordsDidChange();
    });
}
