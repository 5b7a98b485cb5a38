/*
 * Registers factories, not finished controllers: nothing is created until a factory is called, and
 * each call returns a new controller. The MainViewerViewController used here is the one from
 * viewer/, not the class of the same name in app/placeholders.
 */
#include "app/placeholders/PlaceholderPresentations.h"

#include "app/placeholders/PlaceholderPane.h"

#include "itemviews/detail/PhotoCompareViewController.h"
#include "itemviews/detail/PhotoSingleViewController.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "itemviews/list/PhotoListViewController.h"
#include "library/AssetCollection.h"
#include "ui/presentation/ControlViewController.h"
#include "viewer/MainViewerViewController.h"

namespace {

// A control pane that only names itself, at a pane's usual height.
class PlaceholderControlPane : public ControlViewController {
public:
    explicit PlaceholderControlPane(QString name) : m_name(std::move(name)) { }

protected:
    QWidget* loadView() override
    {
        QWidget* pane = makePlaceholderPane(m_name);
        // The pane can be resized, but only between 80 and 160 pixels in height.
        pane->setMinimumHeight(80);
        pane->setMaximumHeight(160);
        return pane;
    }

private:
    QString m_name;
};

} // namespace

void registerPlaceholderPresentations()
{
    // The viewer passed in is ignored and the pane gets no parent here, so whoever calls the
    // factory must take it over. The title is translated at that call, not at registration.
    MainViewerViewController::setLocationPaneMaker([](MainViewerViewController*) {
        return new PlaceholderControlPane(QObject::tr("Location"));
    });
    setViewerPresentationMaker(ViewerPresentation::Grid, [] { return new PhotoGridViewController; });
    setViewerPresentationMaker(ViewerPresentation::List, [] { return new PhotoListViewController; });
    setViewerPresentationMaker(ViewerPresentation::Single, [] { return new PhotoSingleViewController; });
    setViewerPresentationMaker(ViewerPresentation::Compare, [] { return new PhotoCompareViewController; });
}
