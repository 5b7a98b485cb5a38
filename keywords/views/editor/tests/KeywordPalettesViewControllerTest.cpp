// The palettes editor as a user drives it: its buttons clicked, its cells typed in, its OK and Cancel.

#include "ui/controls/ListMoves.h"
#include "ui/controls/ReorderListWidget.h"
#include "keywords/views/editor/KeywordPaletteTableController.h"
#include "keywords/views/editor/KeywordPalettesViewController.h"
#include "keywords/palettes/KeywordPaletteManager.h"

#include "platform/testing/EventPump.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

KeywordPalettePtr palette(const QString& name, const QStringList& keywords = {})
{
    auto made = std::make_shared<KeywordPalette>();
    made->setName(name);
    made->setKeywords(keywords);
    return made;
}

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

QStringList storedNames()
{
    const KeywordPaletteStorePtr store = KeywordPaletteManager::shared().loadPaletteStore();
    return store && store->palettes ? names(*store->palettes) : QStringList();
}

TEST(KeywordPaletteListMoves, DraggedRowsLandTogetherAtTheDropRow)
{
    const struct {
        std::set<int> rows;
        int drop;
        const char* result;
    } cases[] = {
        {{0, 4}, 2, "BAECD"}, {{2}, 3, "ABCDE"}, {{2}, 2, "ABCDE"}, {{0}, 5, "BCDEA"},
        {{3, 4}, 0, "DEABC"}, {{1, 3}, 2, "ABDCE"}, {{0, 1, 2, 3, 4}, 1, "ABCDE"},
    };
    for (const auto& c : cases) {
        QStringList list{"A", "B", "C", "D", "E"};
        ListMoves::moveRows(list, c.rows, c.drop);
        EXPECT_EQ(list.join(QString()), QString::fromLatin1(c.result)) << "drop at " << c.drop;
    }
}

class KeywordPalettesViewControllerTest : public ::testing::Test {
protected:
    KeywordPalettesViewControllerTest()
    {
        KeywordPaletteManager::shared().setApplicationSupportURLProvider([this] { return std::optional(m_support.path()); });
        KeywordPalettesViewController::setSaveFailedAlert(
            [this](QWidget*, const QString& message, const QString&) { alerts << message; });
        m_window.resize(700, 500);
        m_window.show();
    }
    ~KeywordPalettesViewControllerTest() override
    {
        KeywordPaletteManager::shared().setApplicationSupportURLProvider({});
    }

    void store(const KeywordPaletteList& palettes) { ASSERT_TRUE(KeywordPaletteManager::shared().savePalettes(palettes)); }

    KeywordPalettesViewController* open(const KeywordPalettePtr& handedIn)
    {
        m_editor = std::make_unique<KeywordPalettesViewController>(handedIn);
        m_editor->presentAsSheet(&m_window, [this] { ++closed; });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_editor->sheet()));
        return m_editor.get();
    }
    template <class T = QToolButton> T* child(const char* name) const
    {
        return m_editor->view()->findChild<T*>(QString::fromLatin1(name));
    }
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
    editor->tableView()->setCurrentRow(2);
    QTest::mouseClick(child("addPaletteButton"), Qt::LeftButton);
    EXPECT_EQ(rows(editor->tableView()), (QStringList{"A", "B", "C", "Untitled", "D", "E"}));
    EXPECT_EQ(editor->tableView()->selectedRows(), std::set<int>{3});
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

    open(nullptr);
    m_editor->tableView()->item(1)->setText(QStringLiteral("Second"));
    m_editor->tableView()->setCurrentRow(0);
    // A new keyword row appended and typed, and one left empty: OK keeps the typed one only.
    ReorderListWidget* keywords = m_editor->keywordPaletteTableController()->tableView();
    keywords->clearSelection();
    QTest::mouseClick(child("addKeywordButton"), Qt::LeftButton);
    ASSERT_EQ(rows(keywords), (QStringList{"x", ""}));
    auto* cell = keywords->findChild<QLineEdit*>();
    ASSERT_TRUE(cell) << "the new row is being edited";
    QTest::keyClicks(cell, QStringLiteral("y"));
    QTest::keyClick(cell, Qt::Key_Return);
    pumpEvents();
    EXPECT_EQ(rows(keywords), (QStringList{"x", "y"}));
    keywords->clearSelection();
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
    KeywordPaletteManager::shared().setApplicationSupportURLProvider([] { return std::optional<QString>(); });
    clickOk();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(m_editor->sheet()->isVisible());
    KeywordPaletteManager::shared().setApplicationSupportURLProvider([this] { return std::optional(m_support.path()); });
    clickOk();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(storedNames(), QStringList{"Kept"});
}

TEST_F(KeywordPalettesViewControllerTest, DroppedPaletteRowsMove)
{
    store({palette("A"), palette("B"), palette("C"), palette("D"), palette("E")});
    KeywordPalettesViewController* editor = open(nullptr);
    emit editor->tableView()->rowsDropped({0, 4}, 2);
    EXPECT_EQ(rows(editor->tableView()), (QStringList{"B", "A", "E", "C", "D"}));
    EXPECT_EQ(names(editor->keywordPalettes()), (QStringList{"B", "A", "E", "C", "D"}));
}

} // namespace
