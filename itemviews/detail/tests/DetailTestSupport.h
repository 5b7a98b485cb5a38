#pragma once

// The detail presentations inside a real viewer in a main window, over the manager's own library with photos whose
// originals are real JPEG files (or missing, where a test wants that).

#include "ui/base/WindowNotifier.h"
#include "library/CollectionAssetCollection.h"
#include "library/tests/ManagedLibrary.h"
#include "platform/defaults/UserDefaults.h"
#include "viewer/MainViewerViewController.h"
#include "ui/window/MainWindow.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class PhotoCompareViewController;
class PhotoSingleViewController;

// Records the notices the window would show.
class RecordingNotifier : public QObject, public WindowNotifier {
public:
    void showNotifier(const QString& title, const std::optional<QString>& subtitle, bool warning) override
    {
        notices.append((warning ? QStringLiteral("⚠ ") : QString()) + title + QStringLiteral(" / ") + subtitle.value_or(QString()));
    }
    QStringList notices;
};

namespace DetailTestSupport {

// `count` photos whose originals are JPEG files of `size`, each in its own colours.
AssetList addPhotos(int count, QSize size = QSize(600, 400));
// A grey JPEG of `size` written a row at a time (a 30,000 × 20,000 one never exists whole in memory).
PHAssetPtr addHugePhoto(QSize size);
// A photo whose original is not there.
PHAssetPtr addMissingPhoto();
PHAssetCollectionPtr addAlbum(const AssetList& photos);
// The photo as the library has it now.
PHAssetPtr current(const PHAssetPtr& photo);

} // namespace DetailTestSupport

class DetailWindow {
public:
    DetailWindow();
    ~DetailWindow();

    // Shows the album (nothing selected) in the viewer, the window on screen.
    void show(const PHAssetCollectionPtr& album);
    void showSingle();
    void showCompare();

    MainViewerViewController* viewer() const { return m_viewer.get(); }
    PhotoSingleViewController* single() const;
    PhotoCompareViewController* compare() const;
    AssetCollectionPtr collection() const { return m_viewer->assetCollection(); }
    MainWindow& window() { return m_window; }
    RecordingNotifier& notifier() { return m_notifier; }

private:
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("Defaults.plist"))};
    MainWindow m_window;
    RecordingNotifier m_notifier;
    std::unique_ptr<MainViewerViewController> m_viewer;
};
