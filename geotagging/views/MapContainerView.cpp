/*
 * Turns a photo drag over the map into a call of the delegate's dropAssets. Entering pushes a
 * cross cursor and hides the drag's pictures; leaving undoes both, while a drop restores the
 * cursor and merely forgets the pictures. The drop prefers the photo list held by the source view
 * and otherwise fetches photos by the identifiers in the drag's data.
 */
#include "geotagging/views/MapContainerView.h"

#include "library/AssetPasteboard.h"
#include "library/LibraryStrings.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/widgets/DragImage.h"
#include "ui/base/AssetDraggingSource.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

MapContainerView::MapContainerView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mapContainerView"));
    setAcceptDrops(true);
}

// The view the drag started from: the platform's drag source, else the photo view that says it is dragging.
QWidget* MapContainerView::sourceView(const QDropEvent& event)
{
    // Qt gives a null source for a drag begun in another application, which leaves the fallback to
    // decide.
    if (auto* view = qobject_cast<QWidget*>(event.source()))
        return view;
    return AssetDraggingSource::currentDragView();
}

// A drag qualifies when it carries photos and comes from a view of this same window.
bool MapContainerView::qualifies(const QDropEvent& event) const
{
    if (!event.mimeData() || !event.mimeData()->hasFormat(LibraryStrings::kAssetPasteboardType))
        return false;
    const QWidget* source = sourceView(event);
    return source && source->window() == window();
}

void MapContainerView::dragEnterEvent(QDragEnterEvent* event)
{
    if (qualifies(*event) && m_delegate && m_delegate->acceptsAssetAttributes()) {
        // The override cursor is an application-wide stack, so the flag keeps one push to one
        // restore; a second push would leave the cross behind.
        if (!m_cursorPushed) {
            QApplication::setOverrideCursor(Qt::CrossCursor);
            m_cursorPushed = true;
        }
        // Appended rather than assigned, so pictures hidden by an earlier enter stay listed for
        // the leave to show.
        m_hiddenDragImages += DragImage::hide();
        event->setDropAction(Qt::LinkAction);
        event->accept();
        return;
    }
    event->ignore();
}

void MapContainerView::dragMoveEvent(QDragMoveEvent* event)
{
    if (qualifies(*event) && m_delegate && m_delegate->acceptsAssetAttributes()) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
        return;
    }
    event->ignore();
}

void MapContainerView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_cursorPushed) {
        QApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
    DragImage::show(m_hiddenDragImages);
    m_hiddenDragImages.clear();
    QWidget::dragLeaveEvent(event);
}

void MapContainerView::dropEvent(QDropEvent* event)
{
    if (m_cursorPushed) {
        QApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
    m_hiddenDragImages.clear();  // the drag ends with the drop, and its picture with it
    if (!qualifies(*event) || !m_delegate) {
        event->ignore();
        return;
    }
    // The event's position is relative to this view: with the view at (300, 40) in its window, a
    // drop at (10, 5) gives (310, 45).
    const QPointF windowPoint = QPointF(mapTo(window(), QPoint(0, 0))) + event->posF();
    bool taken = false;
    auto* source = dynamic_cast<AssetDraggingSource*>(sourceView(*event));
    // A source without the dragging interface, or one that returns no list, leads to the fetch; a
    // list that is present but empty is still handed over.
    if (const std::optional<AssetList> dragged = source ? source->draggedAssets() : std::nullopt) {
        taken = m_delegate->dropAssets(*dragged, source, windowPoint);
    } else {
        PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
        options.addFetchPropertySets({PHPropertySet::Description});
        const QStringList identifiers = AssetPasteboard::localIdentifiers(*event->mimeData());
        // No identifiers means an empty list without a fetch, and the delegate still decides the
        // outcome.
        const AssetList photos = identifiers.isEmpty() ? AssetList()
                                                       : PHAsset::fetchAssets(identifiers, options).allObjects();
        taken = m_delegate->dropAssets(photos, nullptr, windowPoint);
    }
    if (taken) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}
