#pragma once

#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QTemporaryDir>

#include <memory>

class MainViewerViewController;

// The demo library (generated once per test program, read only) that the viewer tests show.
class DemoLibrary {
public:
    static DemoLibrary& shared();
    const PHPhotoLibraryPtr& library() const { return m_library; }
    const QString& path() const { return m_path; }
    // An album or shared album by title.
    PHAssetCollectionPtr album(const QString& title) const;

private:
    DemoLibrary();
    QTemporaryDir m_dir;
    QString m_path;
    PHPhotoLibraryPtr m_library;
};

// A viewer over fresh user defaults of its own, pointed at the demo library; restart() makes a new viewer on the
// same defaults, as a relaunch would.
class ViewerHarness {
public:
    ViewerHarness();
    ~ViewerHarness();

    MainViewerViewController* viewer() const { return m_viewer.get(); }
    UserDefaults& defaults() const { return *m_defaults; }
    // Quits the viewer (its will-terminate work) and starts a new one on the same defaults.
    void restart();
    void quit();
    // A new viewer on the same defaults without the quit-time work (the defaults were changed from outside).
    void relaunch();

private:
    void makeViewer();

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<MainViewerViewController> m_viewer;
};
