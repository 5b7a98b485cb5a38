// Switching one keyword on the action photos (the keyword hot keys): off when every photo carries it, else on.
#include "viewer/MainViewerViewController.h"

#include "library/AssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"

#include <algorithm>

bool MainViewerViewController::applyKeyword(const std::optional<QString>& title)
{
    if (m_assetCollection && !m_assetCollection->acceptsAssetAttributes())
        return false;
    UndoManager* undoManager = windowUndoManager();
    const std::optional<AssetList> photos = actionAssets();
    if (!photos || !title)
        return false;

    const bool everyPhotoHasIt = std::all_of(photos->begin(), photos->end(), [&title](const PHAssetPtr& photo) {
        return PHAssetExtension::morvaneFetchKeywordTitles(*photo).value_or(QSet<QString>()).contains(*title);
    });
    // Told on the library's completion thread; the viewer is looked at on the main queue only.
    QPointer<MainViewerViewController> weakSelf = this;
    auto completion = [weakSelf](bool added, const QString& changedTitle, const AssetList& changed) {
        Dispatch::runOnMain([weakSelf, added, changedTitle, changed] {
            if (weakSelf)
                weakSelf->showKeywordChangeNotice(changedTitle, added, changed);
        });
    };
    if (everyPhotoHasIt)
        PhotoLibraryManager::removeKeywordFromAssets(*title, *photos, false, undoManager, completion);
    else
        PhotoLibraryManager::addKeywordToAssets(*title, *photos, undoManager, completion);
    return true;
}
