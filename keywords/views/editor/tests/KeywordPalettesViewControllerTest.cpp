// The palettes editor as a user drives it: its buttons clicked, its cells typed in, its OK and Cancel.

#include "ui/controls/ReorderListWidget.h"
#include "keywords/views/editor/KeywordPaletteTableController.h"
#include "keywords/views/editor/KeywordPalettesViewController.h"
#include "keywords/palettes/KeywordPaletteManager.h"

#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/testing/EventPump.h"
#include "ui/controls/KeywordTextField.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds a palette in memory only; nothing reaches the palettes file until the list holding it
// goes through store().
KeywordPalettePtr palette(const QString& name, const QStringList& keywords = {})
{
    auto made = std::make_shared<KeywordPalette>();
    made->setName(name);
    made->setKeywords(keywords);
    return made;
}

// A palette without a name is listed as "-", so a missing name and an empty one give different
// results in a comparison.
QStringList names(const KeywordPaletteList& palettes)
{
    QStringList list;
    for (const KeywordPalettePtr& p : palettes)
        list << p->name().value_or(QStringLiteral("-"));
    return list;
}

// A cell of the table is being typed in.
bool isEditing(const QAbstractItemView* table)
{
    return table->viewport()->findChild<QLineEdit*>() != nullptr;
}

// Asks the shared manager rather than the editor, so it shows what a save left behind. Without a
// store or a palette list it gives an empty list, and the comparison fails instead of crashing.
QStringList storedNames()
{
    const KeywordPaletteStorePtr store = KeywordPaletteManager::shared().loadPaletteStore();
    return store && store->palettes ? names(*store->palettes) : QStringList();
}

// Each test gets its own temporary directory as the place of the palettes file. The manager is
// shared by the whole process, so whatever the fixture sets on it must be undone when the test
// ends.
class KeywordPalettesViewControllerTest : public ::testing::Test {
protected:
    KeywordPalettesViewControllerTest()
    {
        KeywordPaletteManager::shared().setApplicationSupportURLProvider([this] { return std::optional(m_support.path()); });
        // Recording the message instead of showing it lets a test count the alerts and go on
        // without anyone answering them.
        KeywordPalettesViewController::setSaveFailedAlert(
            [this](QWidget*, const QString& message, const QString&) { alerts << message; });
        m_window.resize(700, 500);
        m_window.show();
    }
    ~KeywordPalettesViewControllerTest() override
    {
        // The provider captured this fixture, and the shared manager outlives it. It is replaced
        // here, in the destructor body, because m_support is still alive at this point and is
        // destroyed right after.
        KeywordPaletteManager::shared().setApplicationSupportURLProvider({});
    }

    // A failed assertion leaves only this helper: the failure is recorded, but the test that
    // called it runs on.
    void store(const KeywordPaletteList& palettes) { ASSERT_TRUE(KeywordPaletteManager::shared().savePalettes(palettes)); }

    // May be called again within a test: the new editor replaces the former one, while `closed`
    // keeps counting over both. It returns once the sheet is exposed, so that clicks and key
    // presses reach widgets that are on screen.
    KeywordPalettesViewController* open(const KeywordPalettePtr& handedIn)
    {
        m_editor = std::make_unique<KeywordPalettesViewController>(handedIn);
        m_editor->presentAsSheet(&m_window, [this] { ++closed; });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_editor->sheet()));
        return m_editor.get();
    }
    // Finds a control by object name and type together; the result is null when either differs.
    // The add and remove buttons are tool buttons, the default, while OK and Cancel need
    // QPushButton spelled out.
    template <class T = QToolButton> T* child(const char* name) const
    {
        return m_editor->view()->findChild<T*>(QString::fromLatin1(name));
    }
    // Reads the text the table displays, where names() reads the palettes themselves; comparing
    // both shows that the view and the list agree.
    QStringList rows(const ReorderListWidget* table) const
    {
        QStringList list;
        for (int i = 0; i < table->count(); ++i)
            list << table->item(i)->text();
        return list;
    }
    void clickOk() { QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton); }

    QTemporaryDir m_support;
    QMainWindow m_window;
    // Declared after the window and the directory, so it is destroyed before both of them.
    std::unique_ptr<KeywordPalettesViewController> m_editor;
    QStringList alerts;
    int closed = 0;
};

TEST_F(KeywordPalettesViewControllerTest, FromTheMenuTheFirstIsSelectedWithoutEditing)
{
    store({palette("A"), palette("B")});
    KeywordPalettesViewController* editor = open(nullptr);
    EXPECT_EQ(editor->tableView()->selectedRows(), std::set<int>{0});
    EXPECT_EQ(editor->keywordPalette(), nullptr) << "until the user changes the selection";
    EXPECT_FALSE(isEditing(editor->tableView()));
    editor->tableView()->setCurrentRow(1);
    ASSERT_TRUE(editor->keywordPalette());
    EXPECT_EQ(editor->keywordPalette()->name(), QStringLiteral("B"));
}

TEST_F(KeywordPalettesViewControllerTest, AnUnstoredPaletteIsAddedAsUntitledAndEdited)
{
    store({palette("A")});
    // Left without a name on purpose: the "Untitled" expected below has to come from the editor.
    // As it is not among the stored palettes, it lands after "A", at row 1.
    auto loose = std::make_shared<KeywordPalette>();
    KeywordPalettesViewController* editor = open(loose);
    EXPECT_EQ(rows(editor->tableView()), (QStringList{"A", "Untitled"}));
    EXPECT_EQ(editor->tableView()->selectedRows(), std::set<int>{1});
    EXPECT_TRUE(isEditing(editor->tableView()));
}

TEST_F(KeywordPalettesViewControllerTest, AddInsertsAfterTheSelectionAndRemoveTakesTheSelected)
{
    store({palette("A"), palette("B"), palette("C"), palette("D"), palette("E")});
    KeywordPalettesViewController* editor = open(nullptr);
    // Row 2 is "C", so the new palette is expected at row 3, pushing "D" and "E" down by one.
    editor->tableView()->setCurrentRow(2);
    QTest::mouseClick(child("addPaletteButton"), Qt::LeftButton);
    EXPECT_EQ(rows(editor->tableView()), (QStringList{"A", "B", "C", "Untitled", "D", "E"}));
    EXPECT_EQ(editor->tableView()->selectedRows(), std::set<int>{3});
    // The added row is still the selected one, so removing it must bring back exactly the five
    // names from the start.
    QTest::mouseClick(child("removePaletteButton"), Qt::LeftButton);
    EXPECT_EQ(rows(editor->tableView()), (QStringList{"A", "B", "C", "D", "E"}));
    editor->tableView()->clearSelection();
    QTest::mouseClick(child("addPaletteButton"), Qt::LeftButton);
    EXPECT_EQ(rows(editor->tableView()).last(), QStringLiteral("Untitled")) << "nothing selected: at the end";
}

TEST_F(KeywordPalettesViewControllerTest, OkSavesTheEditedCopiesAndCancelLeavesEverythingAsItWas)
{
    store({palette("A", {"x"}), palette("B")});
    KeywordPalettesViewController* editor = open(nullptr);
    editor->tableView()->item(0)->setText(QStringLiteral("Renamed"));
    QTest::mouseClick(child<QPushButton>("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(storedNames(), (QStringList{"A", "B"})) << "the cached store keeps its names after Cancel";

    // The second editor starts from the store again. Had the cancelled rename touched the stored
    // palette, row 0 would read "Renamed" here and the names checked after OK would differ.
    open(nullptr);
    m_editor->tableView()->item(1)->setText(QStringLiteral("Second"));
    // Selecting "A" puts its keywords, just "x", in the keyword table.
    m_editor->tableView()->setCurrentRow(0);
    // A new keyword row appended and typed, and one left empty: OK keeps the typed one only.
    ReorderListWidget* keywords = m_editor->keywordPaletteTableController()->tableView();
    // With no keyword selected the new row goes to the end, which gives "x" and then an empty row.
    keywords->clearSelection();
    QTest::mouseClick(child("addKeywordButton"), Qt::LeftButton);
    ASSERT_EQ(rows(keywords), (QStringList{"x", ""}));
    auto* cell = keywords->findChild<QLineEdit*>();
    ASSERT_TRUE(cell) << "the new row is being edited";
    QTest::keyClicks(cell, QStringLiteral("y"));
    QTest::keyClick(cell, Qt::Key_Return);
    // Lets work queued by the Return key run before the rows are read.
    pumpEvents();
    EXPECT_EQ(rows(keywords), (QStringList{"x", "y"}));
    keywords->clearSelection();
    // This row stays empty and OK is clicked without leaving it first, so OK itself has to finish
    // the editing and drop the blank keyword: "x", "y" and "" are saved as "x" and "y".
    QTest::mouseClick(child("addKeywordButton"), Qt::LeftButton);
    clickOk();
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(storedNames(), (QStringList{"A", "Second"}));
    EXPECT_EQ(KeywordPaletteManager::shared().loadPaletteStore()->palettes->first()->keywords(), (QStringList{"x", "y"}));
}

TEST_F(KeywordPalettesViewControllerTest, AFailedSaveSaysSoAndKeepsTheSheet)
{
    store({palette("A")});
    open(nullptr);
    m_editor->tableView()->item(0)->setText(QStringLiteral("Kept"));
    // With no directory to write to, the save fails. The switch comes after store() and open(),
    // which both need the real one.
    KeywordPaletteManager::shared().setApplicationSupportURLProvider([] { return std::optional<QString>(); });
    clickOk();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(m_editor->sheet()->isVisible());
    // The same sheet is used again once the directory is back. That "Kept" is stored by the second
    // OK proves the edit survived the failed save.
    KeywordPaletteManager::shared().setApplicationSupportURLProvider([this] { return std::optional(m_support.path()); });
    clickOk();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(storedNames(), QStringList{"Kept"});
}

// Drags the selected rows of `from` and drops them at `at` in `to` (viewport coordinates); true when accepted.
bool drag(ReorderListWidget* from, ReorderListWidget* to, QPoint at, QString* type = nullptr)
{
    // The drag events only point to this data, so it has to stay alive until the last of them has
    // been delivered.
    const std::unique_ptr<QMimeData> data = from->beginDragForTesting();
    if (type)
        *type = data->formats().value(0);
    // Enter, move and drop follow the order of a real drag, and go to the viewport because that is
    // where an item view receives them. sendEvent delivers at once, so the answer can be read from
    // `drop` afterwards.
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(to->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(to->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(to->viewport(), &drop);
    from->endDragForTesting();
    return drop.isAccepted();
}

// The first click is plain and replaces the old selection; the later ones hold Control and add to
// it. For {0, 4} that is a click on row 0, then a Control-click on row 4.
void clickRows(ReorderListWidget* table, const std::set<int>& rows)
{
    Qt::KeyboardModifiers modifiers;
    for (int row : rows) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, table->visualItemRect(table->item(row)).center());
        modifiers = Qt::ControlModifier;
    }
}

TEST_F(KeywordPalettesViewControllerTest, DraggedRowsMoveEachTableUnderItsOwnType)
{
    store({palette("A", {"k1", "k2", "k3", "k4"}), palette("B"), palette("C"), palette("D"), palette("E")});
    KeywordPalettesViewController* editor = open(nullptr);
    ReorderListWidget* palettes = editor->tableView();
    ReorderListWidget* keywords = editor->keywordPaletteTableController()->tableView();

    // Palettes 0 and 4 onto the upper half of row 2.
    clickRows(palettes, {0, 4});
    QString type;
    // Two pixels below the top of row 2 means "before C". Taking out A and E leaves B, C, D, and
    // the pair goes in before C in its old order: B, A, E, C, D.
    ASSERT_TRUE(drag(palettes, palettes, palettes->visualItemRect(palettes->item(2)).topLeft() + QPoint(10, 2), &type));
    EXPECT_EQ(type, QStringLiteral("Morvane.KeywordPalette"));
    EXPECT_EQ(rows(palettes), (QStringList{"B", "A", "E", "C", "D"}));
    EXPECT_EQ(names(editor->keywordPalettes()), (QStringList{"B", "A", "E", "C", "D"}));

    // Keywords 0 and 1 of A below the last row: the end.
    clickRows(palettes, {1});
    ASSERT_EQ(rows(keywords), (QStringList{"k1", "k2", "k3", "k4"}));
    clickRows(keywords, {0, 1});
    // Six pixels under the last row is past every item, so k1 and k2 go behind k3 and k4.
    ASSERT_TRUE(drag(keywords, keywords, keywords->visualItemRect(keywords->item(3)).bottomLeft() + QPoint(10, 6), &type));
    EXPECT_EQ(type, QStringLiteral("Morvane.Keyword"));
    EXPECT_EQ(rows(keywords), (QStringList{"k3", "k4", "k1", "k2"}));

    // A keyword row dropped on the palette table is refused there.
    clickRows(keywords, {0});
    EXPECT_FALSE(drag(keywords, palettes, palettes->visualItemRect(palettes->item(0)).center()));
    EXPECT_EQ(rows(palettes), (QStringList{"B", "A", "E", "C", "D"}));

    clickOk();
    EXPECT_EQ(storedNames(), (QStringList{"B", "A", "E", "C", "D"}));
    EXPECT_EQ(KeywordPaletteManager::shared().loadPaletteStore()->palettes->at(1)->keywords(),
              (QStringList{"k3", "k4", "k1", "k2"}));
}

// Typing in a keyword cell lists the library's titles that begin with the text in any case; the first is
// selected, so that Return takes it, only when it begins with the text as typed.
TEST_F(KeywordPalettesViewControllerTest, AKeywordCellCompletesFromTheLibraryAndReturnTakesTheSelectedTitle)
{
    // The library may already hold these titles, so only absent ones are added and a title is not
    // entered twice.
    for (const char* title : {"Quokka", "Quoll", "quokka island"})
        if (PHKeyword::fetchKeywords({QString::fromUtf8(title)}, PhotoLibraryManager::makeFetchOptions()).count() == 0) {
            PHLibraryBuilder builder(PhotoLibraryManager::photoLibrary());
            builder.addKeyword(QString::fromUtf8(title));
            QString error;
            ASSERT_TRUE(builder.commit(&error)) << error.toStdString();
        }
    store({palette("A")});
    KeywordPalettesViewController* editor = open(nullptr);
    ReorderListWidget* keywords = editor->keywordPaletteTableController()->tableView();
    QTest::mouseClick(child("addKeywordButton"), Qt::LeftButton);
    auto* cell = keywords->findChild<KeywordTextField*>();
    ASSERT_TRUE(cell) << "the new row is being edited";
    QAbstractItemView* list = cell->keywordCompleter()->popup();
    const auto offered = [&] {
        QStringList titles;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            titles << list->model()->index(row, 0).data().toString();
        return titles;
    };

    // All three titles match when case is ignored. The first one, "Quokka", differs from "quo" in
    // its capital, so no row is current, even though "quokka island" further down does begin that
    // way.
    QTest::keyClicks(cell, QStringLiteral("quo"));
    ASSERT_TRUE(pumpUntil([&] { return list->isVisible(); }));
    EXPECT_EQ(offered(), (QStringList{"Quokka", "Quoll", "quokka island"}));
    EXPECT_FALSE(list->currentIndex().isValid()) << "no title begins with quo as typed";

    // Selecting everything makes the next key replace the old text; otherwise the cell would read
    // "quoQuo".
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cell, QStringLiteral("Quo"));
    ASSERT_TRUE(pumpUntil([&] { return list->isVisible(); }));
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Quokka"));
    // The key is sent to the open list, which holds the current row, and the title must then reach
    // both the cell and the palette.
    QTest::keyClick(list, Qt::Key_Return);
    pumpEvents();
    EXPECT_EQ(rows(keywords), QStringList{"Quokka"});
    EXPECT_EQ(editor->keywordPaletteTableController()->palette()->keywords(), QStringList{"Quokka"});
}

} // namespace
