#include "viewer/MainViewerKeywordSwitching.h"

#include "library/AssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "viewer/MainViewerViewController.h"

#include <algorithm>

bool MainViewerKeywordSwitching::applyKeyword(MainViewerViewController& viewer, const std::optional<QString>& title)
{
    if (viewer.assetCollection() && !viewer.acceptsAssetAttributes())
        return false;
    UndoManager* undoManager = viewer.windowUndoManager();
    const std::optional<AssetSelection> selection = viewer.actionSelection();
    if (!selection || !title)
        return false;

    // A large selection asks the keyword index once instead of reading every photo's keywords.
    bool everyPhotoHasIt = false;
    if (selection->isLarge()) {
        const auto uses = selection->subset().keywordUses();
        everyPhotoHasIt = uses && std::ranges::any_of(*uses, [&title](const PHAssetSubset::KeywordUse& use) {
                              return use.title == *title && use.carriedByAll;
                          });
    } else {
        everyPhotoHasIt = std::all_of(selection->assets().begin(), selection->assets().end(), [&title](const PHAssetPtr& photo) {
            return PHAssetExtension::morvaneFetchKeywordTitles(*photo).value_or(QSet<QString>()).contains(*title);
        });
    }
    const std::optional<AssetList> photos = selection->assets();
    // Told on the library's completion thread; the viewer is looked at on the main queue only.
    QPointer<MainViewerViewController> weakSelf = &viewer;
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

QString MainViewerKeywordSwitching::keywordChangeNoticeSubtitle(bool added, qsizetype count)
{
    return (added ? MainViewerViewController::tr("✓ Added to ") : MainViewerViewController::tr("⤬ Removed from "))
        + QString::number(count) + MainViewerViewController::tr(" Photos");
}

void MainViewerKeywordSwitching::showKeywordChangeNotice(MainViewerViewController& viewer, const QString& keywordTitle,
                                                         bool added, const AssetList& assets)
{
    QPointer<MainViewerViewController> weakSelf = &viewer;
    const QString subtitle = keywordChangeNoticeSubtitle(added, qsizetype(assets.size()));
    Dispatch::runOnMain([weakSelf, keywordTitle, subtitle] {
        if (weakSelf && weakSelf->noticePresenter() && weakSelf->isViewLoaded() && weakSelf->view()->window())
            weakSelf->noticePresenter()(keywordTitle, subtitle);
    });
}
