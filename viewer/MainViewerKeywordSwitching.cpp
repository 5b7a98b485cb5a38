/*
 * Turns one keyword on or off for the action photos as a group and reports the outcome. The
 * direction is decided once from all the photos, then the photo library makes the change with the
 * window's undo manager. When the library is done, its completion goes to the main queue and asks
 * the viewer, if it still exists, to show a notice with the keyword and the number of photos
 * changed.
 */
#include "viewer/MainViewerKeywordSwitching.h"

#include "library/AssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "viewer/MainViewerViewController.h"

#include <algorithm>

// False means that no change was requested: the collection does not accept attributes, or there is
// no selection or title. True means only that the library was asked; the result arrives later
// through the completion.
bool MainViewerKeywordSwitching::applyKeyword(MainViewerViewController& viewer, const std::optional<QString>& title)
{
    if (viewer.assetCollection() && !viewer.acceptsAssetAttributes())
        return false;
    UndoManager* undoManager = viewer.windowUndoManager();
    const std::optional<AssetSelection> selection = viewer.actionSelection();
    if (!selection || !title)
        return false;

    // Told on the library's completion thread; the viewer is looked at on the main queue only.
    QPointer<MainViewerViewController> weakSelf = &viewer;
    auto completion = [weakSelf](bool added, const QString& changedTitle, qsizetype changed) {
        Dispatch::runOnMain([weakSelf, added, changedTitle, changed] {
            if (weakSelf)
                weakSelf->showKeywordChangeNotice(changedTitle, added, changed);
        });
    };
    // A large selection is changed by its rows: the keyword index tells whether every photo carries the keyword,
    // and the library changes them all without a photo object each.
    if (selection->isLarge()) {
        const PHAssetSubset photos = selection->subset();
        // When the index cannot answer, the keyword is treated as not carried by all and is added,
        // so an unknown state never leads to a removal.
        if (photos.allCarryKeywordTitled(*title).value_or(false))
            PhotoLibraryManager::removeKeywordFromAssets(*title, photos, false, undoManager, completion);
        else
            PhotoLibraryManager::addKeywordToAssets(*title, photos, undoManager, completion);
        return true;
    }
    const AssetList& photos = selection->assets();
    // If 3 of 5 photos carry the keyword it is added, and once all 5 have it the next press
    // removes it. A photo whose titles cannot be fetched counts as not carrying it.
    const bool everyPhotoHasIt = std::all_of(photos.begin(), photos.end(), [&title](const PHAssetPtr& photo) {
        return PHAssetExtension::morvaneFetchKeywordTitles(*photo).value_or(QSet<QString>()).contains(*title);
    });
    if (everyPhotoHasIt)
        PhotoLibraryManager::removeKeywordFromAssets(*title, photos, false, undoManager, completion);
    else
        PhotoLibraryManager::addKeywordToAssets(*title, photos, undoManager, completion);
    return true;
}

// Before translation, an addition to 3 photos reads "✓ Added to 3 Photos". The number is the count
// passed in, which can differ from the size of the selection.
QString MainViewerKeywordSwitching::keywordChangeNoticeSubtitle(bool added, qsizetype count)
{
    return (added ? MainViewerViewController::tr("✓ Added to ") : MainViewerViewController::tr("⤬ Removed from "))
        + QString::number(count) + MainViewerViewController::tr(" Photos");
}

void MainViewerKeywordSwitching::showKeywordChangeNotice(MainViewerViewController& viewer, const QString& keywordTitle,
                                                         bool added, qsizetype count)
{
    QPointer<MainViewerViewController> weakSelf = &viewer;
    const QString subtitle = keywordChangeNoticeSubtitle(added, count);
    Dispatch::runOnMain([weakSelf, keywordTitle, subtitle] {
        // Checked when the block runs, as the viewer may have gone or lost its window by then; the
        // notice is then dropped.
        if (weakSelf && weakSelf->noticePresenter() && weakSelf->isViewLoaded() && weakSelf->view()->window())
            weakSelf->noticePresenter()(keywordTitle, subtitle);
    });
}
