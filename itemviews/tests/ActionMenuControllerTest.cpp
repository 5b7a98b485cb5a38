/*
 * Builds action menus from the shared controller and checks them at three levels. First the menu
 * itself is compared: titles in order, the selector behind each item and the names of the
 * submenus. Then commands are sent for real, from a triggered item or a clicked star through the
 * action router to the view that has focus, where a recording view notes the selector, tag and
 * data it received. The last test asks the star row alone which rating lies under a point. The
 * router is shared between tests, so a test that points it at its own window has to reset it.
 */
#include "itemviews/ActionMenuController.h"

#include "itemviews/RatingMenuItemView.h"
#include "platform/actions/ActionRouter.h"
#include "platform/actions/Responder.h"
#include "viewer/tests/MenuTestSupport.h"

#include <QPointer>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// A dash stands for a separator and ▸ marks an item that has a submenu. The arrow belongs to this
// listing only: the tests look the same items up by their bare titles, such as "Share".
const QStringList expectedItems{
    "Add To Favorites", "Rating", "Increase Star Rating", "Decrease Star Rating", "-", "Add Keyword ▸",
    "Remove Keyword ▸", "Remove All Keywords", "-", "Add to Album ▸", "Move to Album ▸", "Remove from Album ▸",
    "Remove from Current Album", "New Album with Selection…", "-", "Change Titles…", "-", "Copy Location",
    "Paste Location", "Clear Location", "-", "Show Albums", "Show in Photos", "Share ▸", "-", "Delete Photos"};

QWidgetAction* ratingItem(const QMenu* menu)
{
    return menu->findChild<QWidgetAction*>(QStringLiteral("ratingMenuItem"));
}

// A view with a controller that takes every command of the menu and records what it was sent.
class RecordingView : public QWidget, public Responder {
public:
    // One command as it arrived. The tag is -1 when the sender was no QAction, which keeps that
    // case apart from the real tag 0 that clears a rating.
    struct Call {
        QByteArray action;
        qint64 tag;
        QVariant represented;
    };
    explicit RecordingView(const QList<QByteArray>& actions)
    {
        // Each handler captures its own copy of the selector, so a single recording routine can
        // tell afterwards which command was called.
        for (const QByteArray& action : actions)
            addActionHandler(action, [this, action](QObject* sender) {
                auto* item = qobject_cast<QAction*>(sender);
                calls.push_back({action, item ? ActionRouter::tag(item) : -1, item ? item->data() : QVariant()});
            });
        Responder::attachToView(this, this);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Undoes the attachment made in the constructor, so no responder stays registered for a view
    // that is gone.
    ~RecordingView() override { Responder::detachFromView(this); }
    std::vector<Call> calls;
};

} // namespace

TEST(ActionMenuControllerTest, EachViewGetsAMenuOfItsOwnWithTheCommandsInOrder)
{
    // No parent is passed, so the test owns both menus. The flag decides whether the share item is
    // included: true gives the full list, false the list without it.
    std::unique_ptr<QMenu> grid(ActionMenuController::shared().makeActionMenu(true));
    std::unique_ptr<QMenu> list(ActionMenuController::shared().makeActionMenu(false));
    ASSERT_NE(grid, list);
    EXPECT_EQ(itemTitles(grid.get()), expectedItems);
    QStringList withoutShare = expectedItems;
    // Only the title is removed and the separators stay, so the second menu must run from "Show in
    // Photos" over one separator to "Delete Photos".
    withoutShare.removeAll(QStringLiteral("Share ▸"));
    EXPECT_EQ(itemTitles(list.get()), withoutShare);
    ASSERT_TRUE(ratingItem(grid.get()) && ratingItem(list.get()));
    // A widget can sit in only one parent at a time, so two menus sharing one star row would take
    // it from each other.
    EXPECT_NE(ratingItem(grid.get())->defaultWidget(), ratingItem(list.get())->defaultWidget());

    // Only the list's copy goes without the share item; every command names its selector.
    const QAction* share = itemTitled(grid.get(), QStringLiteral("Share"));
    ASSERT_TRUE(share && share->menu());
    EXPECT_EQ(ActionRouter::selector(share), QByteArray("share:"));
    EXPECT_EQ(share->menu()->objectName(), QStringLiteral("share"));
    for (const QAction* item : list->actions())
        EXPECT_NE(ActionRouter::selector(item), QByteArray("share:"));
    // An item without a selector would have nothing to send when chosen; separators are the one
    // exception.
    for (const QMenu* menu : {grid.get(), list.get()})
        for (const QAction* item : menu->actions())
            EXPECT_TRUE(item->isSeparator() || !ActionRouter::selector(item).isEmpty()) << item->text().toStdString();
    const struct {
        const char* title;
        const char* selector;
        const char* submenu;
    } submenus[] = {{"Add Keyword", "addKeyword:", "addKeyword"},
                    {"Remove Keyword", "removeKeyword:", "removeKeyword"},
                    {"Add to Album", "addToAlbum:", "addToAlbum"},
                    {"Move to Album", "moveToAlbum:", "moveToAlbum"},
                    {"Remove from Album", "removeFromAlbum:", "removeFromAlbum"}};
    // The object name of each submenu is its item's selector without the colon, for example
    // "addKeyword:" and "addKeyword".
    for (const auto& entry : submenus) {
        const QAction* item = itemTitled(grid.get(), QString::fromUtf8(entry.title));
        ASSERT_TRUE(item && item->menu()) << entry.title;
        EXPECT_EQ(ActionRouter::selector(item), QByteArray(entry.selector));
        EXPECT_EQ(item->menu()->objectName(), QString::fromLatin1(entry.submenu));
    }
}

TEST(ActionMenuControllerTest, TheRatingViewGoesWithItsMenu)
{
    auto* owner = new QWidget;
    QMenu* menu = ActionMenuController::shared().makeActionMenu(true, owner);
    // The guarded pointers are taken while everything is alive. Deleting the owner destroys the
    // menu as its child, and both pointers turn null only if menu and star row were really
    // destroyed.
    QPointer<QWidget> view = ratingItem(menu)->defaultWidget();
    QPointer<QMenu> watched = menu;
    ASSERT_TRUE(view);
    delete owner;
    EXPECT_FALSE(watched);
    EXPECT_FALSE(view);
}

TEST(ActionMenuControllerTest, ItemsAndStarsReachTheFocusedViewsController)
{
    QList<QByteArray> actions;
    std::unique_ptr<QMenu> probe(ActionMenuController::shared().makeActionMenu(true));
    // The selectors are read from a menu instead of being listed here, so the view handles each
    // command the menu has, and a newly added item is covered without a change to this test.
    for (const QAction* item : probe->actions())
        if (!item->isSeparator())
            actions.append(ActionRouter::selector(item));
    RecordingView view(actions);
    view.resize(200, 200);
    view.show();
    view.setFocus();
    ActionRouter::shared().setFallbackWindow(&view);

    std::unique_ptr<QMenu> menu(ActionMenuController::shared().makeActionMenu(true, nullptr));
    openMenu(menu.get());
    for (const QAction* item : menu->actions())
        EXPECT_TRUE(item->isSeparator() || item->isEnabled()) << item->text().toStdString();

    itemTitled(menu.get(), "Add To Favorites")->trigger();
    itemTitled(menu.get(), "Delete Photos")->trigger();
    ASSERT_EQ(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[0].action, QByteArray("toggleFavorite:"));
    EXPECT_EQ(view.calls[0].tag, 2);
    EXPECT_EQ(view.calls[1].action, QByteArray("deletePhotos:"));

    // A click on the third star sends the rating 3 as the item's tag; on the mark, no rating.
    auto* stars = qobject_cast<RatingMenuItemView*>(ratingItem(menu.get())->defaultWidget());
    ASSERT_TRUE(stars);
    stars->resize(stars->sizeHint());
    QTest::mouseClick(stars, Qt::LeftButton, {}, stars->ratingRect(3).center());
    // Position 0 lies in the same row as the stars and sends tag 0 through the same action, so
    // clearing a rating is an ordinary rating command.
    QTest::mouseClick(stars, Qt::LeftButton, {}, stars->ratingRect(0).center());
    // The two triggered items filled entries 0 and 1, so the star clicks must be entries 2 and 3.
    ASSERT_EQ(view.calls.size(), 4u);
    EXPECT_EQ(view.calls[2].action, QByteArray("applyStarRating:"));
    EXPECT_EQ(view.calls[2].tag, 3);
    EXPECT_EQ(view.calls[3].tag, 0);
    // The router outlives this test while the view is a local, so the pointer is dropped before
    // the view is destroyed.
    ActionRouter::shared().setFallbackWindow(nullptr);
}

TEST(ActionMenuControllerTest, TheStarsMeanWhatTheyShow)
{
    RatingMenuItemView stars;
    stars.resize(stars.sizeHint());
    // The loop includes 0, so the mark for no rating is tested along with the stars: the centre of
    // each rectangle must map back to the number it was asked for.
    for (int rating = 0; rating <= RatingMenuItemView::kStars; ++rating)
        EXPECT_EQ(stars.ratingAt(stars.ratingRect(rating).center()), std::optional<int>(rating));
    // A point near the corner belongs to no rating and gives no value at all, which differs from
    // 0, the answer that would clear the rating.
    EXPECT_EQ(stars.ratingAt(QPoint(1, 1)), std::nullopt);
}
