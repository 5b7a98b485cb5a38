#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

// Where the main window goes. Rectangles are client areas (what QWidget::geometry() holds); the margins are the
// window manager's decorations around it (title bar on top), zero while unknown.
namespace WindowPlacement {

// The first window fills the screen's available area, decorations included, so its title bar is on screen.
QRect firstFrame(const QRect& availableArea, const QMargins& decorations);

// A stored frame stays where it was when some screen still shows enough of its title area (a 100×100 part of the
// band at its top); otherwise it moves onto the primary screen, shrunk to fit there.
QRect restoredFrame(const QRect& stored, const QList<QRect>& availableAreas, const QRect& primaryArea,
                    const QMargins& decorations);

// Whether some screen shows at least a 100×100 part of the title area of that window.
bool titleAreaIsVisible(const QRect& frame, const QList<QRect>& availableAreas, const QMargins& decorations);

} // namespace WindowPlacement
