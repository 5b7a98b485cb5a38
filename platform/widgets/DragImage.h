#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>

// The picture that follows the cursor while this program drags something (a window of the platform's drag code).
namespace DragImage {

// Hides the drag pictures shown now and answers them, so that they can be shown again.
QList<QPointer<QWindow>> hide();
// Shows again what `hide` hid, where the drag still shows it.
void show(const QList<QPointer<QWindow>>& hidden);

} // namespace DragImage
