#pragma once

// Mouse input as the window system delivers it: through the top-level window, so grabs, double-click detection and
// propagation to parents all happen as for a user.

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace DetailInput {

inline QPoint inWindow(QWidget* widget, QPoint position) { return widget->mapTo(widget->window(), position); }

inline void press(QWidget* widget, QPoint position, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, modifiers, inWindow(widget, position));
}
inline void move(QWidget* widget, QPoint position)
{
    QTest::mouseMove(widget->window()->windowHandle(), inWindow(widget, position));
}
// A move with no button held: through the platform's cursor, which also tells windows it enters and leaves.
inline void hover(QWidget* widget, QPoint position) { QTest::mouseMove(widget, position); }
inline void release(QWidget* widget, QPoint position)
{
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, position));
}
inline void doubleClick(QWidget* widget, QPoint position)
{
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, position));
}
inline void key(QWidget* anyInWindow, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(anyInWindow->window()->windowHandle(), key, modifiers);
}

} // namespace DetailInput
