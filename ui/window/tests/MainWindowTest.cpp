/*
 * Checks the order in which a MainWindow offers keys to its handlers, when dead entries leave its
 * list, and how its Undo and Redo items follow the undo manager. A recording window and recording
 * handlers append to one shared log, so a single list comparison shows who was asked, in what
 * order, and whether the key fell through to the base handling. Handlers on the stack are declared
 * after the window and die before it, which the weak entries allow.
 */
#include "platform/actions/ActionRouter.h"
#include "platform/testing/QtPrinters.h"
#include "platform/core/UndoManager.h"
#include "ui/window/KeyDownHandler.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Logs "base" before passing the key on, so its place in the log shows that the fallback ran after
// the handlers.
class RecordingWindow : public MainWindow {
public:
    explicit RecordingWindow(QStringList* log)
        : m_log(log)
    {
    }

protected:
    void baseKeyDown(QKeyEvent* event) override
    {
        m_log->append(QStringLiteral("base"));
        MainWindow::baseKeyDown(event);
    }

private:
    QStringList* m_log;
};

// Logs its name on every call and answers with a fixed verdict. The QObject base is required,
// since addKeyDownHandler rejects a handler without one.
class Handler : public QObject, public KeyDownHandler {
public:
    Handler(QString name, QStringList* log, bool consumes)
        : m_name(std::move(name))
        , m_log(log)
        , m_consumes(consumes)
    {
    }
    bool handleKeyDown(QKeyEvent*) override
    {
        m_log->append(m_name);
        return m_consumes;
    }

private:
    QString m_name;
    QStringList* m_log;
    bool m_consumes;
};

void press(QWidget* window)
{
    // Sent straight to the window, so neither focus nor an active window is needed and no child
    // widget can take the key first.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    QApplication::sendEvent(window, &event);
}

TEST(MainWindowKeyDown, WithoutHandlersEveryKeyGoesToTheBase)
{
    QStringList log;
    RecordingWindow window(&log);
    press(&window);
    EXPECT_EQ(log, QStringList{QStringLiteral("base")});
}

TEST(MainWindowKeyDown, HandlersAreAskedInRegistrationOrderUntilOneConsumes)
{
    QStringList log;
    RecordingWindow window(&log);
    Handler first(QStringLiteral("first"), &log, false);
    Handler second(QStringLiteral("second"), &log, true);
    Handler third(QStringLiteral("third"), &log, false);
    window.addKeyDownHandler(&first);
    window.addKeyDownHandler(&second);
    window.addKeyDownHandler(&third);
    press(&window);
    // The second handler consumes the key, so neither the third handler nor the base sees it.
    EXPECT_EQ(log, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    log.clear();
    // With the consumer gone, the same key passes both remaining handlers, which keep their order,
    // and ends at the base.
    window.removeKeyDownHandler(&second);
    press(&window);
    EXPECT_EQ(log, (QStringList{QStringLiteral("first"), QStringLiteral("third"), QStringLiteral("base")}));
}

TEST(MainWindowKeyDown, AKeyNoWidgetTookReachesTheChainFromTheFocusedField)
{
    QStringList log;
    RecordingWindow window(&log);
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    Handler handler(QStringLiteral("hot keys"), &log, true);
    window.addKeyDownHandler(&handler);
    window.show();
    QApplication::setActiveWindow(&window);
    // Keyboard focus takes effect in an active window, so the test waits for activation before it
    // focuses the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A);          // typed into the field
    QTest::keyClick(field, Qt::Key_F5);         // the field ignores it; it travels up to the window
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    // A single entry proves both halves: the typed letter never reached the handler, and the
    // ignored F5 did.
    EXPECT_EQ(log, QStringList{QStringLiteral("hot keys")});
}

TEST(MainWindowKeyDown, ReleasedHandlersArePrunedOnlyWhenAKeyFallsThrough)
{
    QStringList log;
    RecordingWindow window(&log);
    auto* gone = new Handler(QStringLiteral("gone"), &log, false);
    Handler consumer(QStringLiteral("consumer"), &log, true);
    window.addKeyDownHandler(gone);
    window.addKeyDownHandler(&consumer);
    // Deleting the handler clears its QPointer but leaves its entry in the list, so the count
    // stays at 2.
    delete gone;
    press(&window);
    EXPECT_EQ(log, QStringList{QStringLiteral("consumer")});
    EXPECT_EQ(window.keyDownHandlerEntryCount(), 2); // consumed: nothing pruned

    Handler other(QStringLiteral("other"), &log, false);
    window.addKeyDownHandler(&other);
    // Three entries stand here: the dead one, the consumer and the new one. Removal filters out
    // the first two and leaves 1.
    window.removeKeyDownHandler(&consumer); // drops the dead entry as well
    EXPECT_EQ(window.keyDownHandlerEntryCount(), 1);

    auto* goneAgain = new Handler(QStringLiteral("gone again"), &log, false);
    window.addKeyDownHandler(goneAgain);
    delete goneAgain;
    log.clear();
    // The live handler declines, so the loop reaches its end and the list is replaced by the
    // entries found alive: 2 become 1.
    press(&window);
    EXPECT_EQ(log, (QStringList{QStringLiteral("other"), QStringLiteral("base")}));
    EXPECT_EQ(window.keyDownHandlerEntryCount(), 1); // fell through: pruned
}

TEST(MainWindowKeyDown, AHandlerAddedTwiceIsAskedTwiceAndRemovedAtOnce)
{
    QStringList log;
    RecordingWindow window(&log);
    Handler twice(QStringLiteral("twice"), &log, false);
    window.addKeyDownHandler(&twice);
    window.addKeyDownHandler(&twice);
    press(&window);
    EXPECT_EQ(log, (QStringList{QStringLiteral("twice"), QStringLiteral("twice"), QStringLiteral("base")}));
    // Removal compares pointers and keeps no match, so one call clears both registrations.
    window.removeKeyDownHandler(&twice);
    EXPECT_EQ(window.keyDownHandlerEntryCount(), 0);
}

TEST(MainWindow, UndoAndRedoItemsFollowTheWindowsUndoManager)
{
    ActionRouter router;
    QStringList log;
    RecordingWindow window(&log);
    QAction undo;
    ActionRouter::setSelector(&undo, "undo:");
    QAction redo;
    ActionRouter::setSelector(&redo, "redo:");
    // Validation does two things: it returns whether undo is possible and rewrites the item's
    // text. With nothing registered the item is disabled and reads plain "Undo".
    EXPECT_FALSE(router.validate(&undo, &window));
    EXPECT_EQ(undo.text(), QStringLiteral("Undo"));

    int value = 1;
    UndoManager* undoManager = window.undoManager();
    undoManager->setGroupsByEvent(false);
    undoManager->registerUndo(&value, [&value] { value = 0; });
    undoManager->setActionName(QStringLiteral("Rename"));
    EXPECT_TRUE(router.validate(&undo, &window));
    EXPECT_EQ(undo.text(), QStringLiteral("Undo Rename"));
    // The router reaches the window's "undo:" handler, which runs the registered closure and sets
    // value from 1 to 0.
    EXPECT_TRUE(router.sendAction("undo:", nullptr, &undo, &window));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(router.validate(&redo, &window)); // the inverse registered no redo
    EXPECT_EQ(MainWindow::of(&window), &window);
}

} // namespace
