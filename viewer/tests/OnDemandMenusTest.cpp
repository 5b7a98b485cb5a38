#include "viewer/OnDemandMenus.h"

#include "library/AssetCollectionSupport.h"
#include "library/CollectionAssetCollection.h"
#include "platform/actions/ActionRouter.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "viewer/MenuDelegate.h"
#include "viewer/tests/MenuTestSupport.h"

#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Photos p0…p101 and, in this order at the top level: folder "Trips" (album "Alps" [p0 p1], folder "Older" with
// album "Rome" [p0]), folder "Empty", albums "Beach" [p0 p1 p2], "Zoo" [p1], "apple" [p0 p1], shared album
// "Family" [p0], user smart album "Smart", albums "Big" and "All" [p0…p99], "X" [p100], "Y" [p101].
class MenuLibrary {
public:
    static MenuLibrary& shared()
    {
        static MenuLibrary* library = new MenuLibrary; // kept for the whole test program
        return *library;
    }
    const PHPhotoLibraryPtr& library() const { return m_library; }
    AssetList photos(int from, int to) const
    {
        return {m_photos.begin() + from, m_photos.begin() + to};
    }
    PHAssetCollectionPtr album(const QString& title) const
    {
        return PHAssetCollection::fetchAssetCollections({m_albums.value(title)}, PHFetchOptions(m_library))
            .firstObject();
    }

private:
    MenuLibrary()
    {
        QString error;
        m_library = PHPhotoLibrary::create(m_dir.filePath(QStringLiteral("Menus.photolibrary")), &error);
        if (!m_library) {
            ADD_FAILURE() << error.toStdString();
            return;
        }
        PHLibraryBuilder builder(m_library);
        QStringList ids;
        for (int i = 0; i < 102; ++i) {
            PHAssetRecord record;
            record.originalPath = QStringLiteral("/nonexistent/p%1.jpg").arg(i);
            record.originalFilename = QStringLiteral("p%1.jpg").arg(i);
            record.creationDate = QDateTime(QDate(2022, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i);
            ids.append(builder.addAsset(record)->localIdentifier());
        }
        const QString trips = builder.addFolder(QStringLiteral("Trips"));
        m_albums["Alps"] = builder.addAlbum(QStringLiteral("Alps"), ids.mid(0, 2), trips);
        const QString older = builder.addFolder(QStringLiteral("Older"), trips);
        m_albums["Rome"] = builder.addAlbum(QStringLiteral("Rome"), ids.mid(0, 1), older);
        builder.addFolder(QStringLiteral("Empty"));
        m_albums["Beach"] = builder.addAlbum(QStringLiteral("Beach"), ids.mid(0, 3));
        m_albums["Zoo"] = builder.addAlbum(QStringLiteral("Zoo"), ids.mid(1, 1));
        m_albums["apple"] = builder.addAlbum(QStringLiteral("apple"), ids.mid(0, 2));
        m_albums["Family"] = builder.addSharedAlbum(QStringLiteral("Family"), true, true, ids.mid(0, 1));
        builder.addUserSmartAlbum(QStringLiteral("Smart"), QByteArray("{}"));
        m_albums["Big"] = builder.addAlbum(QStringLiteral("Big"), ids.mid(0, 100));
        m_albums["All"] = builder.addAlbum(QStringLiteral("All"), ids.mid(0, 100));
        m_albums["X"] = builder.addAlbum(QStringLiteral("X"), ids.mid(100, 1));
        m_albums["Y"] = builder.addAlbum(QStringLiteral("Y"), ids.mid(101, 1));
        if (!builder.commit(&error))
            ADD_FAILURE() << error.toStdString();
        m_photos = PHAsset::fetchAssets(ids, PHFetchOptions(m_library)).allObjects();
    }

    QTemporaryDir m_dir;
    PHPhotoLibraryPtr m_library;
    AssetList m_photos;
    QMap<QString, QString> m_albums;
};

// Fills the album menus as the viewer does, for the album shown.
class AlbumMenuDelegate : public QObject, public MenuDelegate {
public:
    PHAssetCollectionPtr currentAlbum;
    void menuNeedsUpdate(QMenu* menu) override { OnDemandMenus::fillAlbumMenu(menu, currentAlbum, this); }
};

class OnDemandMenusTest : public ::testing::Test {
protected:
    OnDemandMenusTest() { AssetCollectionSupport::setLibraryForTesting(MenuLibrary::shared().library()); }
    ~OnDemandMenusTest() override { AssetCollectionSupport::setLibraryForTesting(nullptr); }

    static std::unique_ptr<QMenu> albumMenu(const QString& identifier)
    {
        auto menu = std::make_unique<QMenu>();
        menu->setObjectName(identifier);
        menu->addAction(QStringLiteral("Fixed"));
        return menu;
    }

    MenuLibrary& library = MenuLibrary::shared();
    AlbumMenuDelegate delegate;
};

} // namespace

TEST_F(OnDemandMenusTest, AlbumMenusListTheTopLevelAfterTheFixedItemsAndNestFolders)
{
    const auto menu = albumMenu(OnDemandMenus::addToAlbumMenu);
    MenuDelegate::setDelegate(menu.get(), &delegate);
    // Shared albums are not among the library's top-level user collections; user smart albums are left out.
    const QStringList topLevel{"Fixed", "Trips ▸", "Empty ▸", "Beach", "Zoo", "apple", "Big", "All", "X", "Y"};
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        openMenu(menu.get());
        EXPECT_EQ(itemTitles(menu.get()), topLevel);
    }
    for (QAction* item : menu->actions().mid(1)) {
        EXPECT_EQ(ActionRouter::tag(item), OnDemandMenus::onDemandTag);
        EXPECT_EQ(ActionRouter::selector(item), QByteArray("addToAlbum:"));
    }
    const QAction* beach = itemTitled(menu.get(), "Beach");
    ASSERT_TRUE(beach);
    EXPECT_EQ(beach->data().value<PHAssetCollectionPtr>()->localIdentifier(),
              library.album("Beach")->localIdentifier());

    QMenu* trips = submenuTitled(menu.get(), "Trips ▸");
    ASSERT_TRUE(trips);
    EXPECT_EQ(trips->objectName(), OnDemandMenus::addToAlbumMenu);
    EXPECT_EQ(itemTitles(trips), QStringList{}); // filled only when it opens
    openMenu(trips);
    openMenu(trips);
    EXPECT_EQ(itemTitles(trips), (QStringList{"Alps", "Older ▸"}));
    QMenu* older = submenuTitled(trips, "Older ▸");
    ASSERT_TRUE(older);
    openMenu(older);
    EXPECT_EQ(itemTitles(older), QStringList{"Rome"});

    QMenu* empty = submenuTitled(menu.get(), "Empty ▸");
    ASSERT_TRUE(empty);
    openMenu(empty);
    EXPECT_EQ(itemTitles(empty), QStringList{});
}

TEST_F(OnDemandMenusTest, TheMoveMenuLeavesOutTheShownAlbumAlsoInsideFolders)
{
    delegate.currentAlbum = library.album("Alps");
    struct Case {
        const QString& identifier;
        QStringList inTrips;
    } const cases[] = {{OnDemandMenus::moveToAlbumMenu, {"Older ▸"}}, {OnDemandMenus::addToAlbumMenu, {"Alps", "Older ▸"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        const auto menu = albumMenu(c.identifier);
        MenuDelegate::setDelegate(menu.get(), &delegate);
        openMenu(menu.get());
        QMenu* trips = submenuTitled(menu.get(), "Trips ▸");
        ASSERT_TRUE(trips);
        openMenu(trips);
        EXPECT_EQ(itemTitles(trips), c.inTrips);
        EXPECT_EQ(ActionRouter::selector(trips->actions().value(0)),
                  c.identifier == OnDemandMenus::moveToAlbumMenu ? QByteArray("moveToAlbum:") : QByteArray("addToAlbum:"));
    }
}

TEST_F(OnDemandMenusTest, TheRemoveMenuListsTheAlbumsCommonToFewerThanAHundredPhotos)
{
    const QString tooMany = QStringLiteral("Too Many Photos Selected");
    AssetList firstTwoApart = library.photos(100, 102);
    firstTwoApart.push_back(library.photos(0, 1).front());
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
    const auto menu = albumMenu(OnDemandMenus::removeFromAlbumMenu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnDemandMenus::fillRemoveFromAlbumMenu(menu.get(), c.photos);
        EXPECT_EQ(itemTitles(menu.get()), c.items);
        for (QAction* item : menu->actions().mid(1)) {
            EXPECT_EQ(ActionRouter::selector(item), QByteArray("removeFromAlbum:"));
            EXPECT_EQ(item->text() == tooMany, !item->data().isValid());
        }
    }
}

TEST_F(OnDemandMenusTest, KeywordTitlesListThePaletteFirstThenTheFiltersInCodePointOrder)
{
    CollectionFilterOptions options;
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
    filter.addAction(QStringLiteral("Added later"));
    for (int opening = 0; opening < 2; ++opening) {
        OnDemandMenus::fillFilterMenu(&filter, {"Sea", "Zebra", "apple"});
        EXPECT_EQ(itemTitles(&filter), (QStringList{"Show All", "-", "Trailing", "Sea", "Zebra", "apple", "Added later"}));
    }
    EXPECT_EQ(ActionRouter::selector(itemTitled(&filter, "Zebra")), QByteArray("filterWithKeyword:"));
    EXPECT_EQ(itemTitled(&filter, "Zebra")->data().toString(), QStringLiteral("Zebra"));

    for (int opening = 0; opening < 2; ++opening)
        OnDemandMenus::fillKeywordMenu(&add, {"Sun", "Sea"});
    EXPECT_EQ(itemTitles(&add), (QStringList{"Sun", "Sea", "-", "New Keyword…"}));
    EXPECT_EQ(ActionRouter::selector(itemTitled(&add, "Sea")), QByteArray("addKeyword:"));
    add.setObjectName(OnDemandMenus::removeKeywordMenu);
    OnDemandMenus::fillKeywordMenu(&add, {"Moon"});
    EXPECT_EQ(itemTitles(&add), (QStringList{"Moon", "-", "New Keyword…"}));
    EXPECT_EQ(ActionRouter::selector(itemTitled(&add, "Moon")), QByteArray("removeKeyword:"));
}
