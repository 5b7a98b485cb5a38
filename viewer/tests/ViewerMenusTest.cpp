/*
 * Checks what the viewer puts into its keyword and album menus when they open. The fixture points
 * the process-wide library and palette manager at test data, then builds a viewer over them, and
 * undoes this in reverse. Each test shows an album, selects photos, opens a menu with the viewer
 * as its delegate and compares the titles. Submenus are opened one by one, parent before child, as
 * a user would reach them.
 */
#include "keywords/palettes/KeywordPaletteManager.h"
#include "library/AssetCollectionSupport.h"
#include "library/CollectionAssetCollection.h"
#include "platform/actions/ActionRouter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/plist/PropertyList.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/OnDemandMenus.h"
#include "viewer/tests/MenuLibrary.h"
#include "viewer/tests/MenuTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// A viewer over the menu library, its own defaults and its own keyword palettes (first palette: Sun, Sea).
class ViewerMenusTest : public ::testing::Test {
protected:
    ViewerMenusTest()
    {
        // The library has to be in place before the viewer is constructed further down.
        AssetCollectionSupport::setLibraryForTesting(library.library());
        QDir(dir.path()).mkpath(QStringLiteral("support"));
        const QVariantMap palette{{"uuid", QStringLiteral("0A0A0A0A-0000-4000-8000-0000000000AA")},
                                  {"name", "Outdoors"},
                                  {"keywords", QVariantList{"Sun", "Sea"}}};
        PropertyList::write(dir.filePath(QStringLiteral("support/KeywordPalettes.plist")),
                            QVariantMap{{"version", 99}, {"palettes", QVariantList{palette}}},
                            PropertyList::Format::Binary);
        // The manager is a singleton that outlives this fixture, so the lambda holds its own copy
        // of the path. The palette file is already written by now, so a load through this provider
        // finds it.
        KeywordPaletteManager::shared().setApplicationSupportURLProvider(
            [path = dir.filePath(QStringLiteral("support"))]() -> std::optional<QString> { return path; });
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("Defaults.plist")));
        viewer = std::make_unique<MainViewerViewController>(nullptr, defaults.get());
        viewer->view()->resize(800, 600);
    }
    ~ViewerMenusTest() override
    {
        // The viewer goes first, while the library and palettes it was built on are still set.
        // Clearing both afterwards keeps the next test from inheriting a path into a deleted
        // folder.
        viewer.reset();
        KeywordPaletteManager::shared().setApplicationSupportURLProvider({});
        AssetCollectionSupport::setLibraryForTesting(nullptr);
    }

    void show(const QString& album, const AssetList& selected)
    {
        viewer->showCollection(library.album(album));
        viewer->setSelectedAssets(selected);
    }
    // What the viewer's validation does with the item that carries a keyword or album submenu.
    void adopt(QMenu* menu)
    {
        ActionRouter::shared().attachMenu(menu);
        ActionRouter::setMenuDelegate(menu, viewer.get());
    }
    // The identifier, set as the object name before the viewer becomes delegate, is all that tells
    // one submenu from another here. The caller owns the menu, which dies with the test body,
    // before the viewer.
    std::unique_ptr<QMenu> submenu(const QString& identifier)
    {
        auto menu = std::make_unique<QMenu>();
        menu->setObjectName(identifier);
        adopt(menu.get());
        return menu;
    }

    MenuLibrary& library = MenuLibrary::shared();
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<MainViewerViewController> viewer;
};

} // namespace

TEST_F(ViewerMenusTest, TheFilterMenuListsThePaletteFirstAndNeverDuplicatesOnReopening)
{
    show(QStringLiteral("Beach"), library.photos(0, 1));
    auto* shown = dynamic_cast<CollectionAssetCollection*>(viewer->assetCollection().get());
    ASSERT_TRUE(shown);
    // Sea is also in the palette, so it would show up twice if the two sources were simply joined.
    shown->filterOptions().filterKeywordTitles = QStringList{"apple", "Sea", "Zebra"};
    QMenu* filter = viewer->filterMenu();
    filter->addAction(QStringLiteral("Show All"));
    filter->addSeparator();

    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        openMenu(filter);
        // The palette gives Sun and Sea; of apple, Sea and Zebra only Zebra and apple are left to
        // add. The fixed items stay on top, and later openings must replace the keywords, not
        // append them.
        EXPECT_EQ(itemTitles(filter), (QStringList{"Show All", "-", "Sun", "Sea", "Zebra", "apple"}));
    }
    for (const QString keyword : {"addKeyword", "removeKeyword"}) {
        const auto menu = submenu(keyword);
        // Here the fixed separator must end up below the keywords, unlike in the filter menu,
        // where they follow it.
        menu->addSeparator();
        openMenu(menu.get());
        openMenu(menu.get());
        EXPECT_EQ(itemTitles(menu.get()), (QStringList{"Sun", "Sea", "Zebra", "apple", "-"}));
    }
}

TEST_F(ViewerMenusTest, AlbumMenusNestFoldersAndMovingNeverOffersTheShownAlbum)
{
    show(QStringLiteral("Alps"), library.photos(0, 2));
    for (const QString identifier : {"addToAlbum", "moveToAlbum"}) {
        SCOPED_TRACE(identifier.toStdString());
        const auto menu = submenu(identifier);
        openMenu(menu.get());
        QMenu* trips = submenuTitled(menu.get(), "Trips ▸");
        ASSERT_TRUE(trips);
        openMenu(trips);
        const bool move = identifier == QLatin1String("moveToAlbum");
        // Alps is the album on show, so moving leaves it out, while its sibling folder Older stays
        // in both menus.
        EXPECT_EQ(itemTitles(trips), move ? QStringList{"Older ▸"} : (QStringList{"Alps", "Older ▸"}));
        QMenu* older = submenuTitled(trips, "Older ▸");
        ASSERT_TRUE(older);
        openMenu(older);
        EXPECT_EQ(itemTitles(older), QStringList{"Rome"});
    }
}

TEST_F(ViewerMenusTest, RemovingFromAlbumsStopsAtAHundredPhotos)
{
    const auto menu = submenu(QStringLiteral("removeFromAlbum"));
    show(QStringLiteral("All"), library.photos(0, 99));
    openMenu(menu.get());
    EXPECT_EQ(itemTitles(menu.get()), (QStringList{"All", "Big"}));
    // The same menu is reopened with the selection one step larger, so the album titles from the
    // first opening must give way to the single notice.
    viewer->setSelectedAssets(library.photos(0, 100));
    openMenu(menu.get());
    EXPECT_EQ(itemTitles(menu.get()), QStringList{"Too Many Photos Selected"});
}
