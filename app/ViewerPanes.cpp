/*
 * Gives the viewer factories instead of finished panes, so registering builds no pane and each
 * call of a maker returns a new one. It has to run before the viewer first asks for a pane.
 */
#include "app/ViewerPanes.h"

#include "geotagging/views/LocationControlViewController.h"
#include "itemviews/detail/PhotoCompareViewController.h"
#include "itemviews/detail/PhotoSingleViewController.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "itemviews/list/PhotoListViewController.h"
#include "viewer/MainViewerViewController.h"

void registerViewerPanes()
{
    // Unlike the presentations, this pane is linked to its viewer before it is returned.
    MainViewerViewController::setLocationPaneMaker([](MainViewerViewController* viewer) {
        auto* pane = new LocationControlViewController;
        pane->setMainViewerViewController(viewer);
        return pane;
    });
    setViewerPresentationMaker(ViewerPresentation::Grid, [] { return new PhotoGridViewController; });
    setViewerPresentationMaker(ViewerPresentation::List, [] { return new PhotoListViewController; });
    setViewerPresentationMaker(ViewerPresentation::Single, [] { return new PhotoSingleViewController; });
    setViewerPresentationMaker(ViewerPresentation::Compare, [] { return new PhotoCompareViewController; });
}
