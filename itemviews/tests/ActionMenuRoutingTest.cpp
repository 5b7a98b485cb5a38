// The action menu over a real viewer and library: what a user sees enabled, and what choosing items does.
#include "itemviews/ActionMenuController.h"

#include "itemviews/RatingMenuItemView.h"
#include "platform/photos/PHAsset.h"
#include "viewer/tests/MenuTestSupport.h"
#include "viewer/tests/ViewerCommandsSupport.h"

#include <QTest>
#include <QWidgetAction>

namespace {

class ActionMenuRoutingTest : public ViewerCommandsTest {
protected:
    ActionMenuRoutingTest()
    {
        // The menu's items look for their receiver from the focused view, here the viewer's.
        m_viewer->view()->setFocusPolicy(Qt::StrongFocus);
        m_viewer->view()->setFocus();
        ActionRouter::shared().setFallbackWindow(&m_window);
        m_menu.reset(ActionMenuController::shared().makeActionMenu(true, m_viewer->view()));
    }
    ~ActionMenuRoutingTest() override { ActionRouter::shared().setFallbackWindow(nullptr); }

    QAction* item(const char* title) const { return itemTitled(m_menu.get(), QString::fromUtf8(title)); }
    static int albumCount(const PHAssetCollectionPtr& album)
    {
        return PHAsset::fetchAssets(*album, PhotoLibraryManager::makeFetchOptions()).count();
    }

    std::unique_ptr<QMenu> m_menu;
};

TEST_F(ActionMenuRoutingTest, ItemsShowTheViewersStateAndChangeTheActionPhotos)
{
    const AssetList photos = addPhotos({{0}, {2}});
    const PHAssetCollectionPtr target = addAlbum({});
    showAllSelected(addAlbum(photos));
    openMenu(m_menu.get());

    struct Expected {
        const char* title;
        bool enabled;
    } const expected[] = {
        {"Add To Favorites", true},   {"Increase Star Rating", true}, {"Add Keyword", true},
        {"Add to Album", true},       {"Remove from Current Album", true}, {"Show Albums", false},
        {"Show in Photos", false},    {"Delete 2 Photos", true},
    };
    for (const Expected& e : expected) {
        QAction* found = item(e.title);
        ASSERT_TRUE(found) << e.title;
        EXPECT_EQ(found->isEnabled(), e.enabled) << e.title;
    }

    item("Add To Favorites")->trigger();
    EXPECT_TRUE(pumpUntil([&] {
        return std::all_of(photos.begin(), photos.end(), [](const PHAssetPtr& photo) { return current(photo)->isFavorite(); });
    }));

    // The fourth star of the rating row rates both photos.
    auto* stars = qobject_cast<RatingMenuItemView*>(
        m_menu->findChild<QWidgetAction*>(QStringLiteral("ratingMenuItem"))->defaultWidget());
    ASSERT_TRUE(stars && stars->isEnabled());
    stars->resize(stars->sizeHint());
    QTest::mouseClick(stars, Qt::LeftButton, {}, stars->ratingRect(4).center());
    EXPECT_TRUE(pumpUntil([&] { return starsOf(photos) == std::vector<int>{4, 4}; }));

    // The album submenu is filled by the viewer as it opens; choosing an album adds both photos to it.
    QMenu* albums = item("Add to Album")->menu();
    ASSERT_TRUE(albums);
    openMenu(albums);
    openMenu(albums);
    const QStringList titles = itemTitles(albums);
    EXPECT_EQ(titles.count(target->localizedTitle().value_or(QString())), 1);
    QAction* targetItem = itemTitled(albums, target->localizedTitle().value_or(QString()));
    ASSERT_TRUE(targetItem && targetItem->isEnabled());
    targetItem->trigger();
    EXPECT_TRUE(pumpUntil([&] { return albumCount(target) == 2; }));
}

} // namespace
