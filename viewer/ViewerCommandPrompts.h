#pragma once

#include "library/LibraryTypes.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CollectionAssetCollection;
class MainViewerViewController;
class QWidget;

// What the viewer's commands ask of the user, and the sheets of other panes they open. Each is a replaceable
// function, so tests answer without a real dialog. A sheet whose pane is not registered leaves its command
// unavailable (nobody implements it, so its menu item stays disabled).
namespace ViewerCommandPrompts {

// "Create New Album" with a title field that holds "Untitled Album": the title on OK, none on Cancel. Modal.
using AlbumTitlePrompt = std::function<std::optional<QString>(QWidget* parent)>;
// An informational alert with one "OK" button. Modal.
using InformationAlert = std::function<void(QWidget* parent, const QString& message, const QString& informative)>;
// The open panel for GPX files as a sheet of `window`, starting in `folder` when given; `chosen` gets the files
// after OK (never called on Cancel).
using TrackLogPanel = std::function<void(QWidget* window, const std::optional<QString>& folder,
                                         std::function<void(const QList<QUrl>& files)> chosen)>;
// Presents the track-log loading sheet for the files, then the set-up sheet for the photos and the loaded tracks.
using TrackLogPresenter =
    std::function<void(MainViewerViewController* viewer, const QList<QUrl>& files, const AssetList& photos)>;
// Presents the batch title sheet for the photos and the shown album collection (none when another is shown).
using RenamePresenter = std::function<void(MainViewerViewController* viewer, const AssetList& photos,
                                           const std::shared_ptr<CollectionAssetCollection>& collection)>;

AlbumTitlePrompt& albumTitlePrompt();
InformationAlert& informationAlert();
TrackLogPanel& trackLogPanel();
// None until the geotagging sheets register themselves (before the main window is made).
TrackLogPresenter& trackLogPresenter();
// None until the batch title sheet registers itself (before the main window is made).
RenamePresenter& renamePresenter();

} // namespace ViewerCommandPrompts
