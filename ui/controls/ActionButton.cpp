/*
 * Replaces the press handling of QPushButton with a menu popup and manages the pressed look by
 * hand.
 */
#include "ui/controls/ActionButton.h"

#include <QMenu>
#include <QMouseEvent>

ActionButton::ActionButton(QWidget* parent)
    : QPushButton(parent)
{
}

void ActionButton::setActionMenu(QMenu* menu)
{
    // Otherwise the closing of a replaced menu would still clear the highlight.
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    // The highlight goes when the menu closes, however it closed.
    if (m_menu)
        connect(m_menu, &QMenu::aboutToHide, this, [this] { setDown(false); });
}

void ActionButton::mousePressEvent(QMouseEvent* event)
{
    if (!m_menu || !parentWidget() || !rect().contains(event->pos())) {
        QPushButton::mousePressEvent(event);
        return;
    }
    if (!isEnabled())
        return;
    setDown(true);
    // popup() returns at once, so the highlight cannot be cleared here.
    m_menu->popup(mapToGlobal(QPoint(0, height() + 4)));
}

void ActionButton::mouseMoveEvent(QMouseEvent*)
{
}
