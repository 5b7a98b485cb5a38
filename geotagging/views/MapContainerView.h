#pragma once

#include "library/LibraryTypes.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class AssetDraggingSource;

// What the location pane's map container asks of its owner.
class MapContainerViewDelegate {
public:
    virtual ~MapContainerViewDelegate() = default;
    virtual bool acceptsAssetAttributes() const = 0;
    // Photos dropped at a point in window coordinates; whether the drop was taken.
    virtual bool dropAssets(const AssetList& assets, AssetDraggingSource* source, const QPointF& windowPoint) = 0;
};

// The location pane's view around its map: takes photos dragged from the grid or list of the same window and
// hands them to its delegate with the point under the cursor. Drags from elsewhere are refused.
class MapContainerView : public QWidget {
    Q_OBJECT
public:
    explicit MapContainerView(QWidget* parent = nullptr);

    MapContainerViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(MapContainerViewDelegate* delegate) { m_delegate = delegate; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool qualifies(const QDropEvent& event) const;
    static QWidget* sourceView(const QDropEvent& event);

    MapContainerViewDelegate* m_delegate = nullptr;
    bool m_cursorPushed = false;
    // The dragged thumbnails, hidden while over the map: only the cursor marks where the photos go.
    QList<QPointer<QWindow>> m_hiddenDragImages;
};
