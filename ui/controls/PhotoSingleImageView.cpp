#include "ui/controls/PhotoSingleImageView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

std::unique_ptr<QMouseEvent> copyOf(const QMouseEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return std::unique_ptr<QMouseEvent>(event->clone());
#else
    return std::make_unique<QMouseEvent>(event->type(), event->localPos(), event->windowPos(), event->screenPos(),
                                         event->button(), event->buttons(), event->modifiers());
#endif
}

} // namespace

PhotoSingleImageView::PhotoSingleImageView(QWidget* parent)
    : PhotoImageView(parent)
{
    setObjectName(QStringLiteral("PhotoSingleImageView"));
    setFocusPolicy(Qt::StrongFocus);
}

PhotoSingleImageView::~PhotoSingleImageView() = default;

void PhotoSingleImageView::mousePressEvent(QMouseEvent* event)
{
    m_mouseDown.reset();
    if (event->button() != Qt::LeftButton) {
        PhotoImageView::mousePressEvent(event);
        return;
    }
    // The press is kept; the first drag that follows starts the photo's drag with it.
    if (m_draggingDelegate && window()->isVisible())
        m_mouseDown = copyOf(event);
    event->accept();
}

void PhotoSingleImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouseDown || !(event->buttons() & Qt::LeftButton))
        return;
    const std::unique_ptr<QMouseEvent> mouseDown = std::move(m_mouseDown);
    if (m_draggingDelegate)
        m_draggingDelegate->beginDraggingImage(this, mouseDown.get());
}

void PhotoSingleImageView::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of a press this view kept ends here; the release that ends a double click goes on with it.
    const bool kept = m_mouseDown != nullptr;
    m_mouseDown.reset();
    if (kept)
        event->accept();
    else
        event->ignore();
}

void PhotoSingleImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_mouseDown.reset();
    // The parent (the single-photo view) handles double clicks.
    event->ignore();
}

void PhotoSingleImageView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menu)
        return PhotoImageView::contextMenuEvent(event);
    m_menu->popup(event->globalPos());
    event->accept();
}
