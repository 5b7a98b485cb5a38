/*
 * Drives UndoManager mostly through a table of short scripts. Each script runs on a fresh
 * Document, whose add and remove register each other as inverses, and the resulting text and menu
 * titles are compared with the row. The tests after the table cover what a final state cannot
 * show: the mode seen inside handlers, the order within a group, the state before a turn ends, the
 * change signal and trimming of the redo stack.
 */
#include "platform/core/UndoManager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A document of letters: adding a letter registers its removal and the reverse, as the application's operations
// register their inverses. Lower-case letters use target A, upper-case letters target B.
struct Document {
    UndoManager undo;
    QString text;
    // Only the addresses serve as targets. Two separate members have different addresses although
    // their values are equal.
    const int targetA = 0;
    const int targetB = 0;

    const void* targetOf(QChar c) const { return c.isUpper() ? &targetB : &targetA; }

    // Called both for a script's letter and as the inverse of remove(), so it has to work in
    // normal mode as well as during undo and redo.
    void add(QChar c)
    {
        text += c;
        undo.registerUndo(targetOf(c), [this, c] { remove(c); });
        // While undoing or redoing, the collecting group already carries the name of the step.
        // Naming it here would turn "Pair" into "Add b" when a redo adds a and b again.
        if (!undo.isUndoing() && !undo.isRedoing())
            undo.setActionName(QStringLiteral("Add %1").arg(c));
    }
    // No script step calls this directly; it runs as a handler, and its own registration is what
    // makes redo or a further undo possible.
    void remove(QChar c)
    {
        // Takes the last occurrence, the one added most recently if a letter appears twice.
        text.remove(text.lastIndexOf(c), 1);
        undo.registerUndo(targetOf(c), [this, c] { add(c); });
    }

    void run(const QString& script)
    {
        // Splitting at spaces means a name given in a script cannot contain one. Words are matched
        // before the single-letter case, and a word that matches nothing fails the test, so a typo
        // in a row does not pass silently.
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Processing the posted events runs the manager's queued close, which is how a script
            // ends an event-loop turn.
            if (step == QLatin1String("turn"))
                QCoreApplication::processEvents();
            else if (step == QLatin1String("undo"))
                undo.undo();
            else if (step == QLatin1String("redo"))
                undo.redo();
            else if (step == QLatin1String("begin"))
                undo.beginUndoGrouping();
            else if (step == QLatin1String("end"))
                undo.endUndoGrouping();
            else if (step == QLatin1String("removeA"))
                undo.removeAllActions(&targetA);
            else if (step == QLatin1String("removeAll"))
                undo.removeAllActions();
            else if (step == QLatin1String("noop"))   // an inverse that registers nothing
                undo.registerUndo(&targetA, [] {});
            else if (step == QLatin1String("manual"))
                undo.setGroupsByEvent(false);
            else if (step.startsWith(QLatin1String("name=")))
                undo.setActionName(step.mid(5));
            else if (step.startsWith(QLatin1String("levels=")))
                undo.setLevelsOfUndo(step.mid(7).toInt());
            else if (step.size() == 1)
                add(step.at(0));
            else
                ADD_FAILURE() << "unknown step " << step.toStdString();
        }
    }
};

// A row holds the steps and then the state expected right after the last one, before any further
// turn of the loop.
struct Case {
    const char* script;
    const char* text;
    const char* undoTitle;
    const char* redoTitle;
};

// In "a begin b end c turn undo", a opens the event group, b goes into a nested group that merges
// back at end, and c joins them. All three form one step with the last name set, "Add c", and a
// single undo empties the text. In "a turn b turn c turn levels=2 undo undo undo", the limit drops
// the step for a, two undos remove c and b, and the third finds nothing, so "a" stays and redo
// offers b.
const Case cases[] = {
    {"a turn b turn undo", "a", "Undo Add a", "Redo Add b"},
    {"a b turn undo", "", "Undo", "Redo Add b"},                         // one group per event-loop turn
    {"a b turn undo redo", "ab", "Undo Add b", "Redo"},
    {"a b undo", "", "Undo", "Redo Add b"},                              // undo closes the turn's group first
    {"a turn undo c", "c", "Undo Add c", "Redo"},                        // a new change clears redo
    {"a turn b turn undo undo redo", "a", "Undo Add a", "Redo Add b"},   // redo keeps the rest of the redo stack
    {"a turn b turn undo undo redo redo undo", "a", "Undo Add a", "Redo Add b"},
    {"a begin b end c turn undo", "", "Undo", "Redo Add c"},             // explicit group nests in the turn's group
    {"begin a end begin b end undo", "a", "Undo Add a", "Redo Add b"},   // explicit groups are steps of their own
    {"begin a b name=Pair end undo", "", "Undo", "Redo Pair"},
    {"begin a b name=Pair end undo redo", "ab", "Undo Pair", "Redo"},    // the name carries over both ways
    {"a turn name=Rename undo redo", "a", "Undo Rename", "Redo"},
    {"begin a undo end", "a", "Undo Add a", "Redo"},                     // undo inside an open group is refused
    {"manual a b undo", "a", "Undo Add a", "Redo Add b"},                // without event groups: one step each
    {"manual begin a b end undo", "", "Undo", "Redo Add b"},
    {"noop turn undo", "", "Undo", "Redo"},                              // an inverse that registers nothing
    {"begin end", "", "Undo", "Redo"},                                   // empty groups are dropped
    {"a B turn c turn removeA", "aBc", "Undo Add B", "Redo"},            // a's and c's actions gone, c's group too
    {"a B turn c turn removeA undo", "ac", "Undo", "Redo Add B"},
    {"a B removeA turn undo", "a", "Undo", "Redo Add B"},                // also from the open group
    {"a turn B turn undo removeA redo", "aB", "Undo Add B", "Redo"},
    {"a turn b turn c turn levels=2 undo undo undo", "a", "Undo", "Redo Add b"},
    {"levels=2 a turn b turn c turn undo undo undo", "a", "Undo", "Redo Add b"},
    {"a turn b turn undo removeAll", "a", "Undo", "Redo"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. It
// makes a failing row show its script instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.script << '"';
}

} // namespace

class UndoSequence : public ::testing::TestWithParam<Case> {};

TEST_P(UndoSequence, EndsInExpectedState)
{
    const Case& c = GetParam();
    Document doc;
    doc.run(QString::fromLatin1(c.script));
    EXPECT_EQ(doc.text, QString::fromLatin1(c.text)) << c.script;
    EXPECT_EQ(doc.undo.undoMenuItemTitle(), QString::fromLatin1(c.undoTitle)) << c.script;
    EXPECT_EQ(doc.undo.redoMenuItemTitle(), QString::fromLatin1(c.redoTitle)) << c.script;
    // This equality works because each letter names its group. A row that ends with an unnamed
    // step on a stack would show the plain title while the step can still be undone, and would
    // fail here.
    EXPECT_EQ(doc.undo.canUndo(), doc.undo.undoMenuItemTitle() != QLatin1String("Undo")) << c.script;
    EXPECT_EQ(doc.undo.canRedo(), doc.undo.redoMenuItemTitle() != QLatin1String("Redo")) << c.script;
    // A script such as "a turn undo c" ends with c's event group still open. After this turn the
    // level must be zero, which also catches a begin without its end.
    QCoreApplication::processEvents();   // the last turn's group closes
    EXPECT_EQ(doc.undo.groupingLevel(), 0) << c.script;
}

INSTANTIATE_TEST_SUITE_P(Table, UndoSequence, ::testing::ValuesIn(cases));

TEST(UndoManager, ReportsUndoingAndRedoingInsideHandlers)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    QStringList seen;
    // The handler registers itself again, so it moves from stack to stack. Undo records "1/0" and
    // puts it on the redo stack, then redo records "0/1" and puts it back, which is why canUndo()
    // holds at the end.
    std::function<void()> inverse = [&] {
        seen << QStringLiteral("%1/%2").arg(undo.isUndoing()).arg(undo.isRedoing());
        undo.registerUndo(&undo, inverse);
    };
    undo.registerUndo(&undo, inverse);
    undo.undo();
    undo.redo();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1/0"), QStringLiteral("0/1")}));
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_FALSE(undo.isRedoing());
    EXPECT_TRUE(undo.canUndo());
}

TEST(UndoManager, RunsAGroupNewestFirst)
{
    UndoManager undo;
    QStringList order;
    undo.beginUndoGrouping();
    for (const char* name : {"first", "second", "third"})
        undo.registerUndo(&undo, [&order, name] { order << QString::fromLatin1(name); });
    // The registrations joined the explicit group; with one already open, no event group is added.
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.endUndoGrouping();
    undo.undo();
    EXPECT_EQ(order, (QStringList{QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
}

TEST(UndoManager, EventGroupIsUndoableBeforeTheTurnEnds)
{
    UndoManager undo;
    undo.registerUndo(&undo, [] {});
    undo.setActionName(QStringLiteral("Rename"));
    // No begin call was made: the registration itself opened this group, and it stays open until
    // the events are processed.
    EXPECT_EQ(undo.groupingLevel(), 1);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rename"));
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Rename"));

    // The action goes into the inner group while the name goes to the outer one, so this checks
    // that both end up in the same step after the two merges.
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    undo.registerUndo(&undo, [] {});
    undo.setActionName(QStringLiteral("Set Star Rating"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Set Star Rating"));   // also from inside a nested group
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Set Star Rating"));
}

TEST(UndoManager, SignalsChanges)
{
    UndoManager undo;
    // Without event groups nothing is left to a queued close, so the signals counted below come
    // from the calls themselves.
    undo.setGroupsByEvent(false);
    QSignalSpy spy(&undo, &UndoManager::changed);
    undo.registerUndo(&undo, [] {});
    // At least one signal is required rather than an exact number, because one operation may emit
    // several times. Clearing the spy between steps ties each count to a single call.
    EXPECT_GE(spy.count(), 1);
    spy.clear();
    undo.setActionName(QStringLiteral("Move"));
    EXPECT_GE(spy.count(), 1);
    spy.clear();
    undo.undo();
    EXPECT_GE(spy.count(), 1);
    spy.clear();
    // Both stacks are already empty here, as the undone handler registered no inverse, and the
    // signal is still expected.
    undo.removeAllActions();
    EXPECT_GE(spy.count(), 1);
}

TEST(UndoManager, LevelsTrimTheRedoStackToo)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    std::function<void()> inverse = [&] { undo.registerUndo(&undo, inverse); };
    for (int i = 0; i < 4; ++i)
        undo.registerUndo(&undo, inverse);
    // Each undo puts one group on the redo stack, leaving four there and none to undo. The limit
    // of 2 then drops the two oldest.
    for (int i = 0; i < 4; ++i)
        undo.undo();
    undo.setLevelsOfUndo(2);
    int redos = 0;
    // Ends because redoing does not clear or refill the redo stack: each pass takes one group off
    // it and registers on the undo stack.
    while (undo.canRedo()) {
        undo.redo();
        ++redos;
    }
    EXPECT_EQ(redos, 2);
}
