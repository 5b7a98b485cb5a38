/*
 * Checks how the album, remove and keyword menus are filled, comparing the titles, selectors and
 * data of real menus with fixed expectations. Album menus take the full route: adopt() ties a menu
 * to the action router and the delegate, openMenu() announces the opening, and menuNeedsUpdate()
 * then fills it and adopts the submenus it creates. The remove and keyword menus are filled by
 * direct calls. The fixture installs the shared photo library before each test and takes it out
 * afterwards, and the tests only read from it.
 */
#include "viewer/OnDemandMenus.h"

#include "library/AssetCollectionSupport.h"
#include "library/CollectionAssetCollection.h"
#include "platform/actions/ActionRouter.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/actions/Responder.h"
#include "viewer/tests/MenuLibrary.h"
#include "viewer/tests/MenuTestSupport.h"

#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills the album menus as the viewer does, for the album shown.
class AlbumMenuDelegate : public Responder {
public:
    PHAssetCollectionPtr currentAlbum;
    void adopt(QMenu* menu)
    {
        ActionRouter::shared().attachMenu(menu);
        ActionRouter::setMenuDelegate(menu, this);
    }
    void menuNeedsUpdate(QMenu* menu) override
    {
        // The callback hooks a folder's submenu up like its parent, so nesting needs no filling in
        // advance: "Older" is created and adopted only once "Trips" opens.
        OnDemandMenus::fillAlbumMenu(menu, currentAlbum, [this](QMenu* submenu) { adopt(submenu); });
    }
};

class OnDemandMenusTest : public ::testing::Test {
protected:
    // The library is set through a static call, so the destructor has to undo it, or later
    // fixtures in the same program would inherit it.
    OnDemandMenusTest() { AssetCollectionSupport::setLibraryForTesting(MenuLibrary::shared().library()); }
    ~OnDemandMenusTest() override { AssetCollectionSupport::setLibraryForTesting(nullptr); }

    // The object name tells the filling code which kind of menu it has, so one delegate can serve
    // both the add and the move menu. The single fixed item shows that filling leaves it alone,
    // and it is why the tests skip one action with mid(1).
    static std::unique_ptr<QMenu> albumMenu(const QString& identifier)
    {
        auto menu = std::make_unique<QMenu>();
        menu->setObjectName(identifier);
        menu->addAction(QStringLiteral("Fixed"));
        return menu;
    }

    MenuLibrary& library = MenuLibrary::shared();
    // Outlives the menus, which are locals of the test bodies, so the pointer given to
    // setMenuDelegate() stays valid as long as they exist.
    AlbumMenuDelegate delegate;
};

} // namespace

TEST_F(OnDemandMenusTest, AlbumMenusListTheTopLevelAfterTheFixedItemsAndNestFolders)
{
    const auto menu = albumMenu(OnDemandMenus::addToAlbumMenu);
    delegate.adopt(menu.get());
    // Shared albums are not among the library's top-level user collections; user smart albums are left out.
    const QStringList topLevel{"Fixed", "Trips ▸", "Empty ▸", "Beach", "Zoo", "apple", "Big", "All", "X", "Y"};
    // The second opening catches a fill that appends without first removing its earlier items,
    // which would list "Trips" to "Y" twice.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        openMenu(menu.get());
        EXPECT_EQ(itemTitles(menu.get()), topLevel);
    }
    // Folder items are checked along with the albums: they carry the same tag and selector
    // although they open a submenu.
    for (QAction* item : menu->actions().mid(1)) {
        EXPECT_EQ(ActionRouter::tag(item), OnDemandMenus::onDemandTag);
        EXPECT_EQ(ActionRouter::selector(item), QByteArray("addToAlbum:"));
    }
    const QAction* beach = itemTitled(menu.get(), "Beach");
    ASSERT_TRUE(beach);
    // Identifiers are compared because the menu and the test fetch the album separately and need
    // not hold the same object.
    EXPECT_EQ(beach->data().value<PHAssetCollectionPtr>()->localIdentifier(),
              library.album("Beach")->localIdentifier());

    QMenu* trips = submenuTitled(menu.get(), "Trips ▸");
    ASSERT_TRUE(trips);
    // The submenu takes over its parent's identifier, from which its own filling gets the selector
    // and the rule on leaving out the shown album.
    EXPECT_EQ(trips->objectName(), OnDemandMenus::addToAlbumMenu);
    EXPECT_EQ(itemTitles(trips), QStringList{}); // filled only when it opens
    openMenu(trips);
    openMenu(trips);
    EXPECT_EQ(itemTitles(trips), (QStringList{"Alps", "Older ▸"}));
    QMenu* older = submenuTitled(trips, "Older ▸");
    ASSERT_TRUE(older);
    openMenu(older);
    EXPECT_EQ(itemTitles(older), QStringList{"Rome"});

    // A folder without albums still gets a submenu, not a plain item, and opening it adds no
    // placeholder.
    QMenu* empty = submenuTitled(menu.get(), "Empty ▸");
    ASSERT_TRUE(empty);
    openMenu(empty);
    EXPECT_EQ(itemTitles(empty), QStringList{});
}

TEST_F(OnDemandMenusTest, TheMoveMenuLeavesOutTheShownAlbumAlsoInsideFolders)
{
    // "Alps" lies inside "Trips", so the exclusion has to reach nested menus. Only the move menu
    // applies it; the add menu still offers the shown album.
    delegate.currentAlbum = library.album("Alps");
    struct Case {
        const QString& identifier;
        QStringList inTrips;
    } const cases[] = {{OnDemandMenus::moveToAlbumMenu, {"Older ▸"}}, {OnDemandMenus::addToAlbumMenu, {"Alps", "Older ▸"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        const auto menu = albumMenu(c.identifier);
        delegate.adopt(menu.get());
        openMenu(menu.get());
        QMenu* trips = submenuTitled(menu.get(), "Trips ▸");
        ASSERT_TRUE(trips);
        openMenu(trips);
        EXPECT_EQ(itemTitles(trips), c.inTrips);
        // value(0) gives null for an empty list, where indexing would be invalid. The first item
        // is the folder "Older" in the move menu and the album "Alps" in the add menu.
        EXPECT_EQ(ActionRouter::selector(trips->actions().value(0)),
                  c.identifier == OnDemandMenus::moveToAlbumMenu ? QByteArray("moveToAlbum:") : QByteArray("addToAlbum:"));
    }
}

TEST_F(OnDemandMenusTest, TheRemoveMenuListsTheAlbumsCommonToFewerThanAHundredPhotos)
{
    const QString tooMany = QStringLiteral("Too Many Photos Selected");
    // p100 is only in "X" and p101 only in "Y". The third photo, p0, is in many albums, but they
    // must not appear, since an album has to hold every photo.
    AssetList firstTwoApart = library.photos(100, 102);
    firstTwoApart.push_back(library.photos(0, 1).front());
    // A missing list and an empty one differ: the first gives the notice, the second adds nothing.
    // For p0 and p1, "Rome" lacks p1 and "Zoo" lacks p0, which leaves five albums, sorted with
    // capitals before "apple". With p0 to p98 only "All" and "Big" remain. One photo more and the
    // notice replaces them, although both albums hold all 100.
    struct Case {
        const char* name;
        std::optional<AssetList> photos;
        QStringList items;
    } const cases[] = {
        {"no action photos", std::nullopt, {"Fixed", tooMany}},
        {"no photo", AssetList(), {"Fixed"}},
        {"two photos", library.photos(0, 2), {"Fixed", "All", "Alps", "Beach", "Big", "apple"}},
        {"99 photos", library.photos(0, 99), {"Fixed", "All", "Big"}},
        {"100 photos", library.photos(0, 100), {"Fixed", tooMany}},
        {"the first two share no album", firstTwoApart, {"Fixed"}},
    };
    // One menu serves all the cases in turn, so each also proves that the items of the case before
    // are gone.
    const auto menu = albumMenu(OnDemandMenus::removeFromAlbumMenu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnDemandMenus::fillRemoveFromAlbumMenu(menu.get(), c.photos);
        EXPECT_EQ(itemTitles(menu.get()), c.items);
        for (QAction* item : menu->actions().mid(1)) {
            EXPECT_EQ(ActionRouter::selector(item), QByteArray("removeFromAlbum:"));
            // The notice shares the selector of the album items and differs by having no data.
            EXPECT_EQ(item->text() == tooMany, !item->data().isValid());
        }
    }
}

TEST_F(OnDemandMenusTest, KeywordTitlesListThePaletteFirstThenTheFiltersInCodePointOrder)
{
    CollectionFilterOptions options;
    // "apple" is in both filter lists but may appear once. With the palette "Sun", "Sea", that
    // order is kept, "Sun" is dropped from the filters as already listed, and "Mountain", "Zebra",
    // "apple" follow. Without a palette "Sun" takes its sorted place.
    options.filterKeywordTitles = QStringList{"apple", "Sun", "Zebra"};
    options.excludeKeywordTitles = QStringList{"Mountain", "apple"};
    const CollectionAssetCollection collection(library.album("Beach"), options);
    struct Case {
        const char* name;
        QStringList palette;
        const FetchedAssetCollection* filterable;
        QStringList titles;
    } const cases[] = {
        {"palette and filters", {"Sun", "Sea"}, &collection, {"Sun", "Sea", "Mountain", "Zebra", "apple"}},
        {"no palette", {}, &collection, {"Mountain", "Sun", "Zebra", "apple"}},
        {"not filterable", {"Sun", "Sea"}, nullptr, {"Sun", "Sea"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OnDemandMenus::keywordTitles(c.palette, c.filterable), c.titles);
    }
}

TEST_F(OnDemandMenusTest, RefilledKeywordMenusKeepTheirPlaceAndNeverDuplicate)
{
    QMenu filter;
    filter.addAction(QStringLiteral("Show All"));
    filter.addSeparator();
    filter.addAction(QStringLiteral("Trailing"));
    QMenu add;
    add.setObjectName(OnDemandMenus::addKeywordMenu);
    add.addSeparator();
    add.addAction(QStringLiteral("New Keyword…"));

    OnDemandMenus::fillFilterMenu(&filter, {"Sun", "Sea"});
    // The first filling goes at the end; later ones where the previous items were, even with fixed items after them.
    EXPECT_EQ(itemTitles(&filter), (QStringList{"Show All", "-", "Trailing", "Sun", "Sea"}));
    // Gives the filled block a fixed item behind it, so a refill that simply appended would land
    // in the wrong place.
    filter.addAction(QStringLiteral("Added later"));
    for (int opening = 0; opening < 2; ++opening) {
        OnDemandMenus::fillFilterMenu(&filter, {"Sea", "Zebra", "apple"});
        EXPECT_EQ(itemTitles(&filter), (QStringList{"Show All", "-", "Trailing", "Sea", "Zebra", "apple", "Added later"}));
    }
    EXPECT_EQ(ActionRouter::selector(itemTitled(&filter, "Zebra")), QByteArray("filterWithKeyword:"));
    EXPECT_EQ(itemTitled(&filter, "Zebra")->data().toString(), QStringLiteral("Zebra"));

    // Here even the first filling goes to the top, before the separator, unlike in the filter
    // menu.
    for (int opening = 0; opening < 2; ++opening)
        OnDemandMenus::fillKeywordMenu(&add, {"Sun", "Sea"});
    EXPECT_EQ(itemTitles(&add), (QStringList{"Sun", "Sea", "-", "New Keyword…"}));
    EXPECT_EQ(ActionRouter::selector(itemTitled(&add, "Sea")), QByteArray("addKeyword:"));
    // The new name changes the selector for the next filling, yet the items added under the old
    // name are still found and replaced.
    add.setObjectName(OnDemandMenus::removeKeywordMenu);
    OnDemandMenus::fillKeywordMenu(&add, {"Moon"});
    EXPECT_EQ(itemTitles(&add), (QStringList{"Moon", "-", "New Keyword…"}));
    EXPECT_EQ(ActionRouter::selector(itemTitled(&add, "Moon")), QByteArray("removeKeyword:"));
}
