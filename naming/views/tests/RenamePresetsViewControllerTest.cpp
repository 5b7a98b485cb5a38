/*
 * Drives the name preset editor through its buttons, fields and table, and compares the rows on
 * screen with the presets in the shared manager. Each test fills the manager's list, opens the
 * sheet and then ends with OK or Cancel: edits must stay in the editor until OK and vanish on
 * Cancel. The manager is shared by the whole process, so the fixture points it at a temporary
 * folder and resets it before and after each test. Resetting it after OK makes the next read come
 * from the file.
 */
#include "naming/views/RenamePresetsViewController.h"

#include "naming/presets/NamePresetManager.h"
#include "naming/views/AssetTokenFieldController.h"
#include "platform/plist/PropertyList.h"

#include <QApplication>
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

class RenamePresetsViewControllerTest : public ::testing::Test {
protected:
    RenamePresetsViewControllerTest()
    {
        // The provider is replaced before the reset, so whatever the manager loads afterwards
        // comes from the temporary folder. The path is captured by value, so the lambda doesn't
        // depend on the fixture.
        NamePresetManager::shared().setApplicationSupportURLProvider(
            [path = m_dir.path()]() -> std::optional<QString> { return path; });
        NamePresetManager::shared().resetForTesting();
        m_window.resize(700, 500);
        m_window.show();
    }
    ~RenamePresetsViewControllerTest() override
    {
        // The editor goes first, while the manager still has the state it was opened with. Then
        // the provider is cleared and the manager reset, so the next test doesn't inherit these
        // presets.
        m_editor.reset();
        NamePresetManager::shared().setApplicationSupportURLProvider({});
        NamePresetManager::shared().resetForTesting();
    }

    // Replaces the list in the shared store directly. The presets get a name and nothing else, so
    // a custom string or counter start found later must come from the editor.
    void store(const QStringList& names)
    {
        NamePresetList presets;
        for (const QString& name : names) {
            auto preset = std::make_shared<NamePreset>();
            preset->name = name;
            presets << preset;
        }
        NamePresetManager::shared().store().presets = presets;
    }
    // A missing list reads as empty and a missing name as an empty string, so a comparison fails
    // with a readable difference instead of stopping on an unset value.
    static QStringList storedNames()
    {
        QStringList names;
        for (const NamePresetPtr& preset : NamePresetManager::shared().store().presets.value_or(NamePresetList()))
            names << preset->name.value_or(QString());
        return names;
    }
    // The returned pointer is owned by `m_editor` and is valid until the next open or the end of
    // the test.
    RenamePresetsViewController* open(NamePresetPtr newPreset = nullptr)
    {
        m_editor = std::make_unique<RenamePresetsViewController>(std::move(newPreset));
        m_editor->presentAsSheet(&m_window, [this] { ++m_closed; });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_editor->sheet()));
        return m_editor.get();
    }
    // Reads the table, which is the editor's working state. It may differ from storedNames() until
    // OK is clicked.
    QStringList rows() const
    {
        QStringList list;
        for (int i = 0; i < m_editor->tableView()->count(); ++i)
            list << m_editor->tableView()->item(i)->text();
        return list;
    }
    // Finds the button by object name; the name has to exist in the view, as there is no check for
    // a failed lookup.
    void click(const char* name)
    {
        QTest::mouseClick(m_editor->view()->findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    void selectRows(const std::set<int>& selected)
    {
        ReorderListWidget* table = m_editor->tableView();
        table->clearSelection();
        for (int row : selected)
            table->item(row)->setSelected(true);
    }

    // Declared first and so destroyed last, after the editor and the window.
    QTemporaryDir m_dir;
    QMainWindow m_window;
    std::unique_ptr<RenamePresetsViewController> m_editor;
    int m_closed = 0;
};

// An item view places its inline editor inside the viewport, so a line edit found there means a
// row's name is being edited.
bool isEditing(const QAbstractItemView* table) { return table->viewport()->findChild<QLineEdit*>() != nullptr; }

// Drags the selected rows of the table to `at` (viewport coordinates) and drops them there; true when accepted.
bool dragSelectedRows(ReorderListWidget* table, QPoint at)
{
    // The enter, move and drop events are sent straight to the viewport, in the order a real drag
    // delivers them, so no platform drag loop has to run. The data must outlive all three events,
    // which only point to it.
    const std::unique_ptr<QMimeData> data = table->beginDragForTesting();
    QWidget* viewport = table->viewport();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    table->endDragForTesting();
    return drop.isAccepted();
}

} // namespace

TEST_F(RenamePresetsViewControllerTest, aSavedPresetIsAddedUntitledAndCancelDropsIt)
{
    store({"A", "B"});
    auto preset = std::make_shared<NamePreset>();
    // A preset without a name, as when the user saves the current format. The editor lists it as
    // "Untitled" and shows the format as a counter token with option "000".
    preset->format = NamePresetFormats{NamePresetFormat{QStringLiteral("counter"), QStringLiteral("000"), {}}};
    RenamePresetsViewController* editor = open(preset);
    EXPECT_EQ(rows(), (QStringList{"A", "B", "Untitled"}));
    // Editing of the new row's name may begin only after the sheet is shown, so this waits instead
    // of checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return isEditing(editor->tableView()); }, 60000));
    EXPECT_EQ(editor->tableView()->selectedRows(), std::set<int>{2});
    EXPECT_EQ(editor->tokenField()->objectValue(), (QVariantList{QVariantMap{{"token", "counter"}, {"option", "000"}}}));
    click("cancelButton");
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(storedNames(), (QStringList{"A", "B"}));
}

TEST_F(RenamePresetsViewControllerTest, cancelDiscardsEditsOfStoredPresets)
{
    store({"A"});
    RenamePresetsViewController* editor = open();
    selectRows({0});
    QLineEdit* custom = editor->view()->findChild<QLineEdit*>(QStringLiteral("customStringField"));
    QTest::keyClicks(custom, QStringLiteral("Holiday"));
    // Changes the name through the table after the custom string was typed into its field, so
    // Cancel has to discard both kinds of edit.
    editor->tableView()->item(0)->setText(QStringLiteral("Renamed"));
    click("cancelButton");
    EXPECT_EQ(storedNames(), QStringList{"A"});
    EXPECT_FALSE(NamePresetManager::shared().store().presets->first()->customString);
}

TEST_F(RenamePresetsViewControllerTest, addRemoveAndOkWriteTheListInTableOrder)
{
    store({"A", "B", "C", "D"});
    RenamePresetsViewController* editor = open();
    selectRows({0, 2});
    click("removeButton");
    EXPECT_EQ(rows(), (QStringList{"B", "D"}));
    // Row 0 is selected before adding, yet both new presets land at the end. Equal names are
    // allowed, and the one added last is selected and being edited.
    selectRows({0});
    click("addButton");
    click("addButton");
    EXPECT_EQ(rows(), (QStringList{"B", "D", "Untitled", "Untitled"}));
    EXPECT_EQ(editor->tableView()->selectedRows(), std::set<int>{3});
    EXPECT_TRUE(isEditing(editor->tableView()));
    // Row 1 is "D" by now, as "A" and "C" were removed. The 7 typed next must reach that preset
    // alone, which is read back at index 1 after OK.
    selectRows({1});
    QLineEdit* counter = editor->view()->findChild<QLineEdit*>(QStringLiteral("counterStartField"));
    QTest::keyClicks(counter, QStringLiteral("7"));
    click("okButton");
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(storedNames(), (QStringList{"B", "D", "Untitled", "Untitled"}));
    EXPECT_EQ(NamePresetManager::shared().store().presets->at(1)->counterStart, 7);

    // What the file holds is what the next run reads.
    NamePresetManager::shared().resetForTesting();
    EXPECT_EQ(storedNames(), (QStringList{"B", "D", "Untitled", "Untitled"}));
}

TEST_F(RenamePresetsViewControllerTest, rowsDraggedToTheEndKeepTheirOrderInTheFile)
{
    store({"A", "B", "C", "D"});
    RenamePresetsViewController* editor = open();
    ReorderListWidget* table = editor->tableView();
    // Looks up the rectangle at each call, so it stays right after a drop has reordered the rows.
    const auto row = [table](int r) { return table->visualItemRect(table->item(r)); };
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row(0).center());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, row(1).center());
    ASSERT_EQ(table->selectedRows(), (std::set<int>{0, 1}));
    EXPECT_EQ(table->rowMimeType(), QStringLiteral("Morvane.NamePreset"));

    // Below the last row: the end of the list.
    ASSERT_TRUE(dragSelectedRows(table, row(3).bottomLeft() + QPoint(10, 6)));
    EXPECT_EQ(rows(), (QStringList{"C", "D", "A", "B"}));

    // Rows on both sides of the drop row, dropped on the upper half of the third row.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row(0).center());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, row(3).center());
    // The dragged rows are "C" and "B", at 0 and 3, and the target is "A" at 2. They land together
    // before "A" in their old order, and "D" moves up: D, C, B, A.
    ASSERT_TRUE(dragSelectedRows(table, row(2).topLeft() + QPoint(10, 2)));
    EXPECT_EQ(rows(), (QStringList{"D", "C", "B", "A"}));

    click("okButton");
    NamePresetManager::shared().resetForTesting();
    EXPECT_EQ(storedNames(), (QStringList{"D", "C", "B", "A"}));
}
