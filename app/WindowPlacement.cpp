/*
 * Places a window by converting between its client rectangle and the outer frame with decorations.
 * Margins are added to test what a screen shows, and removed from a screen's area to find the room
 * for the client.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

namespace {

constexpr int visiblePart = 100;

QRect withDecorations(const QRect& client, const QMargins& decorations)
{
    return client.marginsAdded(decorations);
}

} // namespace

QRect firstFrame(const QRect& availableArea, const QMargins& decorations)
{
    return availableArea.marginsRemoved(decorations);
}

bool titleAreaIsVisible(const QRect& frame, const QList<QRect>& availableAreas, const QMargins& decorations)
{
    const QRect outer = withDecorations(frame, decorations);
    const QRect titleArea(outer.left(), outer.top(), outer.width(), std::min(visiblePart, outer.height()));
    // A window narrower than 100 pixels must show its full width. One area has to meet both limits
    // alone; parts on two screens are not added up.
    const int neededWidth = std::min(visiblePart, titleArea.width());
    const int neededHeight = titleArea.height();
    return std::any_of(availableAreas.begin(), availableAreas.end(), [&](const QRect& area) {
        const QRect shown = area.intersected(titleArea);
        return shown.width() >= neededWidth && shown.height() >= neededHeight;
    });
}

QRect restoredFrame(const QRect& stored, const QList<QRect>& availableAreas, const QRect& primaryArea,
                    const QMargins& decorations)
{
    if (titleAreaIsVisible(stored, availableAreas, decorations))
        return stored;
    const QRect room = primaryArea.marginsRemoved(decorations);
    // Width and height are limited separately: 1200×500 in a room of 1000×700 becomes 1000×500.
    const QSize size = stored.size().boundedTo(room.size());
    return QRect(room.topLeft(), size);
}

} // namespace WindowPlacement
