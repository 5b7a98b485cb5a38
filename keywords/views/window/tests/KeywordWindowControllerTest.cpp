// The keyword window as a user drives it: its buttons, its cells typed in, its alerts answered, Edit > Undo sent
// through the action router while the window is active.

#include "keywords/views/window/KeywordWindowController.h"

#include "ui/base/MorvaneDefaults.h"
#include "library/tests/OperationSupport.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Upper limit for each wait; pumpUntil() gets a condition, so a passing test needn't use it up.
constexpr int kGuardMs = 30000;

// The tests share one library, and keywords from earlier tests may still be in it. The running
// number keeps titles apart, as in "Holder 1" and "Edited 2".
QString unique(const QString& base)
{
    static int counter = 0;
    return QStringLiteral("%1 %2").arg(base).arg(++counter);
}

// Counts up from U+3400, so each call gives another character. Each is a single UTF-16 unit and
// one grapheme, which shortcutFromTyped() accepts, and no test meets a shortcut left by another.
QString freshCharacter()
{
    static int next = 0;
    return QString(QChar(char16_t(0x3400 + next++)));
}

// Writes straight through the library builder, not through the window, so nothing lands on the
// window's undo stack. With onAPhoto the keyword is also put on a new asset, which makes
// deleteAction() ask.
PHKeywordPtr addKeyword(const QString& title, const std::optional<QString>& shortcut = std::nullopt,
                        bool onAPhoto = false)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    const QString id = builder.addKeyword(title, shortcut);
    if (onAPhoto) {
        PHAssetRecord record;
        record.originalPath = QStringLiteral("/nonexistent/%1.jpg").arg(id);
        const PHAssetPtr photo = builder.addAsset(record);
        builder.addKeywordsToAsset(photo->localIdentifier(), {id});
    }
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    return PHKeyword::fetchKeywordsWithLocalIdentifiers({id}, PhotoLibraryManager::makeFetchOptions()).firstObject();
}

// Fetches the keyword again by identifier, so a test sees what the library holds now and not what
// its own pointer was given earlier. The result is null once the keyword is deleted.
PHKeywordPtr current(const PHKeywordPtr& keyword)
{
    return PHKeyword::fetchKeywordsWithLocalIdentifiers({keyword->localIdentifier()},
                                                        PhotoLibraryManager::makeFetchOptions())
        .firstObject();
}

bool titleExists(const QString& title)
{
    return PHKeyword::fetchKeywords(QStringList{title}, PhotoLibraryManager::makeFetchOptions()).count() > 0;
}

// Holds a controller whose alerts are answered at once: the runner records the message and returns
// `answer`, so a test sets that member before the step that asks.
class KeywordWindowControllerTest : public ::testing::Test {
protected:
    KeywordWindowControllerTest()
    {
        controller.setAlertRunner([this](const Alert& alert) {
            alerts << alert.messageText;
            return answer;
        });
    }
    // The body runs before the members are destroyed, so changes still under way finish while the
    // controller and the alert list exist.
    ~KeywordWindowControllerTest() override { pumpUntil(allChangesComplete, kGuardMs); }

    void showWindow()
    {
        controller.showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    }
    // Compares identifiers because a reload can bring new objects for the same keyword. The row
    // has to be asked for again after each change, since sorting can move it.
    int rowOf(const PHKeywordPtr& keyword) const
    {
        const auto& arranged = controller.arrangedKeywords();
        for (size_t row = 0; row < arranged.size(); ++row)
            if (arranged[row]->localIdentifier() == keyword->localIdentifier())
                return int(row);
        return -1;
    }
    // A keyword added through the builder may reach the window later than the commit, so tests
    // wait for its row before they use it.
    bool waitForRow(const PHKeywordPtr& keyword) { return pumpUntil([&] { return rowOf(keyword) >= 0; }, kGuardMs); }
    // Types into a cell as a user does: opens its editor, types, presses Return.
    void type(int row, int column, const QString& text)
    {
        QTableWidget* table = controller.tableView();
        table->setCurrentCell(row, column);
        table->editItem(table->item(row, column));
        // The open cell editor is a line edit inside the viewport; finding one shows that the cell
        // did open.
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        // The editor starts with the old value, which the typed text is meant to replace and not
        // extend.
        editor->selectAll();
        // Characters a keyboard sends as text (the test's shortcuts lie beyond what QTest can name as keys).
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QTest::keyClick(editor, Qt::Key_Return);
        pumpEvents(); // the table commits the edit on its next turn
    }
    QToolButton* button(const char* name) const
    {
        return controller.window()->findChild<QToolButton*>(QString::fromLatin1(name));
    }

    KeywordWindowController controller;
    QStringList alerts;
    // Index of the button pressed: 0 is OK, 1 is Cancel where there is one.
    int answer = 0;
};

TEST_F(KeywordWindowControllerTest, CreatesTheFirstFreeUntitledAndOpensItsTitle)
{
    // Both titles are made to exist, so the first free one has a number of at least 2.
    for (const QString& title : {QStringLiteral("untitled"), QStringLiteral("untitled-1")})
        if (!titleExists(title))
            addKeyword(title);
    const bool fresh = !titleExists(QStringLiteral("untitled-2"));
    showWindow();
    int n = 2;
    // Counts on as firstFreeTitle() does, because the shared library may already hold "untitled-2"
    // or more.
    while (titleExists(QStringLiteral("untitled-%1").arg(n)))
        ++n;
    const QString expected = QStringLiteral("untitled-%1").arg(n);
    if (fresh) {
        EXPECT_EQ(expected, QStringLiteral("untitled-2"));
    }

    QTest::mouseClick(button("createButton"), Qt::LeftButton);
    // The editor opens after a chain of steps: the keyword is created, the table reloads, and the
    // posted call opens the cell. Waiting for the line edit covers them all.
    ASSERT_TRUE(pumpUntil([&] { return controller.tableView()->viewport()->findChild<QLineEdit*>() != nullptr; }, kGuardMs));
    const int row = controller.tableView()->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(controller.arrangedKeywords().at(size_t(row))->title(), expected);
    EXPECT_EQ(controller.windowUndoManager()->undoActionName(), QStringLiteral("Create Keyword"));
}

TEST_F(KeywordWindowControllerTest, MovingAShortcutIsOneUndoStepOfTheWindow)
{
    const QString c = freshCharacter();
    const PHKeywordPtr holder = addKeyword(unique(QStringLiteral("Holder")), c);
    const PHKeywordPtr edited = addKeyword(unique(QStringLiteral("Edited")));
    showWindow();
    ASSERT_TRUE(waitForRow(edited));

    answer = 0; // OK
    // The character belongs to the holder, so typing it raises the question, which is answered
    // with OK.
    type(rowOf(edited), 1, c);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().contains(holder->title().value()));
    ASSERT_TRUE(pumpUntil([&] { return current(edited)->shortcut() == c; }, kGuardMs));
    // Read without another wait: the holder loses the shortcut in the same change that gives it to
    // the edited keyword.
    EXPECT_EQ(current(holder)->shortcut(), std::nullopt);
    // The library changes first and the table follows with its reload, so the cell gets a wait of
    // its own.
    ASSERT_TRUE(pumpUntil([&] { return controller.tableView()->item(rowOf(edited), 1)->text() == c; }, kGuardMs));

    // The change is visible before its completion has run; an undo that came before that would be dropped.
    ASSERT_TRUE(waitForQueuedChanges());

    // Edit > Undo, as the menu item sends it while the keyword window is active.
    QAction undo;
    ActionRouter::setSelector(&undo, "undo:");
    ActionRouter::setItemKind(&undo, ActionRouter::ItemKind::MenuItem);
    // Validation and sending both start from the table, so the selector has to find its way to the
    // controller attached to the window.
    ASSERT_TRUE(ActionRouter::shared().validate(&undo, controller.tableView()));
    ASSERT_TRUE(ActionRouter::shared().sendAction("undo:", nullptr, &undo, controller.tableView()));
    ASSERT_TRUE(pumpUntil([&] { return current(holder)->shortcut() == c; }, kGuardMs));
    EXPECT_EQ(current(edited)->shortcut(), std::nullopt) << "both restored by one undo";
}

TEST_F(KeywordWindowControllerTest, ShortcutAnswersCancelOrTooLongChangeNothingOrClear)
{
    const QString c = freshCharacter();
    const PHKeywordPtr holder = addKeyword(unique(QStringLiteral("Holder")), c);
    // The edited keyword has a shortcut of its own, so the test can see that Cancel brings that
    // one back and not an empty cell.
    const PHKeywordPtr edited = addKeyword(unique(QStringLiteral("Edited")), freshCharacter());
    showWindow();
    ASSERT_TRUE(waitForRow(edited));
    answer = 1; // Cancel
    type(rowOf(edited), 1, c);
    pumpEvents();
    EXPECT_EQ(current(holder)->shortcut(), c);
    EXPECT_NE(current(edited)->shortcut(), c);
    EXPECT_EQ(controller.tableView()->item(rowOf(edited), 1)->text(), current(edited)->shortcut().value());

    // Two graphemes are not a shortcut, so this clears the old one without a question.
    type(rowOf(edited), 1, QStringLiteral("ab"));
    ASSERT_TRUE(pumpUntil([&] { return !current(edited)->shortcut(); }, kGuardMs)) << "two characters clear it";
}

TEST_F(KeywordWindowControllerTest, RenamingToATakenOrBlankTitleIsRefused)
{
    const PHKeywordPtr taken = addKeyword(unique(QStringLiteral("Taken")));
    // This pointer is used below as the record of the old title, against which the cell and the
    // library are compared.
    const PHKeywordPtr renamed = addKeyword(unique(QStringLiteral("Renamed")));
    showWindow();
    ASSERT_TRUE(waitForRow(renamed));
    // A taken title and a blank one are refused by the same alert, and both must leave cell and
    // library as they were.
    for (const QString& title : {taken->title().value(), QStringLiteral("   ")}) {
        alerts.clear();
        type(rowOf(renamed), 0, title);
        EXPECT_EQ(alerts, QStringList{QStringLiteral("Invalid Keyword")}) << title.toStdString();
        EXPECT_EQ(controller.tableView()->item(rowOf(renamed), 0)->text(), renamed->title().value());
        EXPECT_EQ(current(renamed)->title(), renamed->title());
    }
    // After two refusals a free title still goes through, which shows that restoring the cell
    // didn't leave editing blocked.
    const QString fresh = unique(QStringLiteral("Fresh"));
    type(rowOf(renamed), 0, fresh);
    ASSERT_TRUE(pumpUntil([&] { return current(renamed)->title() == fresh; }, kGuardMs));
}

TEST_F(KeywordWindowControllerTest, DeletingAsksOnlyWhenPhotosCarryTheKeywords)
{
    const PHKeywordPtr unused = addKeyword(unique(QStringLiteral("Unused")));
    const PHKeywordPtr carried = addKeyword(unique(QStringLiteral("Carried")), std::nullopt, true);
    showWindow();
    ASSERT_TRUE(waitForRow(carried));

    controller.tableView()->selectRow(rowOf(carried));
    answer = 1; // Cancel
    QTest::mouseClick(button("deleteButton"), Qt::LeftButton);
    ASSERT_EQ(alerts.size(), 1);
    // The number is the count of selected keywords, put into the message.
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("1 keywords")));
    // Gives a deletion that started in spite of Cancel the chance to show before the keyword is
    // looked up.
    pumpEvents();
    EXPECT_TRUE(current(carried));

    alerts.clear();
    // The carried keyword must leave the selection, or its photo would bring up the question
    // again.
    controller.tableView()->clearSelection();
    controller.tableView()->selectRow(rowOf(unused));
    QTest::mouseClick(button("deleteButton"), Qt::LeftButton);
    // The runner is called within the click, so an empty list right after it proves that nothing
    // was asked.
    EXPECT_TRUE(alerts.isEmpty());
    ASSERT_TRUE(pumpUntil([&] { return !current(unused); }, kGuardMs));
}

TEST_F(KeywordWindowControllerTest, TheHotKeySwitchMirrorsTheSetting)
{
    showWindow();
    auto* box = controller.window()->findChild<QCheckBox*>(QStringLiteral("hotKeysCheckBox"));
    ASSERT_TRUE(box);
    // The setting is written from outside the window, and the box is read without pumping events,
    // so the change has to arrive within the call.
    MorvaneDefaults::standard().setKeywordHotKeysEnabled(true);
    EXPECT_TRUE(box->isChecked());
    MorvaneDefaults::standard().setKeywordHotKeysEnabled(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(controller.keywordHotKeysEnabled());
    // The other direction: the click goes through the box's handler and has to reach both the
    // stored setting and the controller's field.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(MorvaneDefaults::standard().keywordHotKeysEnabled());
    EXPECT_TRUE(controller.keywordHotKeysEnabled());
}

} // namespace
