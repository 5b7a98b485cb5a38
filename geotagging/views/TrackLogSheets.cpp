/*
 * Makes the callback that opens the loading sheet and, from its completion, the setup sheet; each
 * call captures its own photos.
 */
#include "geotagging/views/TrackLogSheets.h"

#include "geotagging/views/TrackLogLoadingViewControlller.h"
#include "geotagging/views/TrackLogSetupViewController.h"

#include <QPointer>
#include <QWidget>

namespace TrackLogSheets {

TrackLogSheetPresenter presenter()
{
    return [](QWidget* presentingView, const QList<QUrl>& files, const AssetList& photos) {
        if (!presentingView || files.isEmpty() || photos.empty())
            return;
        // Loading finishes later, when the presenting widget may be gone; the guarded pointer then
        // turns null and no setup sheet is made.
        QPointer<QWidget> presenting(presentingView);
        auto* loading = new TrackLogLoadingViewControlller(files, [presenting, photos](TrackLog log) {
            if (!presenting)
                return;
            // A null result from create() ends the sequence without a sheet.
            if (TrackLogSetupViewController* setup =
                    TrackLogSetupViewController::create(photos, std::move(log.tracks), log.trackValueKeyPaths))
                setup->present(presenting);
        });
        loading->present(presentingView);
    };
}

} // namespace TrackLogSheets
