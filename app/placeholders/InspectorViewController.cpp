/*
 * Builds a labelled pane at least 220 pixels wide and stores the assets it is given; storing them
 * neither redraws the pane nor signals anyone.
 */
#include "app/placeholders/InspectorViewController.h"

#include "app/placeholders/PlaceholderPane.h"

#include <QWidget>

InspectorViewController::InspectorViewController(QObject* parent)
    : ViewController(parent)
{
}

void InspectorViewController::setAssets(const std::optional<AssetList>& assets)
{
    m_assets = assets;
}

QWidget* InspectorViewController::loadView()
{
    QWidget* pane = makePlaceholderPane(tr("Inspector"));
    pane->setMinimumWidth(220);
    return pane;
}
