/*
 * Builds a bar of fixed height whose visibility follows one flag, applied both when the bar is
 * made and at each later change.
 */
#include "app/MainTitlebarAccessoryViewController.h"

#include <QWidget>

MainTitlebarAccessoryViewController::MainTitlebarAccessoryViewController(QObject* parent)
    : PlatformViewController(parent)
{
}

void MainTitlebarAccessoryViewController::setHidden(bool hidden)
{
    m_hidden = hidden;
    view()->setVisible(!hidden);
}

QWidget* MainTitlebarAccessoryViewController::loadView()
{
    auto* bar = new QWidget;
    bar->setFixedHeight(28);
    // An explicit hide is remembered by Qt, so showing the window does not reveal the bar.
    bar->setVisible(!m_hidden);
    return bar;
}
