/*
 * Stores a function in the viewer's rename hook that opens the batch title sheet over the viewer's
 * window.
 */
#include "app/NamingPanes.h"

#include "naming/views/RenameViewController.h"
#include "library/CollectionAssetCollection.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/ViewerCommandPrompts.h"

#include <QWidget>

void registerNamingPanes()
{
    ViewerCommandPrompts::renamePresenter() = [](MainViewerViewController* viewer, const AssetList& photos,
                                                 const std::shared_ptr<CollectionAssetCollection>& collection) {
        if (!viewer || photos.empty() || !viewer->isViewLoaded())
            return;
        auto* sheet = new RenameViewController(photos, collection);
        // No parent is passed, so the completion callback frees the sheet, deferred because the
        // sheet may still be running.
        sheet->presentAsSheet(viewer->view()->window(), viewer->windowUndoManager(), [sheet] { sheet->deleteLater(); });
    };
}
