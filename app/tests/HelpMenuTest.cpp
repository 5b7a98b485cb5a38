/*
 * Checks the ways into the help: its menu command, the two shortcuts and the search field in the
 * Help menu. The first two tests use a bare menu bar and a callback that records the requested
 * anchors, so no window opens. The window tests build a shown main window with a factory for a
 * real help window over a fake page, then drive it with mouse and key events and wait for
 * visibility, focus and activation. The last test reads the bundled help page as text and compares
 * it with the table of shortcut replacements.
 */
#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/ReservedShortcuts.h"
#include "app/help/HelpResources.h"
#include "app/help/HelpMenuSearch.h"
#include "app/help/HelpWindowController.h"
#include "app/help/tests/HelpFixture.h"
#include "platform/actions/ActionRouter.h"
#include "platform/testing/EventPump.h"

#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Launch steps are protected; the test takes the one it needs.
class TestDelegate : public AppDelegate {
public:
    using AppDelegate::AppDelegate;
    using AppDelegate::registerHelpSearch;
};

// The menu without windows: a help request lands in `shown`, as an anchor for a topic or as
// nullopt for the help as a whole. The callback holds `this`, so the object must stay where it was
// constructed.
struct Delegate {
    QList<std::optional<QString>> shown;
    std::unique_ptr<TestDelegate> delegate;
    std::unique_ptr<QMenuBar> menuBar;
    QMenu* help = nullptr;
    Delegate()
    {
        AppDelegate::Services services;
        services.showHelp = [this](const std::optional<QString>& anchor) { shown.append(anchor); };
        services.terminate = [] {};
        delegate = std::make_unique<TestDelegate>(std::move(services));
        menuBar.reset(delegate->makeMainMenu());
        // `help` stays null when no top-level menu has this title. Tests assert it before calling
        // helpItem(), which dereferences it.
        for (QAction* entry : menuBar->actions())
            if (entry->menu() && entry->text() == QLatin1String("Help"))
                help = entry->menu();
    }
    QAction* helpItem() const
    {
        // The command is found by its selector, so its visible text can change without breaking
        // the lookup.
        for (QAction* item : help->actions())
            if (ActionRouter::selector(item) == "showHelp:")
                return item;
        return nullptr;
    }
};

TEST(HelpMenu, HelpCommandHasItsShortcutsAndShowsTheWindow)
{
    Delegate d;
    ASSERT_TRUE(d.help);
    QAction* item = d.helpItem();
    ASSERT_TRUE(item);
    // List equality also compares order: Ctrl+? has to come first, because a menu displays the
    // first shortcut of an action.
    EXPECT_EQ(item->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence(Qt::Key_F1)}));
    EXPECT_TRUE(ActionRouter::shared().validate(item));
    item->trigger();
    ASSERT_EQ(d.shown.size(), 1);
    EXPECT_FALSE(d.shown.first().has_value());
}

TEST(HelpMenu, SearchFieldListsTopicsAndOpensTheChosenOne)
{
    Delegate d;
    ASSERT_TRUE(d.help);
    // value(0) gives null on an empty menu and qobject_cast passes null on, so a missing search
    // field ends at the assertion below and not in a crash.
    auto* search = qobject_cast<HelpMenuSearch*>(d.help->actions().value(0));
    ASSERT_TRUE(search);
    d.delegate->registerHelpSearch();
    search->field()->setText(QStringLiteral("ke"));
    // Two letters list nothing, even though the topic title expected below contains "ke".
    EXPECT_TRUE(search->resultItems().isEmpty());
    search->field()->setText(QStringLiteral("palette"));
    ASSERT_FALSE(search->resultItems().isEmpty());
    QAction* first = search->resultItems().first();
    EXPECT_EQ(first->text(), QStringLiteral("Keywords › Keyword Palettes"));
    EXPECT_EQ(d.help->actions().indexOf(first), 1); // right under the field
    first->trigger();
    ASSERT_FALSE(d.shown.isEmpty());
    // Triggering a result goes through the same showHelp callback as the command, this time with
    // the anchor of the topic.
    EXPECT_EQ(d.shown.last(), QStringLiteral("keyword-palettes"));
}

// The user's way to the help: the main window's menu bar, its keys and the Help menu's search field, with the help
// window made over a page that records what it loads.
struct HelpFromTheWindow {
    std::unique_ptr<TestDelegate> delegate;
    QMainWindow main;
    QMenuBar* bar = nullptr;
    // Owned by the help window; null until the factory below has run.
    FakeHelpPage* page = nullptr;
    HelpFromTheWindow()
    {
        AppDelegate::Services services;
        services.terminate = [] {};
        // Runs when the delegate needs the help window, not here. The inner function hands the
        // page over to the controller and keeps only a plain pointer to it.
        services.makeHelpWindow = [this] {
            return std::make_unique<HelpWindowController>(HelpResources::bundled(), [this] {
                auto made = std::make_unique<FakeHelpPage>();
                page = made.get();
                return made;
            });
        };
        delegate = std::make_unique<TestDelegate>(std::move(services));
        delegate->registerHelpSearch();
        bar = delegate->makeMainMenu();
        // The main window takes ownership of the bar, so `bar` is a plain pointer that must not be
        // deleted here.
        main.setMenuBar(bar);
        main.resize(800, 500);
        main.show();
        main.activateWindow();
        // ASSERT macros return from the function and cannot be used in a constructor. With EXPECT
        // a failed activation is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    ~HelpFromTheWindow()
    {
        // The controller is null when a test never got as far as opening the help.
        if (HelpWindowController* help = delegate->helpWindowController())
            help->close();
    }
    HelpWindowController* help() const { return delegate->helpWindowController(); }
    QMenu* helpMenu() const
    {
        for (QAction* entry : bar->actions())
            if (entry->menu() && entry->text() == QLatin1String("Help"))
                return entry->menu();
        return nullptr;
    }
    // The help window shows in front, not minimised, and has the keys.
    bool helpInFront() const
    {
        // help() is asked again at each poll, because the controller may come into being only
        // while events are pumped.
        return pumpUntil([this] {
            return help() && help()->isVisible() && !help()->isMinimized() && QApplication::activeWindow() == help();
        });
    }
    // Opens the Help menu from the menu bar, as a click on its title does, and types into its search field.
    QMenu* searchInTheMenu(const QString& text)
    {
        QMenu* menu = helpMenu();
        QAction* title = menu ? menu->menuAction() : nullptr;
        if (!title)
            return nullptr;
        // The click is aimed at the title's rectangle in the bar, so the bar must already be shown
        // and laid out.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        // Focus is awaited because the keys below go to whichever widget has it; typing earlier
        // could send the text elsewhere. Null tells the caller that the menu or its field did not
        // come up.
        if (!pumpUntil([menu] { return menu->isVisible() && QApplication::focusWidget()
                                    && QApplication::focusWidget()->objectName() == QLatin1String("helpMenuSearchField"); }))
            return nullptr;
        QTest::keyClicks(QApplication::focusWidget(), text);
        return menu;
    }
};

// After typing, one Down highlights the first topic found and Return opens the help at it.
TEST(HelpMenu, OneDownInTheSearchFieldChoosesTheFirstTopicAndReturnOpensIt)
{
    HelpFromTheWindow w;
    QMenu* menu = w.searchInTheMenu(QStringLiteral("palette"));
    ASSERT_TRUE(menu);
    auto* search = qobject_cast<HelpMenuSearch*>(menu->actions().value(0));
    ASSERT_TRUE(search);
    ASSERT_TRUE(pumpUntil([&] { return !search->resultItems().isEmpty(); }));
    // The key goes to the focused search field, not to the menu, so this covers the field passing
    // Down on to the menu's highlight.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), search->resultItems().first());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(w.helpInFront());
    EXPECT_EQ(w.help()->anchor(), QStringLiteral("keyword-palettes"));
    EXPECT_FALSE(menu->isVisible());
}

// A minimised help window comes back, restored and in front, whichever way the user asks for help.
TEST(HelpMenu, AskingForHelpBringsAMinimisedHelpWindowBackInFront)
{
    HelpFromTheWindow w;
    // Needs an existing help window, which is why the test opens it once before the first call. It
    // waits until the main window is active again, so that a later helpInFront() can only succeed
    // through a new request.
    const auto minimise = [&] {
        w.help()->showMinimized();
        w.main.activateWindow();
        return pumpUntil([&] { return w.help()->isMinimized() && QApplication::activeWindow() == &w.main; });
    };
    QTest::keyClick(&w.main, Qt::Key_Question, Qt::ControlModifier);
    ASSERT_TRUE(w.helpInFront()) << "Ctrl+? opens the help";

    ASSERT_TRUE(minimise());
    QTest::keyClick(&w.main, Qt::Key_Question, Qt::ControlModifier);
    EXPECT_TRUE(w.helpInFront()) << "Ctrl+?";

    ASSERT_TRUE(minimise());
    QTest::keyClick(&w.main, Qt::Key_F1);
    EXPECT_TRUE(w.helpInFront()) << "F1";

    ASSERT_TRUE(minimise());
    QMenu* help = w.helpMenu();
    QTest::mouseClick(w.bar, Qt::LeftButton, {}, w.bar->actionGeometry(help->menuAction()).center());
    ASSERT_TRUE(pumpUntil([&] { return help->isVisible(); }));
    // Clicks the command's own rectangle in the open menu instead of triggering the action, so the
    // menu's mouse handling is covered too.
    for (QAction* item : help->actions())
        if (ActionRouter::selector(item) == "showHelp:")
            QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(item).center());
    EXPECT_TRUE(w.helpInFront()) << "Help > Morvane Help";

    ASSERT_TRUE(minimise());
    QMenu* menu = w.searchInTheMenu(QStringLiteral("palette"));
    ASSERT_TRUE(menu);
    auto* search = qobject_cast<HelpMenuSearch*>(menu->actions().value(0));
    ASSERT_TRUE(pumpUntil([&] { return !search->resultItems().isEmpty(); }));
    QAction* first = search->resultItems().first();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
    EXPECT_TRUE(w.helpInFront()) << "a topic found in the Help menu";
    EXPECT_EQ(w.help()->anchor(), QStringLiteral("keyword-palettes"));
}

// The help names the replacement of every reserved combination, as the menus use it.
TEST(HelpMenu, HelpListsTheShortcutReplacements)
{
    const HelpResources help = HelpResources::bundled();
    // A leading colon turns the path of a resource URL into a name QFile can open: "/a/b.html"
    // becomes ":/a/b.html".
    QFile page(QLatin1Char(':') + help.pageUrl.path());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (const ReservedShortcuts::Replacement& row : ReservedShortcuts::replacements()) {
        // The page must use exactly this markup and spacing, as the search is for plain text: a
        // reserved key X has to appear as "<kbd>X</kbd> becomes".
        const QString reserved = QStringLiteral("<kbd>%1</kbd> becomes").arg(QString::fromLatin1(row.reserved));
        EXPECT_TRUE(html.contains(reserved)) << row.reserved;
        // A row with an empty replacement is checked for its reserved key alone.
        if (*row.replacement) {
            EXPECT_TRUE(html.contains(QStringLiteral("becomes <kbd>%1</kbd>").arg(QString::fromLatin1(row.replacement))))
                << row.replacement;
        }
    }
}

} // namespace
