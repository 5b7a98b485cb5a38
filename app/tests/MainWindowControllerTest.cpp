/*
 * Checks the main window's controller from outside: its three columns, stored window frame,
 * toolbar, titlebar accessory, and the way actions and selections travel between the columns. Most
 * tests make a controller of their own and ask it for the window, shown or not. Action tests start
 * a search at the view of one column and expect the router to find the receiver elsewhere in the
 * window. The controllers share the standard UserDefaults, so what one stores can reach the next,
 * and the fixture clears the window and split view entries before each test.
 */
#include "app/MainSplitViewController.h"
#include "platform/testing/QtPrinters.h"
#include "app/MainWindowController.h"
#include "app/MainWindowToolbarIdentifiers.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/CollectionAssetCollection.h"
#include "library/tests/LibraryFixture.h"
#include "platform/actions/ActionRouter.h"
#include "platform/defaults/UserDefaults.h"
#include "ui/base/SplitViewItem.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/sidebar/MainSidebarViewController.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>

#include <gtest/gtest.h>

namespace Ids = MainWindowToolbarIdentifiers;

namespace {

// Base of the tests below. It has no TearDown, so whatever the last test stores stays in the
// defaults for tests of other suites in the same program.
class MainWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a stored frame the window takes its first-run size, and without stored split
        // view frames all three columns start uncollapsed. Several tests rely on that start, for
        // example by expecting "Hide Info" as the first title.
        UserDefaults::standard().removeObject(QStringLiteral("NSWindow Frame MainWindow"));
        UserDefaults::standard().removeObject(QStringLiteral("NSSplitView Subview Frames MainWindow"));
    }
};

TEST_F(MainWindowControllerTest, ThreeColumnsWithTheirMinimumsPrioritiesAndCollapsing)
{
    MainWindowController controller;
    controller.showWindow(nullptr);
    MainSplitViewController* split = controller.mainSplitViewController();
    ASSERT_TRUE(split);
    const QList<SplitViewItem*> items = split->splitViewItems();
    // Stops the test on a wrong count, since the lines below index items 0 to 2 directly.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], controller.sidebarSplitViewItem());
    EXPECT_EQ(items[1], controller.viewerSplitViewItem());
    EXPECT_EQ(items[2], controller.inspectorSplitViewItem());
    EXPECT_EQ(items[0]->viewController(), controller.sidebarViewController());
    EXPECT_EQ(items[1]->viewController(), controller.viewerViewController());
    EXPECT_EQ(items[2]->viewController(), controller.inspectorViewController());

    // One row per column in the order of splitViewItems(): sidebar, viewer, inspector. Moving a
    // column means moving its row too.
    struct Expected {
        int minimumThickness;
        float holdingPriority;
        bool canCollapse;
        SplitViewItem::Behavior behavior;
    } expected[] = {
        {160, 290, true, SplitViewItem::Behavior::Sidebar},
        {-1, 280, false, SplitViewItem::Behavior::ContentList},
        {-1, 300, true, SplitViewItem::Behavior::Default},
    };
    QSplitter* splitter = split->splitView();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->minimumThickness(), expected[i].minimumThickness) << i;
        EXPECT_EQ(items[i]->holdingPriority(), expected[i].holdingPriority) << i;
        EXPECT_EQ(items[i]->canCollapse(), expected[i].canCollapse) << i;
        EXPECT_EQ(items[i]->behavior(), expected[i].behavior) << i;
        // The item's canCollapse has to reach the QSplitter as well, because the splitter's own
        // flag decides whether dragging a handle can collapse the column.
        EXPECT_EQ(splitter->isCollapsible(i), expected[i].canCollapse) << i;
        EXPECT_FALSE(items[i]->isCollapsed()) << i;
    }
    EXPECT_EQ(controller.sidebarViewController()->view()->minimumWidth(), 160);
    EXPECT_GE(splitter->sizes().at(0), 160);

    // The viewer never collapses; the sidebar cannot be dragged narrower than 160 without collapsing.
    items[1]->setCollapsed(true);
    EXPECT_FALSE(items[1]->isCollapsed());
    // Asks for 100, which is below the sidebar's minimum of 160. The splitter may either collapse
    // the column to 0 or hold it at 160 or more; both pass, while a sidebar left at 100 fails.
    splitter->setSizes({100, 600, 300});
    EXPECT_TRUE(splitter->sizes().at(0) == 0 || splitter->sizes().at(0) >= 160);
    EXPECT_GT(splitter->sizes().at(1), 0);
}

// Covers both starts: with no stored frame the window gets the primary screen's full geometry at
// the origin, and with one it gets exactly that frame. Neither window is shown, so the geometry
// must be set by the time window() returns.
TEST_F(MainWindowControllerTest, TheFirstWindowFillsTheScreenAndAStoredFrameIsKept)
{
    {
        MainWindowController controller;
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        EXPECT_EQ(controller.window()->geometry(), QRect(QPoint(0, 0), screen));
    }
    // The text holds x, y, width and height, separated by spaces: "40 50 700 500" becomes
    // QRect(40, 50, 700, 500). It is stored before the second controller is made, so that
    // controller finds it.
    UserDefaults::standard().setObject(QStringLiteral("40 50 700 500"), QStringLiteral("NSWindow Frame MainWindow"));
    MainWindowController controller;
    EXPECT_EQ(controller.window()->geometry(), QRect(40, 50, 700, 500));
}

TEST_F(MainWindowControllerTest, TheToolbarItemsTheirTextsAndTheSets)
{
    MainWindowController controller;
    // Asks for the window before the toolbar is examined, without showing it.
    controller.window();
    EXPECT_EQ(controller.toolbarDefaultItemIdentifiers(),
              (QStringList{Ids::toggleSidebar, Ids::sidebarTrackingSeparator, Ids::editKeywords, Ids::editLocations,
                           Ids::loadTrackLog, Ids::renameAssets, Ids::flexibleSpace, Ids::toolbarViewModeGroup,
                           Ids::flexibleSpace, Ids::space, Ids::toggleHeader, Ids::toggleInspector}));
    EXPECT_EQ(controller.toolbarAllowedItemIdentifiers().size(), 13);
    // Takes the entries at indexes 5, 6 and 7, so this pins the order as well as the presence of
    // the sort and filter items, which are allowed but not in the default set.
    EXPECT_EQ(controller.toolbarAllowedItemIdentifiers().mid(5, 3),
              (QStringList{Ids::sortAssets, Ids::filterAssets, Ids::toggleSidebar}));
    EXPECT_TRUE(controller.toolbarSelectableItemIdentifiers().isEmpty());

    struct Case {
        QString identifier;
        QByteArray action;
        QString label;
        QString toolTip;
        QString symbol;
    } cases[] = {
        {Ids::toggleSidebar, "toggleSidebar:", QStringLiteral("Sidebar"), QStringLiteral("Show / Hide sidebar"), QStringLiteral("sidebar.left")},
        {Ids::toggleTitlebarAccessory, "toggleTitlebarAccessory:", QStringLiteral("Hide"),
         QStringLiteral("Show / Hide Additional Accessories"), QStringLiteral("menubar.arrow.up.rectangle")},
        {Ids::editKeywords, "editKeywords:", QStringLiteral("Keywords"), QStringLiteral("Show / Hide Keywords Palette"), QStringLiteral("tag")},
        {Ids::editLocations, "editLocations:", QStringLiteral("Locations"), QStringLiteral("Show / Hide Geocoding Map"), QStringLiteral("map")},
        {Ids::loadTrackLog, "loadTrackLog:", QStringLiteral("GPX Track"), QStringLiteral("Apply GPX Track Locations"), QStringLiteral("line.diagonal.arrow")},
        {Ids::renameAssets, "renameAssets:", QStringLiteral("Change Titles"), QStringLiteral("Batch Change Titles"), QStringLiteral("pencil.circle")},
        {Ids::toggleInspector, "toggleInspector:", QStringLiteral("Info"), QStringLiteral("Show / Hide Info"), QStringLiteral("sidebar.right")},
    };
    for (const Case& c : cases) {
        // Asks for an item by its identifier alone, so the items' texts can be checked whether or
        // not they are in the default toolbar; the one for the titlebar accessory is not.
        QAction* item = controller.toolbarItemForItemIdentifier(c.identifier, false);
        ASSERT_TRUE(item) << c.identifier.toStdString();
        EXPECT_EQ(ActionRouter::selector(item), c.action);
        EXPECT_EQ(item->iconText(), c.label);
        EXPECT_EQ(item->toolTip(), c.toolTip);
        EXPECT_EQ(item->property("paletteLabel").toString(), c.toolTip);
        EXPECT_EQ(item->property("symbol").toString(), c.symbol);
        EXPECT_FALSE(item->icon().isNull()) << c.identifier.toStdString();
        // Only the titlebar accessory's item is aimed at the controller itself. For the others the
        // comparison must be false, "toggleInspector:" included, even though the controller
        // carries that command out.
        EXPECT_EQ(ActionRouter::target(item) == &controller, c.identifier == Ids::toggleTitlebarAccessory);
    }
    // An identifier can be in the default set and still have no item: toggleHeader is listed
    // above, yet gives null just as an unknown name does. Code that builds a toolbar from the set
    // has to allow for null.
    EXPECT_EQ(controller.toolbarItemForItemIdentifier(Ids::toggleHeader, true), nullptr);
    EXPECT_EQ(controller.toolbarItemForItemIdentifier(QStringLiteral("unknown"), true), nullptr);

    // The toolbar as built: the default set without the items nobody makes.
    QStringList labels;
    for (QAction* action : controller.toolbar()->actions()) {
        // Keeps actions that have both a text and a selector, so separators and spaces drop out
        // and the list shows the order of the command buttons.
        if (!action->iconText().isEmpty() && !ActionRouter::selector(action).isEmpty())
            labels.append(action->iconText());
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Sidebar"), QStringLiteral("Keywords"), QStringLiteral("Locations"),
                                   QStringLiteral("GPX Track"), QStringLiteral("Change Titles"), QStringLiteral("Info")}));
}

// Follows one command through two kinds of sender. Validation writes the current wording into a
// menu item's text but into a toolbar item's tooltip, and the item kind set below makes the
// difference.
TEST_F(MainWindowControllerTest, ShowAndHideInfoFromTheMenuAndTheToolbar)
{
    ActionRouter router;
    MainWindowController controller;
    controller.showWindow(nullptr);
    QAction menuItem;
    ActionRouter::setSelector(&menuItem, "toggleInspector:");
    QAction toolbarItem;
    ActionRouter::setSelector(&toolbarItem, "toggleInspector:");
    ActionRouter::setItemKind(&toolbarItem, ActionRouter::ItemKind::ToolbarItem);
    // The search for a receiver starts at the sidebar's view, so the command must be found from a
    // column other than the one it hides.
    QWidget* sidebar = controller.sidebarViewController()->view();

    EXPECT_TRUE(router.validate(&menuItem, sidebar));
    EXPECT_EQ(menuItem.text(), QStringLiteral("Hide Info"));
    router.validate(&toolbarItem, sidebar);
    EXPECT_EQ(toolbarItem.toolTip(), QStringLiteral("Hide Info"));

    EXPECT_TRUE(router.sendAction("toggleInspector:", nullptr, &menuItem, sidebar));
    EXPECT_TRUE(controller.inspectorSplitViewItem()->isCollapsed());
    // Both items are validated again after the toggle, as validation is what writes the new
    // wording. The inspector is now collapsed, so "Hide Info" must have become "Show Info".
    router.validate(&menuItem, sidebar);
    router.validate(&toolbarItem, sidebar);
    EXPECT_EQ(menuItem.text(), QStringLiteral("Show Info"));
    EXPECT_EQ(toolbarItem.toolTip(), QStringLiteral("Show Info"));

    // Sent this time by the toolbar item, which brings the inspector back and returns the menu
    // title to where it began.
    EXPECT_TRUE(router.sendAction("toggleInspector:", nullptr, &toolbarItem, sidebar));
    EXPECT_FALSE(controller.inspectorSplitViewItem()->isCollapsed());
    router.validate(&menuItem, sidebar);
    EXPECT_EQ(menuItem.text(), QStringLiteral("Hide Info"));
}

TEST_F(MainWindowControllerTest, ActionsReachTheColumnsAndLaterOnesStayDisabled)
{
    ActionRouter router;
    MainWindowController controller;
    controller.showWindow(nullptr);
    QWidget* inspector = controller.inspectorViewController()->view();
    QAction item;
    // The split view's own action, found through the window controller from the inspector's focus.
    ActionRouter::setSelector(&item, "toggleSidebar:");
    // The inspector's view is not where the sidebar command lives, so the router has to go up to
    // the window's controllers to find the split view controller.
    EXPECT_EQ(router.targetForAction("toggleSidebar:", nullptr, &item, inspector), controller.mainSplitViewController());
    EXPECT_TRUE(router.validate(&item, inspector));
    // The viewer's own commands reach it; those of panes still to come stay disabled.
    for (const QByteArray& own : {QByteArray("editKeywords:"), QByteArray("deletePhotos:")}) {
        // The same QAction serves for one command after another, so its selector is set anew
        // before each lookup. Only the receiver is checked here, not whether the command is
        // enabled.
        ActionRouter::setSelector(&item, own);
        EXPECT_EQ(router.targetForAction(own, nullptr, &item, inspector), controller.viewerViewController())
            << own.constData();
    }
    for (const QByteArray& later :
         {QByteArray("toggleQuickLook:"), QByteArray("toggleJumpToSelection:"), QByteArray("renameAssets:")}) {
        ActionRouter::setSelector(&item, later);
        // A false result does not tell whether no receiver was found or one was found and
        // declined; the test accepts either.
        EXPECT_FALSE(router.validate(&item, inspector)) << later.constData();
    }
    // Checks only that some receiver took the action, not what the filter did.
    ActionRouter::setSelector(&item, "mediaTypeFilter:");
    EXPECT_TRUE(router.sendAction("mediaTypeFilter:", nullptr, &item, inspector));
}

TEST_F(MainWindowControllerTest, TogglingTheTitlebarAccessoryTwiceRestoresTheButton)
{
    MainWindowController controller;
    controller.window();
    // Asked for with true, the item must be the very one the controller keeps as its toggle
    // button; the checks below read the changes from this pointer.
    QAction* button = controller.toolbarItemForItemIdentifier(Ids::toggleTitlebarAccessory, true);
    EXPECT_EQ(controller.titlebarAccessoryViewControllerToggleButton(), button);
    EXPECT_TRUE(controller.titlebarAccessoryViewIsHidden());

    // The button's texts name what the next press will do. Showing the accessory therefore gives
    // "Hide" and the downward symbol, and hiding it again gives "Show" and the upward one.
    controller.toggleTitlebarAccessory();
    EXPECT_FALSE(controller.titlebarAccessoryViewIsHidden());
    EXPECT_EQ(button->iconText(), QStringLiteral("Hide"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Hide Additional accessories"));
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("menubar.arrow.down.rectangle"));

    controller.toggleTitlebarAccessory();
    EXPECT_TRUE(controller.titlebarAccessoryViewIsHidden());
    EXPECT_EQ(button->iconText(), QStringLiteral("Show"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Show Additional accessories"));
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("menubar.arrow.up.rectangle"));
}

TEST_F(MainWindowControllerTest, TheInspectorFollowsTheViewersSelectionAndCollection)
{
    // Declared before the controller and so destroyed after it: the albums' library outlives the
    // window that shows them.
    LibraryFixture library;
    MainWindowController controller;
    controller.window();
    MainViewerViewController* viewer = controller.viewerViewController();
    InspectorViewController* inspector = controller.inspectorViewController();
    // Before a collection is set, the inspector must already hold the same selection value as the
    // viewer.
    EXPECT_EQ(inspector->assets(), viewer->selectedAssets());
    EXPECT_TRUE(inspector->acceptsAssetAttributes()); // no collection yet

    controller.setCollection(library.album(QStringLiteral("Trip")));
    ASSERT_TRUE(viewer->assetCollection());
    // The arguments are a start and a count: range(1, 2) picks indexes 1 and 2, which are the
    // photos "a" and "h". The indexes must be set before selectedAssets() is read on the next
    // line, because that list is then handed to the viewer, and the inspector has to follow.
    viewer->assetCollection()->setSelectionIndexes(IndexSet::range(1, 2));
    viewer->setSelectedAssets(viewer->assetCollection()->selectedAssets());
    ASSERT_TRUE(inspector->assets());
    EXPECT_EQ(library.letters(*inspector->assets()), QStringLiteral("a h"));
    EXPECT_TRUE(inspector->acceptsAssetAttributes());

    controller.setCollection(library.album(QStringLiteral("Shared theirs")));
    // The viewer returns a general asset collection; the cast reaches the type that knows its
    // album, whose title shows that the switch took place.
    const auto* shown = dynamic_cast<const CollectionAssetCollection*>(viewer->assetCollection().get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->collection()->localizedTitle(), QStringLiteral("Shared theirs"));
    EXPECT_FALSE(inspector->assets()) << "a new collection clears the selection at once";
    // Whether attributes can be edited depends on the collection, even with nothing selected: this
    // album refuses them, while "Trip" above and having no collection at all, checked next, accept
    // them.
    EXPECT_FALSE(inspector->acceptsAssetAttributes());
    controller.setCollection(nullptr);
    EXPECT_TRUE(inspector->acceptsAssetAttributes());
}

// The first controller hides the inspector and is destroyed at the end of its block; the second
// must then start with the inspector hidden and the sidebar still open. SetUp runs once, before
// both, so nothing clears the stored state between them.
TEST_F(MainWindowControllerTest, ColumnWidthsAndCollapsedStatesAreKept)
{
    {
        MainWindowController controller;
        controller.showWindow(nullptr);
        controller.toggleInspector();
        ASSERT_TRUE(controller.inspectorSplitViewItem()->isCollapsed());
    }
    MainWindowController controller;
    controller.showWindow(nullptr);
    EXPECT_TRUE(controller.inspectorSplitViewItem()->isCollapsed());
    EXPECT_FALSE(controller.sidebarSplitViewItem()->isCollapsed());
}

} // namespace
