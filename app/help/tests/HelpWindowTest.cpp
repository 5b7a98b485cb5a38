/*
 * Drives a real help window against a fake page and a folder of test help, checking that the
 * outline, the current anchor, the page and the search field stay in step. A choice in the outline
 * loads the page at its anchor at once, while an anchor reported by the page moves the outline's
 * selection after a delay and loads nothing. The fake page records what it is asked to do, and
 * tests call finishLoad themselves where the moment a page arrives matters. Selection from the
 * page, focus and toolbar state change through the event loop, so tests pump events before looking
 * at them.
 */
#include "app/help/HelpItem.h"
#include "app/help/HelpOutlineModel.h"
#include "app/help/HelpSourceViewController.h"
#include "app/help/HelpWebViewController.h"
#include "app/help/HelpWindowController.h"
#include "app/help/tests/HelpFixture.h"

#include "platform/actions/ActionRouter.h"
#include "platform/testing/EventPump.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The window owns the page, and the page pointer here is only borrowed from it. The folder is
// declared before the window so that, with members destroyed in reverse order, the help files
// outlive the controller that was built on them.
struct HelpWindow {
    HelpFolder folder;
    FakeHelpPage* page = nullptr;
    std::unique_ptr<HelpWindowController> window;
    // With show set to false the window exists but has loaded nothing, which lets a test act
    // before the first load.
    explicit HelpWindow(bool show = true)
    {
        // The factory captures this to record the page it makes, so a HelpWindow has to stay at
        // its address while the controller may still call it.
        window = std::make_unique<HelpWindowController>(folder.resources(), [this] {
            auto made = std::make_unique<FakeHelpPage>();
            // The address is taken before ownership leaves with the return value; afterwards this
            // pointer is the test's way to the fake.
            page = made.get();
            return made;
        });
        if (show) {
            window->show();
            pumpEvents();
        }
    }
    HelpSourceViewController& source() const { return *window->sourceViewController(); }
    HelpWebViewController& web() const { return *window->webViewController(); }
    QTreeView& outline() const { return *source().outlineView(); }
    // Goes from anchor to item to model index with the window's own lookup, so an anchor used
    // twice gives the same item the window would pick.
    QModelIndex indexOf(const QString& anchor) const
    {
        return source().model()->indexFor(source().helpItems().find(anchor));
    }
    // An empty string stands for no selection, which lets a test wait for a selection to appear or
    // to go away by comparing strings.
    QString selectedAnchor() const
    {
        // selectedRows() counts a row only when all its columns are selected, which is why the
        // tests select with the Rows flag.
        const QModelIndexList rows = outline().selectionModel()->selectedRows();
        return rows.isEmpty() ? QString() : HelpOutlineModel::item(rows.first())->anchor;
    }
    // Before the first load this is an empty URL, so a comparison fails cleanly instead of last()
    // being called on an empty list.
    QUrl lastLoad() const { return page->loads.isEmpty() ? QUrl() : page->loads.last(); }
};

TEST(HelpWindow, OutlineShowsTheIndex)
{
    HelpWindow w;
    const QAbstractItemModel* model = w.outline().model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(model->index(2, 0).data().toString(), QStringLiteral("Gamma"));
    EXPECT_EQ(model->rowCount(model->index(2, 0)), 0); // no disclosure triangle for an empty "items"
    EXPECT_EQ(w.indexOf(QStringLiteral("nameless")).data().toString(), QString());
    // Opening loads the page from its top and selects nothing.
    ASSERT_EQ(w.page->loads.size(), 1);
    EXPECT_TRUE(w.lastLoad().fragment().isEmpty());
    // fragment() is empty both for a URL without a fragment and for one ending in a bare "#";
    // hasFragment() tells them apart, and here there must be none.
    EXPECT_FALSE(w.lastLoad().hasFragment());
    EXPECT_TRUE(w.outline().selectionModel()->selectedRows().isEmpty());
    // Having no topic is an unset value, not an empty anchor.
    EXPECT_FALSE(w.window->anchor());
}

TEST(HelpWindow, ChoosingANestedTopicLoadsThePageAtItsAnchor)
{
    HelpWindow w;
    w.outline().expandAll();
    w.outline().selectionModel()->select(w.indexOf(QStringLiteral("deep")),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // No events are pumped between the selection and these checks, so the load and both anchors
    // must be updated while the selection change is being handled.
    EXPECT_EQ(w.lastLoad().fragment(), QStringLiteral("deep"));
    EXPECT_EQ(w.window->anchor(), QStringLiteral("deep"));
    EXPECT_EQ(w.web().anchor(), QStringLiteral("deep"));
    // Its own selection coming back after 0.2 s changes nothing more.
    const int loads = int(w.page->loads.size());
    EXPECT_TRUE(pumpUntil([&] { return !w.source().isSelectAnchorPending(); }));
    EXPECT_EQ(w.selectedAnchor(), QStringLiteral("deep"));
    EXPECT_EQ(w.page->loads.size(), loads);

    // Choosing the topic that is already shown schedules nothing.
    w.outline().selectionModel()->select(w.indexOf(QStringLiteral("deep")),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(w.source().isSelectAnchorPending());
}

TEST(HelpWindow, PageMessageSelectsTheTopicLaterWithoutAReload)
{
    HelpWindow w;
    // The user expands Beta and collapses everything else.
    w.outline().expand(w.indexOf(QStringLiteral("beta")));
    // Expanding and then collapsing Alpha must take it out of the user's expansions again. That
    // leaves Beta alone, hence the size of 1 expected further down.
    w.outline().expand(w.indexOf(QStringLiteral("alpha")));
    w.outline().collapse(w.indexOf(QStringLiteral("alpha")));
    const int loads = int(w.page->loads.size());
    // The spy starts after the expansions and before the first message, so it counts the
    // selections caused by the messages.
    QSignalSpy selections(w.outline().selectionModel(), &QItemSelectionModel::selectionChanged);

    // The three messages arrive with no events pumped between them. The window's anchor follows
    // each at once and ends at "deep", while the outline's selection stays pending, so its count
    // is still 0.
    w.page->post(QStringLiteral("scrolledToAnchor"), QStringLiteral("alpha"));
    w.page->post(QStringLiteral("scrolledToAnchor"), QStringLiteral("alpha-one"));
    w.page->post(QStringLiteral("scrolledToAnchor"), QStringLiteral("deep"));
    EXPECT_EQ(w.window->anchor(), QStringLiteral("deep"));
    EXPECT_TRUE(w.source().isSelectAnchorPending());
    EXPECT_EQ(selections.count(), 0);
    ASSERT_TRUE(pumpUntil([&] { return w.selectedAnchor() == QLatin1String("deep"); }));
    // Waits out the delay as well, so that a second, late selection would show up in the count
    // below.
    pumpUntil([&] { return !w.source().isSelectAnchorPending(); });
    EXPECT_EQ(selections.count(), 1); // three changes, one selection, for the last
    // A selection made on the page's behalf must not be taken for a user's choice, which would
    // load the page again and move the reader.
    EXPECT_EQ(w.page->loads.size(), loads);
    // Selecting "deep" opens Alpha and Alpha One, leaves Beta as the user had it, and does not
    // open the nameless topic.
    EXPECT_TRUE(w.outline().isExpanded(w.indexOf(QStringLiteral("alpha"))));
    EXPECT_TRUE(w.outline().isExpanded(w.indexOf(QStringLiteral("alpha-one"))));
    EXPECT_TRUE(w.outline().isExpanded(w.indexOf(QStringLiteral("beta"))));
    EXPECT_FALSE(w.outline().isExpanded(w.indexOf(QStringLiteral("nameless"))));
    // The expansions made for the selection are not the user's.
    EXPECT_EQ(w.source().userExpandedItems().size(), 1);

    // The same anchor again, other messages, and other bodies change nothing.
    w.page->post(QStringLiteral("scrolledToAnchor"), QStringLiteral("deep"));
    w.page->post(QStringLiteral("somethingElse"), QStringLiteral("gamma"));
    w.page->post(QStringLiteral("scrolledToAnchor"), 42);
    EXPECT_FALSE(w.source().isSelectAnchorPending());
    EXPECT_EQ(w.window->anchor(), QStringLiteral("deep"));
}

TEST(HelpWindow, AnchorsFindTheShallowestTopicAndUnknownOnesSelectNothing)
{
    HelpWindow w;
    w.page->post(QStringLiteral("scrolledToAnchor"), QStringLiteral("dup"));
    ASSERT_TRUE(pumpUntil([&] { return !w.selectedAnchor().isEmpty(); }));
    // The title is compared because the topics sharing the anchor "dup" cannot be told apart by
    // anchor.
    EXPECT_EQ(w.outline().selectionModel()->selectedRows().first().data().toString(), QStringLiteral("Duplicate Shallow"));

    // An unknown anchor leaves the earlier selection in place instead of clearing it, so the same
    // row is expected after the delay has run out.
    w.page->post(QStringLiteral("scrolledToAnchor"), QStringLiteral("no-such-topic"));
    pumpUntil([&] { return !w.source().isSelectAnchorPending(); });
    EXPECT_EQ(w.outline().selectionModel()->selectedRows().first().data().toString(), QStringLiteral("Duplicate Shallow"));
}

TEST(HelpWindow, TopicChosenBeforeThePageLoadedIsPassedOnButNotLoaded)
{
    HelpWindow w(false);
    w.window->setAnchor(QStringLiteral("gamma"));
    EXPECT_TRUE(w.page->loads.isEmpty());
    EXPECT_EQ(w.web().anchor(), QStringLiteral("gamma"));
    w.window->show();
    pumpEvents();
    ASSERT_EQ(w.page->loads.size(), 1);
    // The first load goes to the top of the page even though "gamma" was set before the window was
    // shown.
    EXPECT_FALSE(w.lastLoad().hasFragment());
}

TEST(HelpWindow, SearchFindsAndValidatesNextAndPrevious)
{
    HelpWindow w;
    // The actions are children of the window and are deleted with it. Selector and tag are set
    // because they are what tells one item from another during validation.
    auto item = [&](const QByteArray& action, qint64 tag = 0) {
        auto* made = new QAction(w.window.get());
        ActionRouter::setSelector(made, action);
        ActionRouter::setTag(made, tag);
        return made;
    };
    QAction* next = item("nextMatch:");
    QAction* findNext = item("performFindPanelAction:", HelpWebViewController::Next);
    QAction* showFind = item("performFindPanelAction:", HelpWebViewController::ShowFindPanel);
    // It has the same selector as the two items above but a tag that is refused, so validation has
    // to look at the tag and not just the selector.
    QAction* other = item("performFindPanelAction:", 7);

    w.window->searchField()->setText(QStringLiteral("PALETTE"));
    w.window->performSearchAction();
    ASSERT_EQ(w.page->finds.size(), 1);
    // The text reaches the page as typed, in capitals; ignoring case is left to the flag, not done
    // by changing the text.
    EXPECT_EQ(w.page->finds.last().text, QStringLiteral("PALETTE"));
    EXPECT_FALSE(w.page->finds.last().caseSensitive);
    EXPECT_FALSE(w.page->finds.last().backwards);
    EXPECT_TRUE(w.web().searchMatchFound());
    EXPECT_TRUE(w.web().validateToolbarItem(next));
    EXPECT_TRUE(w.web().validateMenuItem(findNext));
    EXPECT_TRUE(w.web().validateMenuItem(showFind));
    EXPECT_FALSE(w.web().validateMenuItem(other));

    w.web().performAction("previousMatch:", nullptr);
    EXPECT_TRUE(w.page->finds.last().backwards);
    // Next after Previous searches forwards again with the same text, so the direction belongs to
    // each find and is not carried over.
    w.web().performAction("nextMatch:", nullptr);
    EXPECT_FALSE(w.page->finds.last().backwards);
    EXPECT_EQ(w.page->finds.last().text, QStringLiteral("PALETTE"));

    // Searching for an empty text still sends a find to the page. That ends the match, and with it
    // Next becomes invalid in both the toolbar and the menu.
    w.window->searchField()->setText(QString());
    w.window->performSearchAction();
    EXPECT_TRUE(w.page->finds.last().text.isEmpty());
    EXPECT_FALSE(w.web().searchMatchFound());
    EXPECT_FALSE(w.web().validateToolbarItem(next));
    EXPECT_FALSE(w.web().validateMenuItem(findNext));

    // The action is passed as sender because find-next and show-panel share one selector, and only
    // the sender's tag says which is meant.
    w.web().performAction("performFindPanelAction:", showFind);
    EXPECT_TRUE(pumpUntil([&] { return w.window->searchField()->hasFocus(); }));
}

TEST(HelpWindow, HistoryItemsFollowThePage)
{
    HelpWindow w;
    auto* back = new QAction(w.window.get());
    ActionRouter::setSelector(back, "goBack:");
    EXPECT_FALSE(w.web().validateToolbarItem(back));
    // The flag changes with no signal or event, so validation must ask the page each time and not
    // remember an earlier answer.
    w.page->back = true;
    EXPECT_TRUE(w.web().validateToolbarItem(back));
    w.web().performAction("printHelpDocument:", nullptr);
    EXPECT_EQ(w.page->prints, 1);
}

// Finds the button a user would click for a selector, relying on the action's object name being
// that selector. The result is null when the toolbar or action is missing or its widget is not a
// tool button, so callers assert it first.
QToolButton* toolbarButton(HelpWindowController& window, const char* action)
{
    auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("helpToolbar"));
    QAction* item = window.findChild<QAction*>(QString::fromLatin1(action));
    return toolbar && item ? qobject_cast<QToolButton*>(toolbar->widgetForAction(item)) : nullptr;
}

// The page arrives after the click that chose its topic; Back is ready for the very next click.
TEST(HelpWindow, BackWorksOnTheFirstClickAfterChoosingATopic)
{
    HelpWindow w;
    // Completes the opening load, so that Back becoming enabled later can only come from the
    // topic's load.
    w.page->finishLoad();
    QToolButton* back = toolbarButton(*w.window, "goBack:");
    ASSERT_TRUE(back);
    pumpEvents();
    EXPECT_FALSE(back->isEnabled());

    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // tree view around it.
    const QRect gamma = w.outline().visualRect(w.indexOf(QStringLiteral("gamma")));
    QTest::mouseClick(w.outline().viewport(), Qt::LeftButton, Qt::NoModifier, gamma.center());
    ASSERT_EQ(w.lastLoad().fragment(), QStringLiteral("gamma"));
    pumpEvents(); // whatever the click itself started is over before the page has arrived
    EXPECT_FALSE(back->isEnabled());
    w.page->finishLoad();
    // No input happens between the page's arrival and the check, so the arrival itself has to
    // bring the toolbar up to date.
    pumpEvents();
    EXPECT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(w.page->backs, 1);
}

// Typing a word and Return finds it; the field's clear button ends the search: no highlight, no Next or Previous.
TEST(HelpWindow, ClearingTheSearchFieldEndsTheSearch)
{
    HelpWindow w;
    HelpSearchField* field = w.window->searchField();
    QToolButton* next = toolbarButton(*w.window, "nextMatch:");
    QToolButton* previous = toolbarButton(*w.window, "previousMatch:");
    ASSERT_TRUE(next && previous);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("palette"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_FALSE(w.page->finds.isEmpty());
    EXPECT_EQ(w.page->finds.last().text, QStringLiteral("palette"));
    pumpEvents();
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());

    QToolButton* clear = nullptr;
    // Picks the clear button by visibility, since the line edit may hold tool buttons that are
    // hidden.
    for (QToolButton* button : field->findChildren<QToolButton*>())
        if (button->isVisible())
            clear = button;
    ASSERT_TRUE(clear) << "the field shows its clear button while it holds text";
    QTest::mouseClick(clear, Qt::LeftButton, Qt::NoModifier, clear->rect().center());
    EXPECT_TRUE(field->text().isEmpty());
    // This holds before any events are pumped and without Return, so clearing the field starts the
    // empty search directly.
    EXPECT_TRUE(w.page->finds.last().text.isEmpty()) << "the highlight is cleared";
    pumpEvents();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
}

TEST(HelpWindow, BrokenIndexGivesAnEmptyOutlineAndAMissingPageAPlainMessage)
{
    // The folder is set up by hand because its files have to be changed before the controller is
    // built on them.
    HelpFolder folder;
    folder.write("<plist><dict><key>items</key><array><dict><key>name</key><string>x</string></dict></array></dict></plist>");
    QFile::remove(folder.dir.path() + QStringLiteral("/help_mac.html"));
    FakeHelpPage* page = nullptr;
    HelpWindowController window(folder.resources(), [&] {
        auto made = std::make_unique<FakeHelpPage>();
        page = made.get();
        return made;
    });
    window.show();
    pumpEvents();
    EXPECT_EQ(window.sourceViewController()->outlineView()->model()->rowCount(), 0);
    EXPECT_TRUE(page->loads.isEmpty());
    // The message takes the place of the load; setting an anchor afterwards shows it again, taking
    // the count from 1 to 2, and still loads nothing.
    EXPECT_EQ(page->messages, QStringList{QStringLiteral("Help is not available")});
    window.setAnchor(QStringLiteral("anything"));
    EXPECT_EQ(page->messages.size(), 2);
}

} // namespace

namespace {

// Back returns to the topic before: the topic list highlights it, and none at the top of the page.
TEST(HelpWindow, BackHighlightsTheTopicThePageWentBackTo)
{
    HelpWindow w;
    w.page->finishLoad();
    QToolButton* back = toolbarButton(*w.window, "goBack:");
    ASSERT_TRUE(back);
    // Each round completes its load and waits for the delayed selection, so both topics are in the
    // page's history and nothing is pending when Back is clicked.
    for (const char* anchor : {"beta", "gamma"}) {
        const QRect row = w.outline().visualRect(w.indexOf(QString::fromLatin1(anchor)));
        QTest::mouseClick(w.outline().viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        w.page->finishLoad();
        ASSERT_TRUE(pumpUntil([&] { return w.selectedAnchor() == QString::fromLatin1(anchor); }));
    }
    pumpEvents();
    ASSERT_TRUE(back->isEnabled());

    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return w.selectedAnchor() == QStringLiteral("beta"); })) << w.selectedAnchor().toStdString();
    // The opening load, "beta" and "gamma" make 3.
    EXPECT_EQ(w.page->loads.size(), 3) << "Back loads nothing itself";
    pumpEvents();
    QTest::mouseClick(back, Qt::LeftButton);
    // The second Back reaches the opening page, which has no anchor, so the selection is cleared,
    // unlike for an unknown anchor. Checking the pending flag too makes sure the empty selection
    // is the final one.
    EXPECT_TRUE(pumpUntil([&] { return w.selectedAnchor().isEmpty() && !w.source().isSelectAnchorPending(); }))
        << w.selectedAnchor().toStdString();
}

} // namespace
