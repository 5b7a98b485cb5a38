#pragma once

#include <QTreeView>

#include <functional>

class QMenu;

// The sidebar's outline: it never takes the keyboard focus (an editor opened on a row does), asks its delegate for
// a row's context menu, drags one row at a time without removing anything afterwards (the library moves it), and
// shows a drop indicator only where the drop would be taken.
class MainSidebarOutlineView : public QTreeView {
    Q_OBJECT
public:
    using MenuProvider = std::function<QMenu*(const QPoint& viewportPosition)>;

    explicit MainSidebarOutlineView(QWidget* parent = nullptr);

    void setMenuProvider(MenuProvider provider) { m_menuProvider = std::move(provider); }
    // The context menu for a position in the viewport (none when the provider gives none).
    QMenu* menuForEvent(const QPoint& viewportPosition) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    MenuProvider m_menuProvider;
};
