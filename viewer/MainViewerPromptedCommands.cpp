#include "viewer/MainViewerPromptedCommands.h"

#include "library/CollectionAssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/services/PhotosApplication.h"
#include "viewer/MainViewerStrings.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/ViewerCommandPrompts.h"

#include <QFileInfo>

namespace {

// "The item was found in the following albums:", then a line per album in fetch order.
QString albumListText(const PHFetchResult<PHAssetCollection>& albums)
{
    if (albums.count() == 0)
        return MainViewerStrings::notFoundInAnyAlbums();
    QString text = MainViewerStrings::foundInAlbums() + QLatin1Char('\n');
    for (const PHAssetCollectionPtr& album : albums) {
        const std::optional<QString> title = album->localizedTitle();
        text += QStringLiteral("\n- ") + (title ? *title : MainViewerStrings::untitledAlbum());
    }
    return text;
}

} // namespace

void MainViewerPromptedCommands::registerCommands(MainViewerViewController& viewer,
                                        const MainViewerCommands::AddHandler& addHandler)
{
    addHandler("createAlbum:", [&viewer](QObject*) {
        // The photos are made once a title was given, and a large selection makes none: the prompt opens at once.
        const std::optional<AssetSelection> selection = viewer.actionSelection();
        if (!selection || selection->isEmpty())
            return;
        UndoManager* undoManager = viewer.windowUndoManager();
        const std::optional<QString> title = ViewerCommandPrompts::albumTitlePrompt()(viewer.view());
        if (!title)
            return;
        // A large selection goes by its rows, in the order shown.
        if (selection->isLarge())
            PhotoLibraryManager::createAlbumWithAssets(
                PHOrderedAssets(selection->fetchResult(), selection->positions().ranges()), *title, nullptr, undoManager);
        else
            PhotoLibraryManager::createAlbumWithAssets(selection->assets(), *title, nullptr, undoManager);
    });
    addHandler("listAssetAlbums:", [&viewer](QObject*) {
        const std::optional<AssetSelection> selection = viewer.actionSelection();
        const PHAssetPtr only = selection && selection->count() == 1 ? selection->firstAsset() : nullptr;
        if (!only)
            return;
        const PHAsset& photo = *only;
        const auto albums = PHAssetCollection::fetchAssetCollectionsContainingAsset(
            photo, PHAssetCollectionType::Album, PhotoLibraryManager::makeFetchOptions());
        const QString message =
            PHAssetExtension::morvaneTitle(photo).value_or(photo.originalFilename().value_or(QString()));
        ViewerCommandPrompts::informationAlert()(viewer.view(), message, albumListText(albums));
    });

    addHandler("revealAsset:", [&viewer](QObject*) {
        const std::optional<AssetSelection> selection = viewer.actionSelection();
        const PHAssetPtr only = selection && selection->count() == 1 ? selection->firstAsset() : nullptr;
        if (!only)
            return;
        const QString identifier = only->localIdentifier();
        PhotosApplication::withAutomationPermission(PhotosApplication::bundleIdentifier(), &viewer, [identifier] {
            const QString& photosApplication = PhotosApplication::bundleIdentifier();
            const std::unique_ptr<PhotosApplication> application = PhotosApplication::make(photosApplication);
            if (!application)
                return;
            // Shows the photo's original selected in the file manager (else its folder).
            if (const std::optional<PhotosMediaItem> item = application->mediaItemWithID(identifier))
                item->spotlight();
        });
    });

    // The sheets of other panes: registered always, available (validation asks) once those panes have registered
    // their presenters, which may happen after the viewer was made.
    addHandler("renameAssets:", [&viewer](QObject*) {
        const std::optional<AssetList> photos = viewer.actionAssets();
        if (!photos || !ViewerCommandPrompts::renamePresenter())
            return;
        ViewerCommandPrompts::renamePresenter()(
            &viewer, *photos, std::dynamic_pointer_cast<CollectionAssetCollection>(viewer.assetCollection()));
    });
    addHandler("loadTrackLog:", [&viewer](QObject*) {
        QWidget* window = viewer.isViewLoaded() ? viewer.view()->window() : nullptr;
        if (!ViewerCommandPrompts::trackLogPresenter() || !viewer.selection() || viewer.selection()->isEmpty()
            || !window || window == viewer.view())
            return;
        // The photos are made once track logs were chosen: the panel opens at once over a large selection.
        const AssetSelection photos = *viewer.selection();
        const QVariant folder =
            viewer.defaults().objectForKey(QString::fromLatin1(MainViewerStrings::kTrackLogsPathKey));
        const std::optional<QString> start =
            folder.userType() == QMetaType::QString ? std::optional<QString>(folder.toString()) : std::nullopt;
        QPointer<MainViewerViewController> weakSelf = &viewer;
        ViewerCommandPrompts::trackLogPanel()(window, start, [weakSelf, photos](const QList<QUrl>& files) {
            if (!weakSelf || files.isEmpty())
                return;
            weakSelf->defaults().setObject(QFileInfo(files.first().toLocalFile()).absolutePath(),
                                            QString::fromLatin1(MainViewerStrings::kTrackLogsPathKey));
            // After the panel's sheet has closed.
            Dispatch::runOnMain([weakSelf, files, photos] {
                if (weakSelf && !photos.isEmpty() && ViewerCommandPrompts::trackLogPresenter())
                    ViewerCommandPrompts::trackLogPresenter()(weakSelf, files, photos.assets());
            });
        });
    });
}
