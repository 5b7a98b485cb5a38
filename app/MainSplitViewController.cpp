/*
 * Sets up a split view whose columns lie side by side.
 */
#include "app/MainSplitViewController.h"

MainSplitViewController::MainSplitViewController(QObject* parent)
    : SplitViewController(Qt::Horizontal, parent)
{
}
