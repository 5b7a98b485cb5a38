// The viewer's commands on the photos they apply to: ratings, favourites, keywords, albums, deleting, and moving
// the selection. Every change goes through the library gateway with the window's undo manager; a command whose
// conditions fail does nothing and says nothing.
#include "viewer/MainViewerViewController.h"

#include "app/base/TabViewController.h"
#include "library/CollectionAssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/UndoManager.h"
#include "viewer/ActionSelectionProvider.h"
#include "viewer/CommandSender.h"
#include "viewer/EffectiveFirstResponder.h"
#include "viewer/MainViewerStrings.h"
#include "viewer/MainWindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <map>

namespace {

// The shown album when the viewer shows one (type album), else null.
PHAssetCollectionPtr shownAlbum(const AssetCollectionPtr& collection)
{
    const auto* shown = dynamic_cast<const CollectionAssetCollection*>(collection.get());
    if (!shown || !shown->collection() || shown->collection()->assetCollectionType() != PHAssetCollectionType::Album)
        return nullptr;
    return shown->collection();
}

// Names the open group after the command unless it is being undone or redone.
void nameUndoGroup(UndoManager* undoManager, const QString& name)
{
    if (undoManager && !undoManager->isUndoing() && !undoManager->isRedoing())
        undoManager->setActionName(name);
}

// One undo step around several library changes.
template <class Changes> void inUndoGroup(UndoManager* undoManager, const QString& name, Changes changes)
{
    if (undoManager)
        undoManager->beginUndoGrouping();
    changes();
    nameUndoGroup(undoManager, name);
    if (undoManager)
        undoManager->endUndoGrouping();
}

// Every photo one step up or down, within no rating and five stars. Photos that reach the same rating change
// together, so a large selection makes a handful of library changes, all in one undo step.
void stepStarRatings(const AssetList& photos, int step, UndoManager* undoManager, const QString& name)
{
    std::map<int, AssetList> byNewRating;
    const std::vector<int> ratings = PHAssetExtension::starRatings(photos);
    for (size_t i = 0; i < photos.size(); ++i)
        byNewRating[std::clamp(ratings[i] + step, 0, 5)].push_back(photos[i]);
    inUndoGroup(undoManager, name, [&] {
        for (const auto& [rating, group] : byNewRating)
            PhotoLibraryManager::setStarRating(rating, group, undoManager);
    });
}

bool isTextEditor(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

std::optional<AssetList> MainViewerViewController::actionAssets() const
{
    TabViewController* tabs = !m_mainTabs || m_mainTabs->selectedTabViewItemIndex() != 0 ? m_detailTabs : m_masterTabs;
    if (tabs) {
        const auto* provider =
            dynamic_cast<const ActionSelectionProvider*>(tabs->tabViewItemController(tabs->selectedTabViewItemIndex()));
        if (provider) {
            if (std::optional<AssetList> selection = provider->actionSelection())
                return selection;
        }
    }
    return m_selectedAssets;
}

UndoManager* MainViewerViewController::windowUndoManager() const
{
    MainWindow* window = isViewLoaded() ? MainWindow::of(const_cast<MainViewerViewController*>(this)->view()) : nullptr;
    return window ? window->undoManager() : nullptr;
}

namespace {

// Offers a selection command to the single or compare presentation on screen; false when none took it.
bool forwardToShownDetail(const MainViewerViewController& viewer, const QByteArray& action, QObject* sender)
{
    const int shown = viewer.shownPresentation();
    ViewerPresentationController* detail = shown == 2   ? viewer.photoSingleViewController()
                                           : shown == 3 ? viewer.photoCompareViewController()
                                                        : nullptr;
    if (!detail || !detail->respondsToAction(action))
        return false;
    detail->performAction(action, sender);
    return true;
}

} // namespace

void MainViewerViewController::registerCommands()
{
    registerPhotoCommands();
    registerCollectionCommands();
    registerLocationCommands();
    registerPromptedCommands();

    // In the single and compare presentations the photo on screen moves, so the selection follows what is shown.
    addActionHandler("selectNextImage:", [this](QObject* sender) {
        if (!forwardToShownDetail(*this, "selectNextImage:", sender))
            moveSelectionKeepingFocus([](AssetCollection& collection) { collection.selectSingleNext(); });
    });
    addActionHandler("selectPreviousImage:", [this](QObject* sender) {
        if (!forwardToShownDetail(*this, "selectPreviousImage:", sender))
            moveSelectionKeepingFocus([](AssetCollection& collection) { collection.selectSinglePrevious(); });
    });
    addActionHandler("selectLastSelectedImage:", [this](QObject*) {
        moveSelectionKeepingFocus([](AssetCollection& collection) {
            const auto& selection = collection.selectionIndexes();
            if (selection && !selection->isEmpty())
                collection.selectSingleWithFirst(false);
        });
    });
}

void MainViewerViewController::registerPhotoCommands()
{
    // Photo commands that need at least one action photo.
    const auto withPhotos = [this](auto command) {
        return [this, command](QObject* sender) {
            const std::optional<AssetList> photos = actionAssets();
            if (photos && !photos->empty())
                command(*photos, sender);
        };
    };
    // Those that also run for an empty list (which changes nothing).
    const auto withPhotoList = [this](auto command) {
        return [this, command](QObject* sender) {
            if (const std::optional<AssetList> photos = actionAssets())
                command(*photos, sender);
        };
    };

    addActionHandler("removeAssets:", [this](QObject* sender) {
        const auto* shown = dynamic_cast<const CollectionAssetCollection*>(m_assetCollection.get());
        const bool removesFromAlbum =
            shown && shown->collection() && shown->collection()->canPerformEditOperation(PHCollectionEditOperation::RemoveContent);
        performAction(removesFromAlbum ? "removeFromCurrentAlbum:" : "deletePhotos:", sender);
    });
    addActionHandler("removeFromCurrentAlbum:", withPhotoList([this](const AssetList& photos, QObject*) {
        if (const PHAssetCollectionPtr album = shownAlbum(m_assetCollection))
            PhotoLibraryManager::removeAssetsFromAlbum(photos, album, windowUndoManager());
    }));
    addActionHandler("deletePhotos:", withPhotos([this](const AssetList& photos, QObject*) {
        PhotoLibraryManager::deleteAssets(photos, windowUndoManager());
    }));

    addActionHandler("applyStarRating:", withPhotos([this](const AssetList& photos, QObject* sender) {
        if (const std::optional<qint64> rating = CommandSender::tag(sender))
            PhotoLibraryManager::setStarRating(int(*rating), photos, windowUndoManager());
    }));
    addActionHandler("increaseStarRating:", withPhotoList([this](const AssetList& photos, QObject*) {
        stepStarRatings(photos, +1, windowUndoManager(), MainViewerStrings::increaseStarRating());
    }));
    addActionHandler("decreaseStarRating:", withPhotoList([this](const AssetList& photos, QObject*) {
        stepStarRatings(photos, -1, windowUndoManager(), MainViewerStrings::decreaseStarRating());
    }));
    addActionHandler("toggleFavorite:", withPhotoList([this](const AssetList& photos, QObject* sender) {
        const std::optional<qint64> tag = CommandSender::tag(sender);
        if (tag != 1 && tag != 2)
            return;
        FavoritesByAsset favorites;
        for (const PHAssetPtr& photo : photos)
            favorites[photo] = *tag == 2;
        PhotoLibraryManager::setFavorites(photos, favorites, windowUndoManager());
    }));

    addActionHandler("addKeyword:", withPhotos([this](const AssetList& photos, QObject* sender) {
        const std::optional<QString> title = CommandSender::representedString(sender);
        if (!title || title->isEmpty())
            return;
        PhotoLibraryManager::KeywordTitlesByAsset titles;
        for (const PHAssetPtr& photo : photos)
            titles[photo] = {*title};
        PhotoLibraryManager::addKeywords(titles, windowUndoManager());
    }));
    addActionHandler("removeKeyword:", withPhotos([this](const AssetList& photos, QObject* sender) {
        const std::optional<QString> title = CommandSender::representedString(sender);
        if (title && !title->isEmpty())
            PhotoLibraryManager::removeKeywordTitles({*title}, photos, windowUndoManager());
    }));
    addActionHandler("removeAllKeywords:", withPhotos([this](const AssetList& photos, QObject*) {
        PhotoLibraryManager::KeywordTitlesByAsset titles;
        for (const PHAssetPtr& photo : photos) {
            if (std::optional<QSet<QString>> own = PHAssetExtension::morvaneFetchKeywordTitles(*photo))
                titles[photo] = std::move(*own);
        }
        PhotoLibraryManager::removeKeywords(titles, {}, windowUndoManager());
    }));

    addActionHandler("addToAlbum:", withPhotos([this](const AssetList& photos, QObject* sender) {
        if (const PHAssetCollectionPtr album = CommandSender::representedAlbum(sender))
            PhotoLibraryManager::addAssetsToAlbum(photos, album, windowUndoManager());
    }));
    addActionHandler("removeFromAlbum:", withPhotos([this](const AssetList& photos, QObject* sender) {
        if (const PHAssetCollectionPtr album = CommandSender::representedAlbum(sender))
            PhotoLibraryManager::removeAssetsFromAlbum(photos, album, windowUndoManager());
    }));
    addActionHandler("moveToAlbum:", withPhotos([this](const AssetList& photos, QObject* sender) {
        const PHAssetCollectionPtr target = CommandSender::representedAlbum(sender);
        const PHAssetCollectionPtr current = shownAlbum(m_assetCollection);
        if (!target || !current)
            return;
        UndoManager* undoManager = windowUndoManager();
        inUndoGroup(undoManager, MainViewerStrings::movePhotosToAlbum(), [&] {
            PhotoLibraryManager::removeAssetsFromAlbum(photos, current, undoManager);
            PhotoLibraryManager::addAssetsToAlbum(photos, target, undoManager);
        });
    }));
}

void MainViewerViewController::moveSelectionKeepingFocus(const std::function<void(AssetCollection&)>& move)
{
    QWidget* window = isViewLoaded() ? view()->window() : nullptr;
    // Typing goes on in the same field for the newly selected photo: the field gives up the focus first, so that
    // what was typed is taken for the photo it was typed for.
    QPointer<QWidget> remembered;
    if (window) {
        QWidget* focus = window->focusWidget();
        if (focus && isTextEditor(focus)) {
            remembered = effectiveFirstResponder(window);
            focus->clearFocus();
            if (window->focusWidget() == focus && focus->hasFocus())
                return;
        }
    }
    if (m_assetCollection)
        move(*m_assetCollection);
    if (remembered)
        remembered->setFocus(Qt::OtherFocusReason);
}
