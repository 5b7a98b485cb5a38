#include "app/placeholders/MainSidebarViewController.h"

#include "app/placeholders/PlaceholderPane.h"

MainSidebarViewController::MainSidebarViewController(QObject* parent)
    : ViewController(parent)
{
}

QWidget* MainSidebarViewController::loadView()
{
    return makePlaceholderPane(tr("Sidebar"));
}
