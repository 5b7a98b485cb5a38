/*
 * Builds the application's menus and checks what they hold: the listed commands are present,
 * certain submenus are named after their action, items come out enabled, disabled and titled as
 * expected, and sort items carry the engine's keys. Items are looked up by their ActionRouter
 * selector, not by title or position. The tests of plain contents need only a menu bar from
 * MainMenu::build(). The test of enabled states needs an AppDelegate and a shown window as well,
 * and has to open the menus before it reads an item.
 */
#include "app/AppDelegate.h"
#include "platform/testing/QtPrinters.h"
#include "app/MainMenu.h"
#include "app/MainWindowController.h"
#include "platform/actions/ActionRouter.h"
#include "platform/photos/PHAssetCollection.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"

#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Returns the first match in the order of allItems(), or null if no item has the selector. Items
// can share an action and differ only by tag, as those of "switchPresentation:" do; this lookup
// cannot tell them apart.
QAction* itemFor(QMenuBar* menuBar, const QByteArray& action)
{
    for (QAction* item : MainMenu::allItems(menuBar)) {
        if (ActionRouter::selector(item) == action)
            return item;
    }
    return nullptr;
}

// Emits the signal Qt sends just before a menu appears, so the slots connected to it run without a
// popup on screen.
void open(QMenu* menu)
{
    emit menu->aboutToShow();
}

// Opens the submenus first, then the menus of the bar itself. The second loop uses top->menu()
// without a check, so each action placed directly on the bar must carry a menu.
void openAll(QMenuBar* menuBar)
{
    for (QAction* item : MainMenu::allItems(menuBar)) {
        if (item->menu())
            open(item->menu());
    }
    for (QAction* top : menuBar->actions())
        open(top->menu());
}

// The check runs one way: a listed action without an item fails, but an extra item goes unnoticed.
// A new command is covered only once its selector is added to the list.
TEST(MainMenu, HoldsEveryCommandOfTheApplication)
{
    std::unique_ptr<QMenuBar> menuBar(MainMenu::build());
    QSet<QByteArray> actions;
    for (QAction* item : MainMenu::allItems(menuBar.get()))
        actions.insert(ActionRouter::selector(item));
    const QByteArray expected[] = {
        // application delegate
        "showAboutWindow:", "showPreferences:", "showHelp:", "showKeywordWindow:", "toggleKeywordHotKeys:",
        "manageKeywordPalettes:", "manageRenamePresets:", "showReleaseNotes:", "signUpForNews:", "checkForUpdates:",
        "checkForNews:", "openSupportAndFeedbackWindow:", "quit:", "logFirstResponder:",
        // main window and its controller
        "undo:", "redo:", "toggleSidebar:", "toggleInspector:", "toggleTitlebarAccessory:",
        // viewer, item views and panes
        "removeAssets:", "removeFromCurrentAlbum:", "deletePhotos:", "applyStarRating:", "increaseStarRating:",
        "decreaseStarRating:", "toggleFavorite:", "addKeyword:", "removeKeyword:", "removeAllKeywords:", "addToAlbum:",
        "removeFromAlbum:", "moveToAlbum:", "createAlbum:", "renameAssets:", "copyLocation:", "pasteLocation:",
        "clearLocation:", "listAssetAlbums:", "revealAsset:", "loadTrackLog:", "selectNextImage:",
        "selectPreviousImage:", "selectLastSelectedImage:", "sortCollection:", "toggleSortAscending:",
        "toggleSortDescending:", "clearBaseFilters:", "filter:", "filterWithFavorite:", "filterWithEdited:",
        "filterWithGeocoded:", "filterWithMediaType:", "filterWithStarRating:", "switchPresentation:",
        "switchToCompare:", "editKeywords:", "editLocations:", "invertSelection:", "zoomIn:", "zoomOut:",
        "toggleQuickLook:", "toggleJumpToSelection:", "toggleAutomaticallyProceedToNext:", "switchMapType:",
        "performFindPanelAction:",
    };
    for (const QByteArray& action : expected)
        EXPECT_TRUE(actions.contains(action)) << action.constData();
}

// A submenu's objectName is its item's action without the colon: "addKeyword" for "addKeyword:".
// Since itemFor() takes the first match, a plain item with the same action placed earlier in the
// menus would fail the assertion.
TEST(MainMenu, SubmenusTheViewerFillsCarryTheirIdentifiers)
{
    std::unique_ptr<QMenuBar> menuBar(MainMenu::build());
    for (const char* action : {"addKeyword:", "removeKeyword:", "addToAlbum:", "moveToAlbum:", "removeFromAlbum:"}) {
        QAction* item = itemFor(menuBar.get(), action);
        ASSERT_TRUE(item && item->menu()) << action;
        EXPECT_EQ(item->menu()->objectName() + QLatin1Char(':'), QString::fromLatin1(action));
    }
}

TEST(MainMenu, ItemsWhoseReceiversComeLaterAreDisabledWhenTheMenuOpens)
{
    AppDelegate::Services services;
    // An empty function is enough here: the test checks that "quit:" is enabled but never triggers
    // it.
    services.terminate = [] {};
    AppDelegate delegate(services);
    MainWindowController controller;
    QMenuBar* menuBar = delegate.makeMainMenu();
    controller.window()->setMenuBar(menuBar);
    controller.showWindow(nullptr);
    openAll(menuBar);
    // The inspector's shown or hidden state is remembered, so an earlier test may have hidden it.
    ASSERT_TRUE(controller.inspectorSplitViewItem());
    // Read once as the baseline for the whole test. With the inspector visible this is false, so
    // the title expected first is "Hide Info"; after the trigger the column must be collapsed and
    // the title "Show Info". With it hidden, the same steps run the other way round.
    const bool inspectorHidden = controller.inspectorSplitViewItem()->isCollapsed();
    const QString showInfo = QStringLiteral("Show Info");
    const QString hideInfo = QStringLiteral("Hide Info");

    struct Case {
        QByteArray action;
        bool enabled;
        QString title; // empty: not checked
    } cases[] = {
        {"quit:", true, QStringLiteral("Quit Morvane")},
        {"toggleInspector:", true, inspectorHidden ? showInfo : hideInfo},
        {"toggleSidebar:", true, QStringLiteral("Hide Sidebar")},
        {"toggleTitlebarAccessory:", true, {}},
        {"undo:", false, QStringLiteral("Undo")},
        {"redo:", false, QStringLiteral("Redo")},
        {"showAboutWindow:", true, {}},
        {"showKeywordWindow:", true, {}},
        {"editKeywords:", true, {}},
        {"revealAsset:", false, {}},
        {"deletePhotos:", true, QStringLiteral("Delete Photos")},
        {"toggleQuickLook:", false, {}},
        {"toggleJumpToSelection:", false, {}},
        {"performFindPanelAction:", false, {}},
    };
    for (const Case& c : cases) {
        QAction* item = itemFor(menuBar, c.action);
        ASSERT_TRUE(item) << c.action.constData();
        EXPECT_EQ(item->isEnabled(), c.enabled) << c.action.constData();
        if (!c.title.isEmpty()) {
            EXPECT_EQ(item->text(), c.title) << c.action.constData();
        }
    }

    // A command of the window controller, chosen from the menu.
    itemFor(menuBar, "toggleInspector:")->trigger();
    EXPECT_EQ(controller.inspectorSplitViewItem()->isCollapsed(), !inspectorHidden);
    // Opened a second time so that the title is renewed after the toggle before it is read.
    openAll(menuBar);
    EXPECT_EQ(itemFor(menuBar, "toggleInspector:")->text(), inspectorHidden ? hideInfo : showInfo);
}

} // namespace

namespace {

// The sort items name the engine's album sort keys, in the View menu and in the viewer's own sort menu alike.
TEST(MainMenuSortTest, SortItemTagsSelectTheEnginesKeys)
{
    // Maps each sort item's title to its tag, leaving out items with other actions. The maps are
    // compared whole, so a missing key, an additional sort item or a swapped tag each fail.
    const auto sortTags = [](QMenu* menu) {
        QMap<QString, qint64> tags;
        for (QAction* item : MainMenu::allItems(menu))
            if (ActionRouter::selector(item) == "sortCollection:")
                tags.insert(item->text(), ActionRouter::tag(item));
        return tags;
    };
    const QMap<QString, qint64> expected{{QStringLiteral("By Date"), qint64(PHAlbumSortKey::CreationDate)},
                                         {QStringLiteral("By Title"), qint64(PHAlbumSortKey::Title)}};
    QMenu viewMenuSort;
    MainMenu::fillSortMenu(&viewMenuSort);
    EXPECT_EQ(sortTags(&viewMenuSort), expected);

    // The viewer's menu is read from a controller whose window is never shown, so it must be
    // filled without being opened.
    MainWindowController controller;
    EXPECT_EQ(sortTags(controller.viewerViewController()->sortMenu()), expected);
}

} // namespace
