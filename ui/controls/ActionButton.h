#pragma once

#include <QMenu>
#include <QPointer>
#include <QPushButton>



// A button that opens its menu on mouse-down, just under itself, and stays highlighted while the menu is open.
// Without a menu it is a plain button; dragging on it does nothing.
class ActionButton : public QPushButton {
    Q_OBJECT
public:
    explicit ActionButton(QWidget* parent = nullptr);

    // Not owned.
    void setActionMenu(QMenu* menu);
    QMenu* actionMenu() const { return m_menu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointer<QMenu> m_menu;
};
