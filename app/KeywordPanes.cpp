/*
 * Gives the viewer class two makers, one for the keyword palette and one for the hot-key
 * controller. What they build reports back to the viewer through a QPointer, so it may outlive the
 * viewer and then does nothing.
 */
#include "app/KeywordPanes.h"

#include "keywords/views/hotkeys/KeywordHotKeyController.h"
#include "keywords/views/pane/KeywordControlViewController.h"
#include "platform/core/Dispatch.h"
#include "viewer/MainViewerViewController.h"

#include <QPointer>

void registerKeywordPanes()
{
    MainViewerViewController::setKeywordPaneMaker([](MainViewerViewController* viewer) -> ControlViewController* {
        auto* pane = new KeywordControlViewController;
        QPointer<MainViewerViewController> weakViewer(viewer);
        // Told on the library's completion thread; the viewer is looked at on the main thread only.
        pane->setChangeNotice([weakViewer](const QString& title, bool added, qsizetype count) {
            // The pointer is tested inside the queued call and not before it, since the viewer may
            // be destroyed while the call waits.
            Dispatch::runOnMain([weakViewer, title, added, count] {
                if (weakViewer)
                    weakViewer->showKeywordChangeNotice(title, added, count);
            });
        });
        return pane;
    });
    MainViewerViewController::setHotKeyControllerMaker([](MainViewerViewController* viewer) {
        QPointer<MainViewerViewController> weakViewer(viewer);
        return std::make_shared<KeywordHotKeyController>([weakViewer](const PHKeywordPtr& keyword) {
            // False when the viewer is gone or the keyword is null; otherwise the viewer's own
            // answer.
            return weakViewer && keyword && weakViewer->applyKeyword(keyword->title());
        });
    });
}
