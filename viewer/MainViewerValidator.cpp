// The viewer's answer when a menu opens, the toolbar refreshes or a key equivalent is about to fire: a snapshot of
// its state goes through the validation rules, and the result is put on the item.
#include "viewer/MainViewerViewController.h"

#include "app/base/TabViewController.h"
#include "library/CollectionAssetCollection.h"
#include "library/FetchedAssetCollection.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/widgets/MenuItemMixedState.h"
#include "viewer/CoordinatesPasteboard.h"
#include "viewer/MainViewerValidation.h"
#include "viewer/ToolbarViewItemGroup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

using namespace MainViewerValidation;

bool clipboardHoldsCoordinates()
{
    return CoordinatesPasteboard::coordinate(QGuiApplication::clipboard()->mimeData()).has_value();
}

using SharedPhotos = std::shared_ptr<const std::optional<AssetList>>;

const AssetList& listOf(const SharedPhotos& photos)
{
    static const AssetList none;
    return photos->has_value() ? **photos : none;
}

Item itemOf(const QAction* action, ItemKind kind)
{
    Item item;
    item.action = ActionRouter::selector(action);
    item.tag = ActionRouter::tag(action);
    item.kind = kind;
    const QVariant represented = action->data();
    if (represented.userType() == QMetaType::QString)
        item.representedString = represented.toString();
    return item;
}

void applyState(QAction* action, CheckState state)
{
    if (state == CheckState::Mixed) {
        action->setCheckable(true);
        MenuItemMixedState::setMixed(action, true);
        return;
    }
    MenuItemMixedState::setMixed(action, false);
    if (state == CheckState::On)
        action->setCheckable(true);
    action->setChecked(state == CheckState::On);
}

} // namespace

void MainViewerViewController::installValidation()
{
    // The item that carries the filter submenu only needs a receiver; choosing it changes nothing.
    addActionHandler("filter:", [](QObject*) { });
    adoptSubmenu(m_sortMenu);
    adoptSubmenu(m_filterMenu);
    const auto forgetPhotos = [this] { m_validationPhotos.reset(); };
    connect(this, &MainViewerViewController::selectedAssetsChanged, this, forgetPhotos);
    connect(this, &MainViewerViewController::assetCollectionChanged, this, forgetPhotos);
}

SharedPhotos MainViewerViewController::validationPhotos()
{
    // Copying a large selection for each of a hundred items would cost more than the rules themselves; the copy
    // serves every item validated before control returns to the event loop or the selection changes.
    if (!m_validationPhotos) {
        m_validationPhotos = std::make_shared<const std::optional<AssetList>>(actionAssets());
        QTimer::singleShot(0, this, [this] { m_validationPhotos.reset(); });
    }
    return m_validationPhotos;
}

MainViewerValidation::State MainViewerViewController::validationState()
{
    State state;
    // The photos a command applies to, shared by the facts that walk them.
    const SharedPhotos photos = validationPhotos();
    if (*photos)
        state.actionCount = int((*photos)->size());
    state.selectedCount = m_selectedAssets ? int(m_selectedAssets->size()) : 0;
    state.collectionSelectionCount = selectionCount();

    AssetCollection* collection = m_assetCollection.get();
    state.hasCollection = collection != nullptr;
    state.acceptsAssetAttributes = acceptsAssetAttributes();
    if (const auto* fetched = dynamic_cast<const FetchedAssetCollection*>(collection)) {
        state.filterable = true;
        state.filterOptions = fetched->filterOptions();
    }
    const auto* albumCollection = dynamic_cast<const CollectionAssetCollection*>(collection);
    state.albumCollection = albumCollection != nullptr;
    PHAssetCollectionPtr album = albumCollection ? albumCollection->collection() : nullptr;
    if (album) {
        AlbumState albumState;
        albumState.type = int(album->assetCollectionType());
        albumState.subtype = qint64(album->assetCollectionSubtype());
        albumState.canRemoveContent = album->canPerformEditOperation(PHCollectionEditOperation::RemoveContent);
        albumState.canRearrangeContent = album->canPerformEditOperation(PHCollectionEditOperation::RearrangeContent);
        albumState.customSortKey = album->customSortKey();
        albumState.customSortAscending = album->customSortAscending();
        state.album = albumState;
    }

    state.keywordPaneShown = m_controlPane == m_keywordPane;
    state.locationPaneShown = m_controlPane == m_locationPane;
    state.compareViewInWindow = m_compare && m_compare->isViewLoaded() && m_compare->isViewInWindow();
    state.masterShown = masterShown();
    ToolbarViewItemGroup* group = toolbarViewItemGroup();
    state.selectedPresentation = group->selectedIndex();
    for (int index = 0; index < int(state.presentationEnabled.size()); ++index)
        state.presentationEnabled[std::size_t(index)] = group->isItemEnabled(index);

    // A first responder that is no view (or none at all) does not hold the viewer's commands back.
    if (isViewLoaded()) {
        QWidget* ownView = view();
        const QWidget* focus = ownView->window() != ownView ? ownView->window()->focusWidget() : nullptr;
        state.focusInsideViewer = !focus || focus == ownView || ownView->isAncestorOf(focus);
    }

    state.firstActionPhotoHasLocation = LazyFact([photos] {
        const AssetList& list = listOf(photos);
        return !list.empty() && list.front()->location().has_value();
    });
    state.everyActionPhotoDeletable = LazyFact([photos] {
        return std::ranges::all_of(listOf(photos), [](const PHAssetPtr& photo) {
            return photo->canPerformEditOperation(PHCollectionEditOperation::DeleteContent);
        });
    });
    state.anyActionPhotoFavorite = LazyFact([photos] {
        return std::ranges::any_of(listOf(photos), [](const PHAssetPtr& photo) { return photo->isFavorite(); });
    });
    state.albumContainsActionPhotos = LazyFact([photos, album] {
        return album && PhotoLibraryManager::collectionContainsAllAssets(listOf(photos), *album);
    });
    state.pasteboardHasCoordinates = LazyFact([] { return clipboardHoldsCoordinates(); });
    return state;
}

bool MainViewerViewController::validateItem(QAction* action, int kind)
{
    const auto itemKind = static_cast<ItemKind>(kind);
    const Result result = validate(validationState(), itemOf(action, itemKind));
    if (result.title)
        action->setText(*result.title);
    if (result.toolTip)
        action->setToolTip(*result.toolTip);
    if (result.tag)
        ActionRouter::setTag(action, *result.tag);
    if (result.state)
        applyState(action, *result.state);
    if (result.hidden)
        action->setVisible(!*result.hidden);
    if (result.adoptsSubmenu && action->menu())
        adoptSubmenu(action->menu());
    return result.enabled;
}

bool MainViewerViewController::validateMenuItem(QAction* item)
{
    return validateItem(item, int(ItemKind::MenuItem));
}

bool MainViewerViewController::validateToolbarItem(QAction* item)
{
    return validateItem(item, int(ItemKind::ToolbarItem));
}

bool MainViewerViewController::validateUserInterfaceItem(QAction* item)
{
    return validateItem(item, int(ItemKind::Other));
}

void MainViewerViewController::adoptSubmenu(QMenu* menu)
{
    // The viewer fills the menu before it opens; its items are routed and validated like the static ones.
    ActionRouter::shared().attachMenu(menu);
    ActionRouter::setMenuDelegate(menu, this);
}
