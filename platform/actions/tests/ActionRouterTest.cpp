/*
 * Checks how actions travel through a small widget tree: which responder gets an action, who
 * validates the item that sends it, and what happens when a menu opens or a shortcut is pressed.
 * Tree builds the widgets, controllers and router that every test starts from, and its responders
 * write to one log that shows who acted. Opening a menu is played by emitting aboutToShow, so no
 * popup is needed.
 */
#include "platform/testing/QtPrinters.h"
#include "platform/actions/ActionRouter.h"
#include "platform/actions/Responder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A responder that records what reaches it.
class Recorder : public Responder {
public:
    // The handlers keep the log pointer and this, so the log must outlive the recorder's use. A
    // recorder named pane that receives shared: logs "pane shared:".
    Recorder(QString name, QStringList* log, QList<QByteArray> actions, bool enabled = true)
        : m_name(std::move(name))
        , m_enabled(enabled)
    {
        for (const QByteArray& action : actions)
            addActionHandler(action, [this, log, action](QObject*) { log->append(m_name + QLatin1Char(' ') + QString::fromLatin1(action)); });
    }
    bool validateMenuItem(QAction* item) override
    {
        // Writing the name shows which responder was asked and that the menu route was taken; the
        // toolbar route below marks the tooltip instead.
        item->setText(m_name);
        return m_enabled;
    }
    bool validateToolbarItem(QAction* item) override
    {
        item->setToolTip(m_name);
        return m_enabled;
    }
    Responder* supplementalTarget(const QByteArray& action, QObject* sender) override
    {
        return supplemental ? supplemental : Responder::supplementalTarget(action, sender);
    }
    Responder* supplemental = nullptr;

private:
    QString m_name;
    bool m_enabled;
};

// A widget that is itself a responder, like a window that handles undo.
class ResponderWidget : public QWidget, public Responder {
public:
    explicit ResponderWidget(QStringList* log)
    {
        addActionHandler("undo:", [log](QObject*) { log->append(QStringLiteral("window undo:")); });
    }
};

// Members die in reverse order: the router first, then the recorders, which drop their view links
// while the widgets still exist, then the window with its child widgets. The log is declared first
// so that it outlasts the handlers that point to it.
struct Tree {
    QStringList log;
    ResponderWidget window{&log};
    QWidget* pane = new QWidget(&window);
    QLineEdit* field = new QLineEdit(pane);
    Recorder paneController{QStringLiteral("pane"), &log, {"paneAction:", "shared:"}};
    Recorder windowController{QStringLiteral("windowController"), &log, {"windowAction:", "shared:"}};
    Recorder delegate{QStringLiteral("delegate"), &log, {"quit:", "shared:", "windowAction:"}};
    ActionRouter router;

    Tree()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(pane);
        new QVBoxLayout(pane);
        pane->layout()->addWidget(field);
        Responder::attachToView(pane, &paneController);
        // The window is a responder itself and also has a controller attached, so it takes two
        // places in the chain, itself ahead of its controller.
        Responder::attachToView(&window, &windowController);
        router.setApplicationDelegate(&delegate);
        router.setFallbackWindow(&window);
    }
};

TEST(ActionRouter, ChainRunsFromTheFocusWidgetOutwardsThenTheDelegate)
{
    Tree tree;
    const QList<Responder*> chain = tree.router.responderChain(tree.field);
    const QList<Responder*> expected{&tree.paneController, &tree.window, &tree.windowController, &tree.delegate};
    EXPECT_EQ(chain, expected);
}

TEST(ActionRouter, TheNearestResponderThatImplementsTheActionReceivesIt)
{
    Tree tree;
    // Three responders implement shared: and two implement windowAction:, so these rows tell the
    // nearest from a farther one; undo: and quit: have a single handler each.
    struct Case {
        QByteArray action;
        QString receiver;
    } cases[] = {
        {"shared:", QStringLiteral("pane shared:")},
        {"windowAction:", QStringLiteral("windowController windowAction:")},
        {"undo:", QStringLiteral("window undo:")},
        {"quit:", QStringLiteral("delegate quit:")},
    };
    for (const Case& c : cases) {
        // Starting from an empty log, the comparison with a one-entry list also proves that no
        // farther responder received the action as well.
        tree.log.clear();
        EXPECT_TRUE(tree.router.sendAction(c.action, nullptr, nullptr, tree.field)) << c.action.constData();
        EXPECT_EQ(tree.log, QStringList{c.receiver}) << c.action.constData();
    }
    EXPECT_FALSE(tree.router.sendAction("nobody:", nullptr, nullptr, tree.field));
}

TEST(ActionRouter, ASupplementalTargetAnswersForAResponderThatLacksTheAction)
{
    Tree tree;
    Recorder child(QStringLiteral("child"), &tree.log, {"childAction:"});
    // The child is attached to no view, so only the pane's controller can lead the router to it.
    tree.paneController.supplemental = &child;
    EXPECT_EQ(tree.router.targetForAction("childAction:", nullptr, nullptr, tree.field), &child);
    // A supplemental target that does not implement the action is passed over.
    EXPECT_EQ(tree.router.targetForAction("quit:", nullptr, nullptr, tree.field), &tree.delegate);
}

TEST(ActionRouter, ValidationAsksTheTargetByItemKindAndDisablesWhatNobodyHandles)
{
    Tree tree;
    // Attached to no view, so it is reached only as the explicit target set below, where its
    // disabled state makes validation fail.
    Recorder refusing(QStringLiteral("refusing"), &tree.log, {"refused:"}, false);
    QAction menuItem;
    ActionRouter::setSelector(&menuItem, "shared:");
    // No kind was set, and the text still becomes the name: an action counts as a menu item by
    // default.
    EXPECT_TRUE(tree.router.validate(&menuItem, tree.field));
    EXPECT_EQ(menuItem.text(), QStringLiteral("pane"));

    QAction toolbarItem;
    ActionRouter::setSelector(&toolbarItem, "windowAction:");
    ActionRouter::setItemKind(&toolbarItem, ActionRouter::ItemKind::ToolbarItem);
    EXPECT_TRUE(tree.router.validate(&toolbarItem, tree.field));
    EXPECT_EQ(toolbarItem.toolTip(), QStringLiteral("windowController"));

    QAction orphan;
    ActionRouter::setSelector(&orphan, "later:");
    EXPECT_FALSE(tree.router.validate(&orphan, tree.field));
    EXPECT_FALSE(orphan.isEnabled());

    // Without a selector there is no target to ask, and validate still reports true, even for an
    // action disabled beforehand.
    QAction noAction;
    noAction.setEnabled(false);
    EXPECT_TRUE(tree.router.validate(&noAction, tree.field));

    QAction targeted;
    ActionRouter::setSelector(&targeted, "refused:");
    ActionRouter::setTarget(&targeted, &refusing);
    EXPECT_FALSE(tree.router.validate(&targeted, tree.field));
}

TEST(ActionRouter, AMenuIsValidatedBeforeItOpensAndItsItemsSendThroughTheRouter)
{
    Tree tree;
    QMenu menu;
    QAction* known = menu.addAction(QStringLiteral("Known"));
    ActionRouter::setSelector(known, "quit:");
    QAction* unknown = menu.addAction(QStringLiteral("Unknown"));
    ActionRouter::setSelector(unknown, "later:");
    tree.router.attachMenu(&menu);
    QAction* added = menu.addAction(QStringLiteral("Added later"));
    ActionRouter::setSelector(added, "quit:");
    // Starts disabled and joins after attachMenu, so being enabled later shows that validation
    // covers the items present at opening.
    added->setEnabled(false);

    emit menu.aboutToShow();
    EXPECT_TRUE(known->isEnabled());
    EXPECT_FALSE(unknown->isEnabled());
    EXPECT_TRUE(added->isEnabled());
    added->trigger();
    EXPECT_EQ(tree.log, QStringList{QStringLiteral("delegate quit:")});
}

TEST(ActionRouter, AShortcutIsValidatedJustBeforeItFires)
{
    Tree tree;
    QAction* item = new QAction(QStringLiteral("Pane action"), &tree.window);
    item->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    item->setShortcutContext(Qt::WindowShortcut);
    ActionRouter::setSelector(item, "paneAction:");
    tree.window.addAction(item);
    tree.router.install(item);
    item->setEnabled(false); // stale state from an earlier validation

    tree.window.show();
    QApplication::setActiveWindow(&tree.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree.window));
    tree.field->setFocus();
    QTest::keyClick(tree.field, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(tree.log, QStringList{QStringLiteral("pane paneAction:")});
}

// A menu delegate that adds one item each time the menu opens.
class MenuFiller : public Responder {
public:
    void menuNeedsUpdate(QMenu* menu) override
    {
        QAction* item = menu->addAction(QStringLiteral("Filled"));
        ActionRouter::setSelector(item, "quit:");
        // Disabled here so that the test can tell whether validation ran after the filling: only
        // then does the item end up enabled.
        item->setEnabled(false);
        ++fills;
    }
    int fills = 0;
};

TEST(ActionRouter, AMenuDelegateFillsTheMenuBeforeItsItemsAreValidated)
{
    Tree tree;
    QMenu menu;
    tree.router.attachMenu(&menu);
    auto filler = std::make_unique<MenuFiller>();
    ActionRouter::setMenuDelegate(&menu, filler.get());

    emit menu.aboutToShow();
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_TRUE(menu.actions().constFirst()->isEnabled());
    menu.actions().constFirst()->trigger();
    EXPECT_EQ(tree.log, QStringList{QStringLiteral("delegate quit:")});

    filler.reset(); // a delegate that is gone is not asked again
    EXPECT_EQ(ActionRouter::menuDelegate(&menu), nullptr);
    emit menu.aboutToShow();
    // The item from the first opening stays and no second one joins it.
    EXPECT_EQ(menu.actions().size(), 1);
}

} // namespace
