/*
 * Supplies viewer tests with one generated demo library per process and a harness that runs a
 * viewer on it. The harness keeps its defaults while viewers come and go, so a test can check what
 * survives a relaunch.
 */
#include "viewer/tests/ViewerTestSupport.h"

#include "library/AssetCollectionSupport.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "viewer/MainViewerViewController.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

// The first call generates the library, so a failure there is reported in whichever test made that
// call and is not retried.
DemoLibrary& DemoLibrary::shared()
{
    static DemoLibrary* demo = new DemoLibrary; // kept for the whole test program
    return *demo;
}

// Inside the test program's private home, which goes at exit with the library that is never closed.
DemoLibrary::DemoLibrary()
    : m_dir(QDir::home().filePath(QStringLiteral("demo-XXXXXX")))
{
    m_path = m_dir.filePath(QStringLiteral("Demo.photolibrary"));
    QString error;
    if (!DemoLibraryGenerator::generate(m_path, 60, &error))
        ADD_FAILURE() << "demo library: " << error.toStdString();
    m_library = PHPhotoLibrary::open(m_path, &error);
    if (!m_library)
        ADD_FAILURE() << "demo library: " << error.toStdString();
}

// The first match wins if titles repeat. A missing album fails the test without stopping it, so
// callers must be ready for null.
PHAssetCollectionPtr DemoLibrary::album(const QString& title) const
{
    const auto albums = PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::Album,
                                                                 PHAssetCollectionSubtype::Any, PHFetchOptions(m_library));
    for (const auto& album : albums)
        if (album && album->localizedTitle() == title)
            return album;
    ADD_FAILURE() << "no album " << title.toStdString();
    return nullptr;
}

ViewerHarness::ViewerHarness()
{
    AssetCollectionSupport::setLibraryForTesting(DemoLibrary::shared().library());
    m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("Defaults.plist")));
    makeViewer();
}

ViewerHarness::~ViewerHarness()
{
    m_viewer.reset();
    AssetCollectionSupport::setLibraryForTesting(nullptr);
}

void ViewerHarness::makeViewer()
{
    m_viewer = std::make_unique<MainViewerViewController>(nullptr, m_defaults.get());
    m_viewer->view()->resize(900, 700);
}

// The signal is invoked by name and runs its slots before returning; the process itself goes on.
void ViewerHarness::quit()
{
    // The application's will-terminate notification, as quitting delivers it; the viewer saves on its own.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
}

// Quitting comes first because the old viewer must still exist to save.
void ViewerHarness::restart()
{
    quit();
    relaunch();
}

void ViewerHarness::relaunch()
{
    // Without this reset, the assignment in makeViewer() would build the new viewer before
    // destroying the old one, and both would briefly share the defaults.
    m_viewer.reset();
    makeViewer();
}
