/*
 * Remembers which window was active when the panel is shown and hands activation back to it if the
 * panel becomes active.
 */
#include "ui/controls/PreviewWindow.h"

#include <QApplication>
#include <QEvent>

PreviewWindow::PreviewWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    if (QApplication::activeWindow() != this)
        m_previouslyActive = QApplication::activeWindow();
    QWidget::showEvent(event);
}

void PreviewWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The QPointer turns null if the remembered window is destroyed, and then nothing is
    // reactivated.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_previouslyActive)
        m_previouslyActive->activateWindow();
}
