// Renaming rows, the context menus of album and folder rows, and the privacy placeholder.

#include "viewer/sidebar/MainSidebarViewController.h"

#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/services/Gatewise.h"
#include "viewer/sidebar/MainSidebarModel.h"
#include "viewer/sidebar/MainSidebarOutlineView.h"
#include "viewer/sidebar/MainSidebarStrings.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// Opens the title editor on the selected row and changes nothing in the library; the edited text
// takes effect through endEditing.
void MainSidebarViewController::rename()
{
    MainSidebarItem* item = selectedItem();
    // Three rows stop here: no selected row at all, a row without a collection behind it, and one
    // whose name may not be edited.
    if (!item || !item->value() || !item->nameEditable())
        return;
    m_outlineView->edit(m_model->indexForItem(item));
}

void MainSidebarViewController::endEditing(MainSidebarItem* item, const QString& title)
{
    // The text counts only while the edited row is still the selected one. If the selection moved
    // on while the editor was open, the edit is dropped.
    MainSidebarItem* selected = selectedItem();
    if (!selected || selected != item)
        return;
    const PHCollectionPtr value = item->value();
    if (!value)
        return;
    // An empty or unchanged title leaves the row as it was: it still shows the item's name.
    if (title.isEmpty() || title == value->localizedTitle())
        return;
    // The row itself is not touched: it shows the new title once the library change comes back. A
    // collection that is neither album nor folder is left alone.
    if (const auto album = value->asAssetCollection())
        PhotoLibraryManager::renameAlbum(title, album, undoManager());
    else if (const auto folder = value->asCollectionList())
        PhotoLibraryManager::renameFolder(title, folder, undoManager());
}

QMenu* MainSidebarViewController::userAlbumItemMenu() const
{
    return m_userAlbumItemMenu;
}

QMenu* MainSidebarViewController::userFolderItemMenu() const
{
    return m_userFolderItemMenu;
}

// Both menus are children of the outline view and go with it, which is why the members are weak
// pointers. Each gets its own Rename action under the same object name, so look the action up
// within its menu.
void MainSidebarViewController::makeMenus()
{
    auto makeMenu = [this](const QString& name) {
        auto* menu = new QMenu(m_outlineView);
        menu->setObjectName(name);
        auto* rename = menu->addAction(MainSidebarStrings::renameMenuItem());
        rename->setObjectName(QStringLiteral("rename"));
        ActionRouter::setSelector(rename, "rename:");
        ActionRouter::setItemKind(rename, ActionRouter::ItemKind::MenuItem);
        ActionRouter::setTarget(rename, this);
        ActionRouter::shared().install(rename);
        return menu;
    };
    m_userAlbumItemMenu = makeMenu(QStringLiteral("userAlbumItemMenu"));
    m_userFolderItemMenu = makeMenu(QStringLiteral("userFolderItemMenu"));
}

// The position is in the viewport's coordinates, as indexAt expects. The returned menu stays owned
// by the outline view.
QMenu* MainSidebarViewController::menuForEvent(const QPoint& position)
{
    const QModelIndex index = m_outlineView->indexAt(position);
    MainSidebarItem* item = m_model->itemForIndex(index);
    const PHCollectionPtr value = item ? item->value() : nullptr;
    if (!value || !isUserEditableCollection(*value))
        return nullptr;
    // The row is selected before the menu is handed out because rename acts on the selected row,
    // not on the one clicked.
    selectItemAlone(item);
    return value->asAssetCollection() ? m_userAlbumItemMenu.data() : m_userFolderItemMenu.data();
}

void MainSidebarViewController::openPrivacyPreferences()
{
    Gatewise& kit = Gatewise::sharedKit();
    kit.setStopOnQuitOfSystemPreferences(true);
    kit.setStopOnDeactivateOfSystemPreferences(true);
    kit.setStopOnActivateOfHostApplication(true);
    kit.askAccessForPanelIdentifier(GatewisePrivacyPhotos);
}

void MainSidebarViewController::showPlaceholder()
{
    openPrivacyPreferences();
    // Called for its effect, not its result: the lines below use the outline view, which has to
    // exist by then.
    view();
    m_model->setTopLevelItems(MainSidebarItemList{std::make_shared<MainSidebarPrivacyItem>()});
    // The one row spans the column: no room for expansion arrows.
    m_outlineView->setRootIsDecorated(false);

    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("PrivacyCell"));
    auto* layout = new QVBoxLayout(cell);
    auto* title = new QLabel(MainSidebarStrings::privacyTitle());
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    auto* explanation = new QLabel(MainSidebarStrings::privacyExplanation());
    explanation->setWordWrap(true);
    auto* button = new QPushButton(MainSidebarStrings::privacyButton());
    button->setObjectName(QStringLiteral("openPrivacyPreferences"));
    connect(button, &QPushButton::clicked, this, &MainSidebarViewController::openPrivacyPreferences);
    layout->addWidget(title);
    layout->addWidget(explanation);
    layout->addWidget(button);
    // This has to follow setTopLevelItems, since index (0, 0) is the placeholder row made there.
    // The view takes ownership of the cell.
    m_outlineView->setIndexWidget(m_model->index(0, 0), cell);

    // Access granted while running: library changes are followed from then on.
    QPointer<MainSidebarViewController> self(this);
    // Access is granted in another application, so it is read again at each return to this one.
    // The connection ends with this controller.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState state) {
        if (self && state == Qt::ApplicationActive
            && PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite) == PHAuthorizationStatus::Authorized)
            self->registerChangeObserver();
    });
}
