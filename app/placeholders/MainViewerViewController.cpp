/*
 * Keeps the shown collection and the selection as plain state, with one signal for selection
 * changes, and builds the toolbar's view buttons on first request.
 */
#include "app/placeholders/MainViewerViewController.h"

#include "app/placeholders/PlaceholderPane.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QWidgetAction>

MainViewerViewController::MainViewerViewController(QObject* parent)
    : ViewController(parent)
{
}

MainViewerViewController::~MainViewerViewController()
{
    // The group has no parent, so it is deleted here; if something else deleted it earlier, the
    // QPointer is null and the delete does nothing.
    delete m_viewItemGroup.data();
}

void MainViewerViewController::showCollection(const PhotosCollectionRef& collection)
{
    saveCollectionState();
    m_assetCollection = collection ? std::make_unique<AssetCollection>(*collection) : nullptr;
    // A collection starts with an empty list and no collection means no list. The two differ, so
    // going from none to a collection emits the signal even with nothing selected, and listeners
    // already see the new collection.
    setSelectedAssets(collection ? AssetList(QStringList()) : AssetList());
}

void MainViewerViewController::saveCollectionState()
{
}

void MainViewerViewController::setSelectedAssets(const AssetList& assets)
{
    if (assets == m_selectedAssets)
        return;
    m_selectedAssets = assets;
    emit selectedAssetsChanged();
}

QAction* MainViewerViewController::toolbarViewItemGroup()
{
    if (m_viewItemGroup)
        return m_viewItemGroup;
    auto* group = new QWidgetAction(nullptr);
    auto* buttons = new QWidget;
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QString& title : {tr("Grid"), tr("List"), tr("Single"), tr("Compare")}) {
        auto* button = new QToolButton(buttons);
        button->setText(title);
        button->setEnabled(false);
        layout->addWidget(button);
    }
    // The action takes ownership of the widget, so deleting the group deletes the buttons too.
    group->setDefaultWidget(buttons);
    group->setText(tr("View"));
    group->setToolTip(tr("Change the Selected View"));
    m_viewItemGroup = group;
    return group;
}

QWidget* MainViewerViewController::loadView()
{
    return makePlaceholderPane(tr("Viewer"), QPalette::Base);
}
