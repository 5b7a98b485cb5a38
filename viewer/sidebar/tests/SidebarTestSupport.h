#pragma once

// The sidebar's tests run on a demo library made once per test program and opened by the library gateway. Tests
// that change the album tree do it inside folders of their own, so they never see each other's changes.

#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryTask.h"
#include "platform/core/UndoManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/testing/EventPump.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "ui/window/MainWindow.h"
#include "viewer/sidebar/MainSidebarModel.h"
#include "viewer/sidebar/MainSidebarOutlineView.h"
#include "viewer/sidebar/MainSidebarStrings.h"
#include "viewer/sidebar/MainSidebarViewController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class SidebarLibrary {
public:
    static SidebarLibrary& instance()
    {
        static SidebarLibrary library;
        return library;
    }
    PHPhotoLibraryPtr library() const { return m_library; }

private:
    SidebarLibrary()
    {
        const QString path = m_dir.filePath(QStringLiteral("Demo.photolibrary"));
        QString error;
        EXPECT_TRUE(DemoLibraryGenerator::generate(path, 24, &error)) << error.toStdString();
        EXPECT_TRUE(PHPhotosPreferences::setCurrentLibrary(path, &error)) << error.toStdString();
        m_library = PhotoLibraryManager::photoLibrary();
        EXPECT_TRUE(m_library);
    }
    QTemporaryDir m_dir;
    PHPhotoLibraryPtr m_library;
};

class SidebarLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SidebarLibrary::instance(); }
};
inline ::testing::Environment* const kSidebarLibraryEnvironment =
    ::testing::AddGlobalTestEnvironment(new SidebarLibraryEnvironment);

// A unique name per use, so tests never collide.
inline QString uniqueName(const QString& stem)
{
    static int counter = 0;
    return QStringLiteral("%1 %2").arg(stem).arg(++counter);
}

// Albums and folders added directly (no change notification; a sidebar made afterwards sees them).
struct TreeBuilder {
    PHLibraryBuilder builder{PhotoLibraryManager::photoLibrary()};
    QString folder(const QString& title, const QString& parent = {}) { return builder.addFolder(title, parent); }
    QString album(const QString& title, const QString& parent = {}, const QStringList& photos = {})
    {
        return builder.addAlbum(title, photos, parent);
    }
    void commit()
    {
        QString error;
        EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    }
};

// The first photos of the library, in creation order.
inline AssetList libraryPhotos(int count)
{
    PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
    options.setSortDescriptors({PHSortDescriptor{QStringLiteral("creationDate"), true}});
    AssetList photos;
    for (const PHAssetPtr& photo : PHAsset::fetchAssets(options)) {
        if (int(photos.size()) == count)
            break;
        photos.push_back(photo);
    }
    return photos;
}

// A sidebar in a main window, with a window controller that records what it is handed.
struct SidebarHarness {
    MainWindow window;
    std::unique_ptr<MainSidebarViewController> controller = std::make_unique<MainSidebarViewController>();
    QObject owner;
    MainSidebarViewController::CollectionPtr shown;
    int pushes = 0;

    SidebarHarness()
    {
        controller->setWindowController(
            &owner, [this] { return shown; },
            [this](const MainSidebarViewController::CollectionPtr& collection) {
                shown = collection;
                ++pushes;
            });
        window.setCentralWidget(controller->view());
        window.resize(300, 700);
        window.show();
        EXPECT_TRUE(pumpUntil([this] { return controller->topLevelItems().has_value(); }, 10000));
    }

    MainSidebarModel* model() const { return controller->model(); }
    MainSidebarOutlineView* outline() const { return controller->outlineView(); }

    // The row of the item the titles name, from the top-level group down ("My Albums", "Travel", "Europe").
    QModelIndex find(const QStringList& titles) const
    {
        QModelIndex parent;
        QModelIndex found;
        for (const QString& title : titles) {
            found = QModelIndex();
            for (int row = 0; row < model()->rowCount(parent); ++row) {
                const QModelIndex index = model()->index(row, 0, parent);
                if (index.data().toString() == title) {
                    found = index;
                    break;
                }
            }
            if (!found.isValid())
                return {};
            parent = found;
        }
        return found;
    }
    QStringList childTitles(const QModelIndex& parent) const
    {
        QStringList titles;
        for (int row = 0; row < model()->rowCount(parent); ++row)
            titles.append(model()->index(row, 0, parent).data().toString());
        return titles;
    }
    MainSidebarItem* item(const QModelIndex& index) const { return model()->itemForIndex(index); }
    MainSidebarItem* selectedItem() const
    {
        const QModelIndexList rows = outline()->selectionModel()->selectedRows();
        return rows.size() == 1 ? item(rows.first()) : nullptr;
    }
    UndoManager* undoManager() const { return window.undoManager(); }
};

inline void forgetSidebarState()
{
    UserDefaults::standard().removeObject(QStringLiteral("selectedCollectionIdentifiers"));
    UserDefaults::standard().removeObject(MainSidebarStrings::expandedItemsKey());
}

// Waits until the newest library change has completed, so that an undo issued next is not dropped.
inline bool waitForNewestTask()
{
    return pumpUntil([] { return !PhotoLibraryTask::tasks().empty() && PhotoLibraryTask::tasks().front()->isReady(); });
}
