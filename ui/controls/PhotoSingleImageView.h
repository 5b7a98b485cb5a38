#pragma once

#include "ui/images/PhotoImageView.h"

#include <QMenu>
#include <QPointer>

#include <memory>


class QMouseEvent;
class PhotoSingleImageView;

// Starts the drag of the shown photo; given the mouse-down event that began it.
class PhotoSingleImageViewDraggingDelegate {
public:
    virtual ~PhotoSingleImageViewDraggingDelegate() = default;
    virtual void beginDraggingImage(PhotoSingleImageView* view, QMouseEvent* mouseDown) = 0;
};

// The single-photo view's image: a press followed by a drag starts dragging the photo out; a double click goes on
// to the parent; its context menu is its own whatever the click.
class PhotoSingleImageView : public PhotoImageView {
    Q_OBJECT
public:
    explicit PhotoSingleImageView(QWidget* parent = nullptr);
    ~PhotoSingleImageView() override;

    // Not owned; set it back to none before it goes.
    void setDraggingDelegate(PhotoSingleImageViewDraggingDelegate* delegate) { m_draggingDelegate = delegate; }
    PhotoSingleImageViewDraggingDelegate* draggingDelegate() const { return m_draggingDelegate; }
    void setContextMenu(QMenu* menu) { m_menu = menu; }
    QMenu* contextMenu() const { return m_menu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    PhotoSingleImageViewDraggingDelegate* m_draggingDelegate = nullptr;
    QPointer<QMenu> m_menu;
    std::unique_ptr<QMouseEvent> m_mouseDown;
};
