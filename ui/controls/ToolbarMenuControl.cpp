/*
 * Lays out tool buttons edge to edge, one per segment; a segment's index is its position in
 * m_segments, and setMenu finds the button by it.
 */
#include "ui/controls/ToolbarMenuControl.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

ToolbarMenuControl::ToolbarMenuControl(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

int ToolbarMenuControl::addSegment(const QIcon& icon, const QString& toolTip, QMenu* menu)
{
    auto* button = new QToolButton(this);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    button->setAutoRaise(false);
    button->setObjectName(QStringLiteral("segment%1").arg(m_segments.size()));
    m_segments.append(button);
    layout()->addWidget(button);
    // The button must already be in m_segments, because setMenu looks it up by index.
    setMenu(menu, int(m_segments.size()) - 1);
    return int(m_segments.size()) - 1;
}

void ToolbarMenuControl::setMenu(QMenu* menu, int segment)
{
    // value() gives null for an index out of range, so an unknown segment is ignored.
    QToolButton* button = m_segments.value(segment);
    if (!button)
        return;
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
}
