/*
 * Gives the presentations their common link to the viewer and the shown collection, and creates
 * them through a table of makers indexed by presentation.
 */
#include "viewer/ViewerPresentationController.h"

#include "viewer/MainViewerViewController.h"

#include <array>

ViewerPresentationController::ViewerPresentationController(QObject* parent) : ViewController(parent) { }

ViewerPresentationController::~ViewerPresentationController() = default;

MainViewerViewController* ViewerPresentationController::mainViewerViewController() const
{
    return m_viewer ? m_viewerPointer : nullptr;
}

void ViewerPresentationController::setMainViewerViewController(MainViewerViewController* viewer)
{
    m_viewer = viewer;
    m_viewerPointer = viewer;
}

void ViewerPresentationController::setAssetCollection(const AssetCollectionPtr& collection)
{
    // The first hook still sees the old collection and the second sees the new one. Both run even
    // when the same collection is set again.
    assetCollectionWillChange();
    m_assetCollection = collection;
    assetCollectionDidChange();
}

namespace {

std::array<ViewerPresentationMaker, 4>& makers()
{
    static std::array<ViewerPresentationMaker, 4> registered;
    return registered;
}

} // namespace

void setViewerPresentationMaker(ViewerPresentation presentation, ViewerPresentationMaker maker)
{
    makers()[size_t(presentation)] = std::move(maker);
}

ViewerPresentationController* makeViewerPresentation(ViewerPresentation presentation)
{
    // The value indexes four slots unchecked, so it must be 0 to 3. An empty slot or a null result
    // falls through to a plain, parentless controller.
    const ViewerPresentationMaker& maker = makers()[size_t(presentation)];
    if (maker)
        if (ViewerPresentationController* made = maker())
            return made;
    return new ViewerPresentationController;
}
