/*
 * Registration fetches the sheet presenter once and keeps it in a callback, which passes on the
 * viewer's view, the files and the photos, and does nothing for a null viewer.
 */
#include "app/TrackLogSheetsRegistration.h"

#include "geotagging/views/TrackLogSheets.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/ViewerCommandPrompts.h"

void registerTrackLogSheets()
{
    ViewerCommandPrompts::trackLogPresenter() = [present = TrackLogSheets::presenter()](
                                                    MainViewerViewController* viewer, const QList<QUrl>& files,
                                                    const AssetList& photos) {
        if (viewer)
            present(viewer->view(), files, photos);
    };
}
