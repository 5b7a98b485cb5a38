/*
 * Takes a snapshot of the viewer for the validation rules and puts their answer on a QAction.
 * validateItem is the way in: validationState gathers the facts, itemOf describes the action,
 * validate decides, and the result's set members are written back. Each call builds a new State,
 * while the copy of the action photos is shared between calls until the event loop runs or the
 * selection or collection changes. install must run once the menus exist, as it adopts two of them
 * and connects the signals that drop that copy.
 */
#include "viewer/MainViewerValidator.h"

#include "library/CollectionAssetCollection.h"
#include "library/FetchedAssetCollection.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/widgets/MenuItemMixedState.h"
#include "ui/base/TabViewController.h"
#include "viewer/CoordinatesPasteboard.h"
#include "viewer/MainViewerControlPanes.h"
#include "viewer/MainViewerMenus.h"
#include "viewer/MainViewerPresentations.h"
#include "viewer/MainViewerValidation.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/ToolbarViewItemGroup.h"
#include "viewer/ViewerCommandPrompts.h"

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

using SharedPhotos = std::shared_ptr<const std::optional<AssetSelection>>;

// Without action photos an empty list stands in, for which all_of answers true and any_of false.
const AssetList& listOf(const SharedPhotos& photos)
{
    static const AssetList none;
    return photos->has_value() ? (*photos)->assets() : none;
}

// Only a value stored as a QString becomes the represented string. Converting other types would
// hand the keyword rule an empty or made-up title instead of none.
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

// Mixed is kept outside QAction's own checked flag, so it is cleared before On or Off is set. The
// action is made checkable first because a QAction shows no mark otherwise. setChecked does not
// emit triggered, so marking an item this way does not count as choosing it.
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

// Just stores the references: the viewer passes itself while it is still being constructed, so
// nothing may be asked of it here.
MainViewerValidator::MainViewerValidator(MainViewerViewController& viewer, MainViewerMenus& menus,
                                         const MainViewerPresentations& presentations,
                                         const MainViewerControlPanes& controlPanes)
    : m_viewer(viewer), m_menus(menus), m_presentations(presentations), m_controlPanes(controlPanes)
{
}

void MainViewerValidator::install(const MainViewerCommands::AddHandler& addHandler)
{
    // The item that carries the filter submenu only needs a receiver; choosing it changes nothing.
    addHandler("filter:", [](QObject*) { });
    m_menus.adoptSubmenu(m_menus.sortMenu());
    m_menus.adoptSubmenu(m_menus.filterMenu());
    // Both signals can change which photos a command applies to, and a copy kept past them would
    // validate items against the old ones.
    const auto forgetPhotos = [this] { m_validationPhotos.reset(); };
    QObject::connect(&m_viewer, &MainViewerViewController::selectedAssetsChanged, &m_viewer, forgetPhotos);
    QObject::connect(&m_viewer, &MainViewerViewController::assetCollectionChanged, &m_viewer, forgetPhotos);
}

// Two levels of absence: a null pointer means nothing is cached yet, while a pointer to an empty
// optional is a cached answer that there are no action photos.
SharedPhotos MainViewerValidator::validationPhotos()
{
    // Copying a large selection for each of a hundred items would cost more than the rules themselves; the copy
    // serves every item validated before control returns to the event loop or the selection changes.
    if (!m_validationPhotos) {
        m_validationPhotos = std::make_shared<const std::optional<AssetSelection>>(m_viewer.actionSelection());
        // A zero timer fires once control is back in the event loop. With the viewer as context
        // object, it is dropped if the viewer is destroyed first.
        QTimer::singleShot(0, &m_viewer, [this] { m_validationPhotos.reset(); });
    }
    return m_validationPhotos;
}

MainViewerValidation::State MainViewerValidator::validationState()
{
    State state;
    // The photos a command applies to, shared by the facts that walk them.
    const SharedPhotos photos = validationPhotos();
    // actionCount stays unset without an action selection, which the rules tell apart from a count
    // of 0.
    if (*photos)
        state.actionCount = (*photos)->count();
    state.selectedCount = m_viewer.selection() ? m_viewer.selection()->count() : 0;
    state.collectionSelectionCount = m_viewer.selectionCount();

    const AssetCollectionPtr shownCollection = m_viewer.assetCollection();
    AssetCollection* collection = shownCollection.get();
    state.hasCollection = collection != nullptr;
    state.acceptsAssetAttributes = m_viewer.acceptsAssetAttributes();
    // A null collection also fails this cast, so filterable stays false and the options keep their
    // defaults.
    if (const auto* fetched = dynamic_cast<const FetchedAssetCollection*>(collection)) {
        state.filterable = true;
        state.filterOptions = fetched->filterOptions();
    }
    // Recorded apart from the album itself, since the collection can be of this kind while albumOf
    // finds no album.
    state.albumCollection = dynamic_cast<const CollectionAssetCollection*>(collection) != nullptr;
    const PHAssetCollectionPtr album = albumOf(collection);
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

    state.keywordPaneShown = m_controlPanes.shownPane() == m_controlPanes.keywordPane();
    state.locationPaneShown = m_controlPanes.shownPane() == m_controlPanes.locationPane();
    ViewerPresentationController* compare = m_presentations.compare();
    state.compareViewInWindow = compare && compare->isViewLoaded() && compare->isViewInWindow();
    state.masterShown = m_presentations.masterShown();
    ToolbarViewItemGroup* group = m_viewer.toolbarViewItemGroup();
    state.selectedPresentation = group->selectedIndex();
    // The index here is the same number that the "switchPresentation:" items carry as their tag.
    for (int index = 0; index < int(state.presentationEnabled.size()); ++index)
        state.presentationEnabled[std::size_t(index)] = group->isItemEnabled(index);

    // A first responder that is no view (or none at all) does not hold the viewer's commands back.
    if (m_viewer.isViewLoaded()) {
        QWidget* ownView = m_viewer.view();
        // If the view is itself the top-level window there is no outside to hold the focus, so no
        // focus widget is looked up and the focus counts as inside.
        const QWidget* focus = ownView->window() != ownView ? ownView->window()->focusWidget() : nullptr;
        state.focusInsideViewer = !focus || focus == ownView || ownView->isAncestorOf(focus);
    }

    // Tests just whether a presenter is registered; no sheet is opened.
    state.renameSheetAvailable = bool(ViewerCommandPrompts::renamePresenter());
    state.trackLogSheetAvailable = bool(ViewerCommandPrompts::trackLogPresenter());

    // A large selection is asked about through one library query per fact, never photo by photo.
    const bool large = *photos && (*photos)->isLarge();
    // The lambdas capture the shared pointer by value, so the photos stay alive for as long as
    // this State does, even after the cached pointer is dropped.
    state.firstActionPhotoHasLocation = LazyFact([photos] {
        const PHAssetPtr first = *photos ? (*photos)->firstAsset() : nullptr;
        return first && first->location().has_value();
    });
    // For a large selection an unknown query answer counts as foreign, so deletion is refused when
    // in doubt.
    state.everyActionPhotoDeletable = LazyFact([photos, large] {
        // Only photos of the user's own library may be deleted.
        if (large)
            return !(*photos)->subset().containsForeign().value_or(true);
        return std::ranges::all_of(listOf(photos), [](const PHAssetPtr& photo) {
            return photo->canPerformEditOperation(PHCollectionEditOperation::DeleteContent);
        });
    });
    // Here an unknown answer counts as no favorite.
    state.anyActionPhotoFavorite = LazyFact([photos, large] {
        if (large)
            return (*photos)->subset().containsFavorite(true).value_or(false);
        return std::ranges::any_of(listOf(photos), [](const PHAssetPtr& photo) { return photo->isFavorite(); });
    });
    // Taken now rather than inside the lambda, so the later comparison is with the list shown when
    // the snapshot was made.
    const PHFetchResult<PHAsset> shownList = collection ? collection->fetchResult() : PHFetchResult<PHAsset>();
    state.albumContainsActionPhotos = LazyFact([photos, album, large, shownList] {
        // Photos picked from the album's own list are in it.
        if (album && large && (*photos)->fetchResult() == shownList)
            return true;
        return album && PhotoLibraryManager::collectionContainsAllAssets(listOf(photos), *album);
    });
    // The clipboard is parsed when a rule first reads the fact, so items that do not paste a
    // location cost nothing here.
    state.pasteboardHasCoordinates = LazyFact([] { return clipboardHoldsCoordinates(); });
    return state;
}

// Writes just the members that the rules set and returns the enabled flag for the caller to apply;
// the action's enabled state is not touched here.
bool MainViewerValidator::validateItem(QAction* action, int kind)
{
    const auto itemKind = static_cast<ItemKind>(kind);
    const Result result = validate(validationState(), itemOf(action, itemKind));
    if (result.title)
        action->setText(*result.title);
    if (result.toolTip)
        action->setToolTip(*result.toolTip);
    // The tag is part of what the item means: "toggleFavorite:" gets 1 for removing and 2 for
    // adding.
    if (result.tag)
        ActionRouter::setTag(action, *result.tag);
    if (result.state)
        applyState(action, *result.state);
    if (result.hidden)
        action->setVisible(!*result.hidden);
    // The flag is a wish of the rule; an action without a submenu has nothing to adopt.
    if (result.adoptsSubmenu && action->menu())
        m_menus.adoptSubmenu(action->menu());
    return result.enabled;
}
