/*
 * Holds a presentation's link to its host and its current collection, plus a table with one maker
 * per presentation value, which setViewerPresentationMaker fills and makeViewerPresentation reads,
 * falling back to the plain base class.
 */
#include "ui/presentation/ViewerPresentationController.h"

#include <QObject>

#include <array>

ViewerPresentationController::ViewerPresentationController(QObject* parent) : ViewController(parent) { }

ViewerPresentationController::~ViewerPresentationController() = default;

ViewerPresentationHost* ViewerPresentationController::presentationHost() const
{
    return m_host ? m_hostPointer : nullptr;
}

void ViewerPresentationController::setPresentationHost(ViewerPresentationHost* host)
{
    // A host that is not a QObject casts to null here, and presentationHost() then answers none
    // although m_hostPointer is set.
    m_host = dynamic_cast<QObject*>(host);
    m_hostPointer = host;
}

void ViewerPresentationController::setAssetCollection(const AssetCollectionPtr& collection)
{
    assetCollectionWillChange();
    m_assetCollection = collection;
    assetCollectionDidChange();
}

namespace {

std::array<ViewerPresentationMaker, 4>& makers()
{
    // Built on first use, so a static initialiser in another source file can already register a
    // maker.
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
    const ViewerPresentationMaker& maker = makers()[size_t(presentation)];
    if (maker)
        if (ViewerPresentationController* made = maker())
            return made;
    return new ViewerPresentationController;
}
