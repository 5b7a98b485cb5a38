/*
 * Builds a real three-pane split view and checks it through its QSplitter, its items and the
 * action router. Every test makes its own Columns, whose constructor adds the panes left to right
 * and shows the view. Collapsing is driven through the items or the toggleSidebar: action, then
 * read back as pane sizes or menu text.
 */
#include "ui/base/SplitViewController.h"
#include "platform/testing/QtPrinters.h"
#include "platform/actions/ActionRouter.h"

#include <QAction>
#include <QSplitter>

#include <gtest/gtest.h>

namespace {

struct Columns {
    SplitViewController split;
    PlatformViewController* left = new PlatformViewController;
    PlatformViewController* middle = new PlatformViewController;
    PlatformViewController* right = new PlatformViewController;
    SplitViewItem* leftItem = nullptr;
    SplitViewItem* middleItem = nullptr;
    SplitViewItem* rightItem = nullptr;

    Columns()
    {
        auto sidebar = SplitViewItem::sidebar(left);
        sidebar->setMinimumThickness(160);
        sidebar->setHoldingPriority(290);
        // Each item is configured before std::move gives it to the split view; from then on it is
        // reached through the returned pointer, which the split view's item must outlive.
        leftItem = split.addSplitViewItem(std::move(sidebar));
        auto content = SplitViewItem::contentList(middle);
        content->setHoldingPriority(280);
        middleItem = split.addSplitViewItem(std::move(content));
        auto plain = SplitViewItem::make(right);
        plain->setHoldingPriority(300);
        plain->setCanCollapse(true);
        rightItem = split.addSplitViewItem(std::move(plain));
        middle->view()->setMinimumWidth(300);
        right->view()->setMinimumWidth(200);
        // The minimums add up to 660 (160, 300 and 200), so a width of 1000 leaves every pane room
        // for its own.
        split.view()->resize(1000, 600);
        split.view()->show();
    }
};

TEST(SplitViewController, ItemsKeepTheirOrderMinimumAndCollapsibility)
{
    Columns columns;
    QSplitter* splitter = columns.split.splitView();
    ASSERT_EQ(splitter->count(), 3);
    EXPECT_EQ(splitter->widget(0), columns.left->view());
    EXPECT_EQ(splitter->widget(2), columns.right->view());
    EXPECT_EQ(columns.left->view()->minimumWidth(), 160);
    // The sidebar is collapsible without being told so; the plain item is so because
    // setCanCollapse was called.
    EXPECT_TRUE(splitter->isCollapsible(0));
    EXPECT_FALSE(splitter->isCollapsible(1));
    EXPECT_TRUE(splitter->isCollapsible(2));
    EXPECT_EQ(columns.split.childViewControllers(), (QList<PlatformViewController*>{columns.left, columns.middle, columns.right}));
}

TEST(SplitViewController, CollapsingGivesTheSpaceToTheLowestHoldingPriorityAndBack)
{
    Columns columns;
    QSplitter* splitter = columns.split.splitView();
    const QList<int> before = splitter->sizes();
    EXPECT_GE(before.at(0), 160);
    EXPECT_GE(before.at(1), 300);
    EXPECT_GE(before.at(2), 200);
    columns.rightItem->setCollapsed(true);
    EXPECT_TRUE(columns.rightItem->isCollapsed());
    EXPECT_EQ(splitter->sizes().at(2), 0);
    // Priorities are 290, 280 and 300, so the middle pane gives way first and takes the whole
    // freed width.
    EXPECT_EQ(splitter->sizes().at(1), before.at(1) + before.at(2));
    columns.rightItem->setCollapsed(false);
    EXPECT_FALSE(columns.rightItem->isCollapsed());
    EXPECT_EQ(splitter->sizes(), before);

    columns.middleItem->setCollapsed(true); // cannot collapse
    EXPECT_FALSE(columns.middleItem->isCollapsed());
}

TEST(SplitViewController, ToggleSidebarFlipsTheSidebarAndRenamesItsMenuItem)
{
    ActionRouter router;
    Columns columns;
    QAction item;
    ActionRouter::setSelector(&item, "toggleSidebar:");
    EXPECT_TRUE(router.validate(&item, columns.left->view()));
    EXPECT_EQ(item.text(), QStringLiteral("Hide Sidebar"));
    EXPECT_TRUE(router.sendAction("toggleSidebar:", nullptr, &item, columns.middle->view()));
    EXPECT_TRUE(columns.leftItem->isCollapsed());
    // Validation is what rewrites the title, so it must run again after the toggle.
    router.validate(&item, columns.middle->view());
    EXPECT_EQ(item.text(), QStringLiteral("Show Sidebar"));
}

} // namespace
