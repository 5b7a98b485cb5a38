#pragma once

#include <QTreeView>

#include <functional>

class QMenu;

// The sidebar's outline: it never takes the keyboard focus (an editor opened on a row does), asks its delegate for
// a row's context menu, and drags one row at a time without removing anything afterwards (the library moves it).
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

private:
    MenuProvider m_menuProvider;
};
