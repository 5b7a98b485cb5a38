#pragma once

// The viewer's command tests: a viewer inside a main window (whose undo manager the commands use) over the
// manager's own fresh library, where each test makes photos and albums of its own.

#include "library/CollectionAssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/tests/OperationSupport.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"
#include "platform/defaults/UserDefaults.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"

#include <QAction>
#include <QLocale>

#include <memory>

// The numbers of copied coordinates as the English locale writes them, whatever the machine's locale.
class EnglishLocaleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};
inline ::testing::Environment* const kEnglishLocaleEnvironment =
    ::testing::AddGlobalTestEnvironment(new EnglishLocaleEnvironment);

struct PhotoSpec {
    PhotoSpec(int stars = 0, QStringList keywords = {}, std::optional<PHLocation> location = {}, bool favorite = false)
        : stars(stars), keywords(std::move(keywords)), location(location), favorite(favorite)
    {
    }
    int stars = 0;
    QStringList keywords;
    std::optional<PHLocation> location;
    bool favorite = false;
};

class ViewerCommandsTest : public ::testing::Test {
protected:
    ViewerCommandsTest();
    ~ViewerCommandsTest() override;

    // A photo of its own; keywords are shared with other photos by title.
    PHAssetPtr addPhoto(const PhotoSpec& spec = {});
    AssetList addPhotos(const std::vector<PhotoSpec>& specs);
    PHAssetCollectionPtr addAlbum(const AssetList& photos);
    PHAssetCollectionPtr addSharedAlbum(const AssetList& photos);
    // Shows the album in the viewer with every photo selected.
    void showAllSelected(const PHAssetCollectionPtr& album);

    // Sends the command the way a menu item does: through the action router from the viewer's view.
    bool send(const char* action, qint64 tag = 0, const QVariant& representedObject = {});

    // Read back from the library.
    static int starsOf(const PHAssetPtr& photo);
    static QSet<QString> keywordsOf(const PHAssetPtr& photo);
    std::vector<int> starsOf(const AssetList& photos) const;
    // Every change recorded so far has completed, so an undo is not dropped.
    static bool waitUntilChangesComplete();

    UndoManager* undoManager() const { return m_window.undoManager(); }
    MainViewerViewController* viewer() const { return m_viewer.get(); }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("Defaults.plist"))};
    MainWindow m_window;
    std::unique_ptr<MainViewerViewController> m_viewer;
    QAction m_item;
};
