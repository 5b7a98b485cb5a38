#include "platform/widgets/DragImage.h"

#include <QGuiApplication>

namespace DragImage {

QList<QPointer<QWindow>> hide()
{
    QList<QPointer<QWindow>> hidden;
    for (QWindow* window : QGuiApplication::allWindows()) {
        // The platform's drag shows its picture in a window of this class; it moves it, and never shows it again.
        if (window->inherits("QShapedPixmapWindow") && window->isVisible()) {
            window->setVisible(false);
            hidden.append(window);
        }
    }
    return hidden;
}

void show(const QList<QPointer<QWindow>>& hidden)
{
    for (const QPointer<QWindow>& window : hidden)
        if (window)
            window->setVisible(true);
}

} // namespace DragImage
