// The main menu and the viewer's own menus as a user sees them when they open over a real library: titles,
// enabled items, check marks and the dash of a mixed item.
#include "app/MainMenu.h"
#include "library/CollectionAssetCollection.h"
#include "library/LibraryTypes.h"
#include "platform/actions/ActionRouter.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/widgets/MenuItemMixedState.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/tests/MenuTestSupport.h"
#include "viewer/tests/ViewerTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The library gateway's own reads (which photos an album holds) go to the demo library too, as in the
// application, where the gateway and the shown collections share one library.
class DemoLibraryIsCurrent : public ::testing::Environment {
public:
    // Runs once before the first test of the program, and the assertion message carries the
    // library's own error text. The path comes from the same shared DemoLibrary that the fixture's
    // tests use, so gateway reads and shown collections cannot drift apart.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(PHPhotosPreferences::setCurrentLibrary(DemoLibrary::shared().path(), &error))
            << error.toStdString();
    }
};
::testing::Environment* const demoLibraryIsCurrent = ::testing::AddGlobalTestEnvironment(new DemoLibraryIsCurrent);

// Puts the viewer in a real window together with the application's menu bar and a text field
// outside the viewer, so that menu validation can be checked against the selection, the shown
// collection and the keyboard focus.
class MainViewerMenuValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window takes ownership of this widget through setCentralWidget, so the layout and
        // the field go away with the window. The viewer's view is also reparented into it, which
        // is why TearDown has to take it out again.
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        field = new QLineEdit(content);
        field->setObjectName(QStringLiteral("fieldOutsideTheViewer"));
        layout->addWidget(field);
        layout->addWidget(viewer()->view());
        window.setCentralWidget(content);
        window.setMenuBar(MainMenu::build());
        // The sort and filter menus belong to the viewer and not to the menu bar, so they are
        // filled separately, and tests get them from viewer() instead of topMenu().
        MainMenu::fillSortMenu(viewer()->sortMenu());
        MainMenu::fillFilterMenu(viewer()->filterMenu());
        ActionRouter::shared().attachMenuBar(window.menuBar());
        ActionRouter::shared().setFallbackWindow(&window);
        window.resize(1000, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus only takes effect in an active window, so this wait has to come before
        // focusViewer().
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focusViewer();
    }

    void TearDown() override
    {
        // The viewer owns its view; the window must not delete it.
        viewer()->view()->setParent(nullptr);
    }

    MainViewerViewController* viewer() const { return harness.viewer(); }
    // Gives a borrowed pointer to whatever the viewer shows now, or null if that is another kind
    // of collection. Ask again after each showCollection() instead of keeping the result.
    CollectionAssetCollection* shown() const
    {
        return dynamic_cast<CollectionAssetCollection*>(viewer()->assetCollection().get());
    }

    void focusViewer()
    {
        QWidget* grid = viewer()->photoGridViewController()->view();
        grid->setFocusPolicy(Qt::StrongFocus);
        grid->setFocus();
        // The grid may hand the focus on to a child, so focus anywhere inside the viewer's view is
        // accepted too. A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(grid->hasFocus() || viewer()->view()->isAncestorOf(QApplication::focusWidget()));
    }

    // Takes zero-based positions in the shown collection. The collection's indexes are set first
    // because the assets passed to the viewer are read back from them; this keeps both records of
    // the selection in step.
    void select(std::initializer_list<int> positions) const
    {
        IndexSet indexes;
        for (int position : positions)
            indexes.add(position);
        viewer()->assetCollection()->setSelectionIndexes(indexes);
        viewer()->setSelectedAssets(viewer()->assetCollection()->selectedAssets());
    }

    // Compares the whole title, so a renamed menu is reported here. The failure does not stop the
    // test, which is why callers assert on the returned pointer before using it.
    QMenu* topMenu(const QString& title) const
    {
        for (QAction* item : window.menuBar()->actions())
            if (item->text() == title)
                return item->menu();
        ADD_FAILURE() << "no menu " << title.toStdString();
        return nullptr;
    }

    // Without a tag the first item with that selector is returned. Several items can share one
    // selector, as the sort keys do with sortCollection:, and then the tag tells them apart.
    static QAction* itemFor(const QMenu* menu, const QByteArray& action, std::optional<qint64> tag = std::nullopt)
    {
        for (QAction* item : MainMenu::allItems(menu))
            if (ActionRouter::selector(item) == action && (!tag || ActionRouter::tag(item) == *tag))
                return item;
        ADD_FAILURE() << "no item " << action.constData();
        return nullptr;
    }

    // Opens the menu on screen as a click would (validation runs as it is about to show) and closes it again.
    static void popUp(QMenu* menu, const std::function<void()>& look)
    {
        // popup() returns at once, unlike exec(), so the checks in look can run while the menu is
        // open. If the menu does not appear within five seconds, look is skipped.
        menu->popup(QPoint(300, 200));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        look();
        menu->hide();
    }

    // Members are destroyed in reverse order, so the window goes before the harness that holds the
    // viewer. TearDown runs earlier still, while both exist, and can therefore detach the view in
    // time.
    ViewerHarness harness;
    DemoLibrary& demo = DemoLibrary::shared();
    QMainWindow window;
    QLineEdit* field = nullptr;
};

TEST_F(MainViewerMenuValidationTest, PhotoMenuNamesTheSelectedPhotos)
{
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    ASSERT_GE(shown()->count(), 3);
    QMenu* photoMenu = topMenu(QStringLiteral("Photo"));
    ASSERT_TRUE(photoMenu);

    select({0, 1, 2});
    const AssetList photos = viewer()->selectedAssets().value_or(AssetList());
    // The expected title is worked out from the demo photos instead of being fixed. One favorite
    // among the three is enough for "Remove From Favorites" and tag 1; with none, the item reads
    // "Add To Favorites" and has tag 2.
    const bool anyFavorite = std::any_of(photos.begin(), photos.end(), [](const auto& p) { return p->isFavorite(); });
    popUp(photoMenu, [&] {
        QAction* remove = itemFor(photoMenu, "deletePhotos:");
        EXPECT_EQ(remove->text(), QStringLiteral("Delete 3 Photos"));
        EXPECT_TRUE(remove->isEnabled());
        QAction* favorite = itemFor(photoMenu, "toggleFavorite:");
        EXPECT_EQ(favorite->text(), anyFavorite ? QStringLiteral("Remove From Favorites")
                                                : QStringLiteral("Add To Favorites"));
        EXPECT_EQ(ActionRouter::tag(favorite), anyFavorite ? 1 : 2);
        EXPECT_TRUE(itemFor(photoMenu, "removeFromCurrentAlbum:")->isEnabled());
        EXPECT_FALSE(itemFor(photoMenu, "listAssetAlbums:")->isEnabled());
    });

    // A single photo drops the number from the title and enables listAssetAlbums:, which was
    // disabled for three photos.
    select({1});
    popUp(photoMenu, [&] {
        EXPECT_EQ(itemFor(photoMenu, "deletePhotos:")->text(), QStringLiteral("Delete Photo"));
        EXPECT_TRUE(itemFor(photoMenu, "listAssetAlbums:")->isEnabled());
    });

    // The selection is optional, and nullopt means there is none. The delete title then falls back
    // to the plural without a number.
    viewer()->setSelectedAssets(std::nullopt);
    popUp(photoMenu, [&] {
        QAction* remove = itemFor(photoMenu, "deletePhotos:");
        EXPECT_EQ(remove->text(), QStringLiteral("Delete Photos"));
        EXPECT_FALSE(itemFor(photoMenu, "toggleFavorite:")->isEnabled());
        EXPECT_FALSE(itemFor(photoMenu, "removeFromCurrentAlbum:")->isEnabled());
    });
}

TEST_F(MainViewerMenuValidationTest, SortMenuFollowsTheShownCollection)
{
    const PHAssetCollectionPtr library =
        PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum,
                                                 PHAssetCollectionSubtype::SmartAlbumUserLibrary,
                                                 PHFetchOptions(demo.library()))
            .firstObject();
    ASSERT_TRUE(library);
    viewer()->showCollection(library);
    QMenu* sortMenu = viewer()->sortMenu();
    popUp(sortMenu, [&] {
        // The library has a fixed order, so every sort key item must be hidden, while the order
        // item stays as a checked but disabled label.
        for (QAction* item : sortMenu->actions()) {
            if (ActionRouter::selector(item) == "sortCollection:") {
                EXPECT_FALSE(item->isVisible()) << item->text().toStdString();
            }
        }
        QAction* order = itemFor(sortMenu, "toggleSortDescending:");
        EXPECT_EQ(order->text(), QStringLiteral("Date Added"));
        EXPECT_TRUE(order->isChecked());
        EXPECT_FALSE(order->isEnabled());
    });

    const PHAssetCollectionPtr album = demo.album(QStringLiteral("Europe"));
    // The "Custom Order" title expected below depends on sort key 0, so this is checked before the
    // menu is.
    ASSERT_EQ(album->customSortKey(), 0u) << "the demo albums keep their own order";
    viewer()->showCollection(album);
    // The same menu object is opened again, so this also shows that validation brings back the
    // items it hid for the library.
    popUp(sortMenu, [&] {
        QAction* byDate = itemFor(sortMenu, "sortCollection:", qint64(PHAlbumSortKey::CreationDate));
        EXPECT_TRUE(byDate->isVisible());
        EXPECT_TRUE(byDate->isEnabled());
        EXPECT_FALSE(byDate->isChecked());
        QAction* order = itemFor(sortMenu, "toggleSortDescending:");
        EXPECT_EQ(order->text(), QStringLiteral("Custom Order"));
        EXPECT_TRUE(order->isChecked());
        EXPECT_FALSE(order->isEnabled());
        EXPECT_FALSE(itemFor(sortMenu, "toggleSortAscending:")->isEnabled());
    });
}

TEST_F(MainViewerMenuValidationTest, ExcludedKeywordShowsADash)
{
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    // The options are changed in place, and reload() follows before the menu is opened.
    shown()->filterOptions().excludeKeywordTitles = QStringList{QStringLiteral("Excluded keyword")};
    shown()->reload();
    QMenu* filterMenu = viewer()->filterMenu();
    QAction* excluded = filterMenu->addAction(QStringLiteral("Excluded keyword"));
    QAction* other = filterMenu->addAction(QStringLiteral("Other keyword"));
    for (QAction* item : {excluded, other}) {
        // The items are built by hand with the selector and the keyword as data, so validation can
        // match each one to the titles in the filter options.
        ActionRouter::setSelector(item, "filterWithKeyword:");
        item->setData(item->text());
        item->setCheckable(true);
    }
    // The check column of an item as drawn on screen.
    const auto checkColumn = [filterMenu](QAction* item) {
        // Only the leftmost 24 pixels of the row are taken, to compare the marks and leave out the
        // differing titles.
        const QRect row = filterMenu->actionGeometry(item);
        return filterMenu->grab(QRect(row.left(), row.top(), 24, row.height())).toImage();
    };

    popUp(filterMenu, [&] {
        EXPECT_TRUE(excluded->isEnabled());
        EXPECT_TRUE(MenuItemMixedState::isMixed(excluded));
        EXPECT_FALSE(excluded->isChecked());
        EXPECT_FALSE(MenuItemMixedState::isMixed(other));
        EXPECT_FALSE(other->isChecked());
        // Both items report unchecked, so isChecked() cannot tell them apart; only the drawn
        // pixels show that the dash really appears.
        EXPECT_NE(checkColumn(excluded), checkColumn(other)) << "the mixed item shows no mark";
        EXPECT_FALSE(itemFor(filterMenu, "clearBaseFilters:")->isChecked());
    });

    // The exclude list from above is still set, so both lists are filled at this point.
    shown()->filterOptions().filterKeywordTitles = QStringList{QStringLiteral("Other keyword")};
    shown()->reload();
    popUp(filterMenu, [&] {
        EXPECT_FALSE(MenuItemMixedState::isMixed(excluded)); // an include list turns the excluded ones off
        EXPECT_FALSE(excluded->isChecked());
        EXPECT_TRUE(other->isChecked());
    });
}

TEST_F(MainViewerMenuValidationTest, DeleteItemFollowsTheKeyboardFocus)
{
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    select({0, 1});
    QMenu* editMenu = topMenu(QStringLiteral("Edit"));
    ASSERT_TRUE(editMenu);

    // The two photos stay selected throughout, so the focus alone decides whether removeAssets: is
    // enabled.
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    popUp(editMenu, [&] { EXPECT_FALSE(itemFor(editMenu, "removeAssets:")->isEnabled()); });

    focusViewer();
    popUp(editMenu, [&] { EXPECT_TRUE(itemFor(editMenu, "removeAssets:")->isEnabled()); });
}

TEST_F(MainViewerMenuValidationTest, PaneItemsNameWhatTheyWillDo)
{
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    // With the keyword pane showing, its item offers to hide it, while the item of the map, which
    // is not showing, still offers to show it.
    viewer()->setControlViewController(viewer()->keywordControlViewController());
    QMenu* viewMenu = topMenu(QStringLiteral("View"));
    ASSERT_TRUE(viewMenu);
    popUp(viewMenu, [&] {
        EXPECT_EQ(itemFor(viewMenu, "editKeywords:")->text(), QStringLiteral("Hide Keywords Palette"));
        EXPECT_EQ(itemFor(viewMenu, "editLocations:")->text(), QStringLiteral("Show Geocoding Map"));
        EXPECT_TRUE(itemFor(viewMenu, "editKeywords:")->isEnabled());
    });

    viewer()->showCollection(demo.album(QStringLiteral("Family"))); // a shared album takes no photo attributes
    popUp(viewMenu, [&] { EXPECT_FALSE(itemFor(viewMenu, "editKeywords:")->isEnabled()); });
}

} // namespace
