/*
 * Tests which controller an action reaches when the first one asked does not implement it. Most
 * cases build a small tree of panes in a window, ask the root for a supplemental target and
 * compare the result; the recorded questions show which panes were asked on the way and in what
 * order. The windows are not shown: isViewInWindow depends on isVisibleTo, which can hold in a
 * window that is still hidden.
 */
#include "ui/base/ActionForwarding.h"
#include "platform/testing/QtPrinters.h"
#include "platform/actions/ActionRouter.h"
#include "ui/base/TabViewController.h"
#include "ui/base/ViewController.h"

#include <QAction>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A content controller that implements the given actions and notes every supplemental question with its sender.
class Pane : public ViewController {
public:
    Pane(QString name, QList<QByteArray> actions, QStringList* questions)
        : m_name(std::move(name))
        , m_questions(questions)
    {
        // Empty handlers are enough, as the tests look at who is found and do not run the action.
        for (const QByteArray& action : actions)
            addActionHandler(action, [](QObject*) {});
    }
    // Records the question before passing it on, so the list keeps the order in which panes were
    // asked. A pane found because it implements the action itself leaves no entry.
    Responder* supplementalTarget(const QByteArray& action, QObject* sender) override
    {
        m_questions->append(m_name + (sender ? QStringLiteral(" with sender") : QStringLiteral(" without sender")));
        return ViewController::supplementalTarget(action, sender);
    }

protected:
    // The layout is what embed() later adds child views to; the default view has none.
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        new QVBoxLayout(view);
        return view;
    }

private:
    QString m_name;
    QStringList* m_questions;
};

// Joins the controllers and their views, which are separate links: the first puts the child among
// the candidates, the second puts its view in the window.
void embed(PlatformViewController* parent, PlatformViewController* child)
{
    parent->addChildViewController(child);
    parent->view()->layout()->addWidget(child->view());
}

// The panes made with new need no delete: adding them makes them QObject children of root or
// first, and they go when root does. The window and the question list are declared before root and
// so outlive it.
struct Tree {
    ActionRouter router;
    QStringList questions;
    QWidget window;
    Pane root{QStringLiteral("root"), {}, &questions};
    Pane* first = new Pane(QStringLiteral("first"), {"both:"}, &questions);
    Pane* second = new Pane(QStringLiteral("second"), {"both:", "second:"}, &questions);
    Pane* grandchild = new Pane(QStringLiteral("grandchild"), {"deep:"}, &questions);
    Pane* detached = new Pane(QStringLiteral("detached"), {"detached:"}, &questions);

    Tree()
    {
        new QVBoxLayout(&window);
        window.layout()->addWidget(root.view());
        embed(&root, first);
        embed(&root, second);
        embed(first, grandchild);
        root.addChildViewController(detached); // its view never joins the window
    }
};

TEST(ActionForwarding, TheFirstChildInOrderThatImplementsTheActionWins)
{
    Tree tree;
    EXPECT_EQ(tree.root.supplementalTarget("both:", nullptr), tree.first);
    // The first pane and its grandchild do not implement this one, so the search moves on to the
    // next sibling.
    EXPECT_EQ(tree.root.supplementalTarget("second:", nullptr), tree.second);
}

TEST(ActionForwarding, AGrandchildIsReachedThroughItsParentDepthFirst)
{
    Tree tree;
    EXPECT_EQ(tree.root.supplementalTarget("deep:", nullptr), tree.grandchild);
    // The grandchild is missing because it implements the action and is taken at once; the second
    // pane is missing because the search ended before its turn.
    const QStringList expected{QStringLiteral("root without sender"), QStringLiteral("first without sender")};
    EXPECT_EQ(tree.questions, expected);
}

TEST(ActionForwarding, AChildWhoseViewIsNotInAWindowIsNeverAsked)
{
    Tree tree;
    EXPECT_EQ(tree.root.supplementalTarget("detached:", nullptr), nullptr);
    EXPECT_FALSE(tree.questions.join(QLatin1Char(',')).contains(QStringLiteral("detached")));
    // A pane taken out of the window is passed over as well.
    tree.second->view()->setParent(nullptr);
    // The pane still is a child controller and still implements the action, but its view is now
    // its own window, so isViewInWindow is false.
    EXPECT_EQ(tree.root.supplementalTarget("second:", nullptr), nullptr);
}

// The same path as in the depth-first test, with a sender; the recorded names show that it reached
// both root and first.
TEST(ActionForwarding, TheSenderIsPassedOnAtEveryStep)
{
    Tree tree;
    QObject sender;
    EXPECT_EQ(tree.root.supplementalTarget("deep:", &sender), tree.grandchild);
    const QStringList expected{QStringLiteral("root with sender"), QStringLiteral("first with sender")};
    EXPECT_EQ(tree.questions, expected);
}

TEST(ActionForwarding, TheBaseAnswerComesFirstEvenWhenAChildImplementsTheAction)
{
    Tree tree;
    // Shares the tree's question list, so the empty list below shows that neither the base nor a
    // pane in the tree was asked further.
    Pane base(QStringLiteral("base"), {"both:"}, &tree.questions);
    EXPECT_EQ(ActionForwarding::search(&base, tree.root.childViewControllers(), "both:", nullptr), &base);
    EXPECT_TRUE(tree.questions.isEmpty());
}

// Both tabs are child controllers throughout, so the changing answers come from the selection:
// each action is found while its own tab is selected and gives null while the other one is.
TEST(ActionForwarding, ATabViewControllerAsksOnlyTheSelectedTab)
{
    ActionRouter router;
    QStringList questions;
    QWidget window;
    new QVBoxLayout(&window);
    TabViewController tabs;
    window.layout()->addWidget(tabs.view());
    auto* grid = new Pane(QStringLiteral("grid"), {"gridOnly:"}, &questions);
    auto* single = new Pane(QStringLiteral("single"), {"singleOnly:"}, &questions);
    tabs.addTabViewItem(grid, QStringLiteral("Grid"));
    tabs.addTabViewItem(single, QStringLiteral("Photo"));

    EXPECT_EQ(tabs.selectedTabViewItemIndex(), 0);
    EXPECT_EQ(tabs.supplementalTarget("gridOnly:", nullptr), grid);
    EXPECT_EQ(tabs.supplementalTarget("singleOnly:", nullptr), nullptr);
    tabs.setSelectedTabViewItemIndex(1);
    EXPECT_EQ(tabs.supplementalTarget("singleOnly:", nullptr), single);
    EXPECT_EQ(tabs.supplementalTarget("gridOnly:", nullptr), nullptr);
}

TEST(ActionForwarding, TheRouterFindsAChildActionFromTheFocusInASiblingPane)
{
    Tree tree;
    // Just its view joins the root's view. It is not added as a child controller, so the path from
    // the sidebar to the grandchild has to run through the root.
    Pane sidebar(QStringLiteral("sidebar"), {}, &tree.questions);
    tree.root.view()->layout()->addWidget(sidebar.view());
    QAction item;
    ActionRouter::setSelector(&item, "deep:");
    // The sidebar does not implement it and has no children; the root, next in the chain, forwards to its children.
    EXPECT_EQ(tree.router.targetForAction("deep:", nullptr, &item, sidebar.view()), tree.grandchild);
    EXPECT_TRUE(tree.router.validate(&item, sidebar.view()));
}

} // namespace
