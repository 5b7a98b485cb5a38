/*
 * Types into the fields as a user would and then checks text, focus, selection and signals. Key
 * handling depends on focus, so Window puts a field in an active window and waits until it has the
 * focus. KeywordFixture adds completions and types "be", which leaves each completion test at the
 * point where the popup is open. The cartouche field needs no input: its font, border and size are
 * read back after changes of size, palette and selection.
 */
#include "ui/controls/CartoucheTextField.h"
#include "ui/controls/EditableTextField.h"
#include "platform/testing/QtPrinters.h"
#include "ui/controls/KeywordTextField.h"

#include "platform/testing/EventPump.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Adding the field to the layout makes it a child of the window, which deletes it. The field must
// therefore be on the heap and must not be used once the Window is gone.
struct Window {
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    explicit Window(QWidget* field)
    {
        layout->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus(Qt::OtherFocusReason);
        pumpUntil([field] { return field->hasFocus(); });
    }
};

TEST(EditableTextField, EscapeRestoresTheValueAndLeavesTheField)
{
    auto* field = new EditableTextField;
    field->setText(QStringLiteral("Old title"));
    Window w(field);
    QStringList seenAtEnd;
    QObject::connect(field, &QLineEdit::editingFinished, [&] { seenAtEnd << field->text(); });
    // Typing replaces the selection, so the field then holds exactly "New".
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("New"));
    EXPECT_EQ(field->text(), QStringLiteral("New"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("Old title"));
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    // Leaving the field ends the edit; whoever listens sees the old value, never the thrown-away one.
    EXPECT_EQ(seenAtEnd, QStringList{QStringLiteral("Old title")});
}

// Return ends an edit and keeps it; Escape in the next edit goes back to that kept value, not to the one the field
// had when it got the focus. A value the program sets between edits is the one Escape goes back to.
TEST(EditableTextField, EscapeGoesBackToTheValueBeforeTheCurrentEdit)
{
    auto* field = new EditableTextField;
    field->setText(QStringLiteral("First"));
    Window w(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Second"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(field->hasFocus());
    // No selection is made this time: the words are added to the kept "Second", still within the
    // same focus.
    QTest::keyClicks(field, QStringLiteral(" draft"));
    EXPECT_EQ(field->text(), QStringLiteral("Second draft"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("Second"));

    // Escape took the focus away, so it has to be given back before the next edit can be typed.
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pumpUntil([field] { return field->hasFocus(); }));
    field->setText(QStringLiteral("From the program"));
    QTest::keyClicks(field, QStringLiteral("!"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("From the program"));
}

// Stands as the field's parent to count the keys passed up to it; Qt offers a key to the parent
// when the child ignores it.
class KeyCatcher : public QWidget {
public:
    int keys = 0;

protected:
    // Modifier keys pressed on their own do not count.
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest sends a press of Control itself before a key clicked with that modifier, which
        // would otherwise upset the count.
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift && event->key() != Qt::Key_Meta)
            ++keys;
    }
};

TEST(SelectableTextField, KeysGoToTheParentButCopyCopies)
{
    KeyCatcher parent;
    auto* field = new SelectableTextField(&parent);
    field->setText(QStringLiteral("Selectable"));
    parent.show();
    QApplication::setActiveWindow(&parent);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("Selectable"));
    // Both plain keys reached the parent, and neither of them changed the text.
    EXPECT_EQ(parent.keys, 2);

    // Emptied first, so that the text found below can only come from this copy.
    QApplication::clipboard()->clear();
    field->setSelection(0, 6);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Select"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("Selectable"));
    EXPECT_EQ(parent.keys, 2) << "copying and selecting are not passed on";
}

// The members are initialised in the order they stand in: the field must exist before Window takes
// it over and before its completer's popup and its signal are used.
struct KeywordFixture {
    KeywordTextField* field = new KeywordTextField;
    Window w{field};
    QAbstractItemView* popup = field->keywordCompleter()->popup();
    QSignalSpy returned{field, &QLineEdit::returnPressed};
    KeywordFixture()
    {
        field->setCompletions({QStringLiteral("Beach"), QStringLiteral("Bear"), QStringLiteral("Cat")});
        // Lower case "be" matches "Beach" and "Bear" but not "Cat", so the popup has two rows.
        QTest::keyClicks(field, QStringLiteral("be"));
        pumpUntil([this] { return popup->isVisible(); });
    }
};

TEST(KeywordTextField, ReturnAcceptsTheCompletionAndEndsEditing)
{
    KeywordFixture f;
    ASSERT_TRUE(f.popup->isVisible());
    // Moves to the first row, "Beach", which Return then takes; the single Return also gives a
    // single returnPressed.
    QTest::keyClick(f.popup, Qt::Key_Down);
    QTest::keyClick(f.popup, Qt::Key_Return);
    EXPECT_EQ(f.field->text(), QStringLiteral("Beach"));
    EXPECT_EQ(f.returned.count(), 1);
    EXPECT_FALSE(f.popup->isVisible());
}

TEST(KeywordTextField, RightArrowKeepsTheTypedText)
{
    KeywordFixture f;
    ASSERT_TRUE(f.popup->isVisible());
    QTest::keyClick(f.popup, Qt::Key_Down);
    // Closes the popup without taking the highlighted row, and the field is back at what was
    // typed.
    QTest::keyClick(f.popup, Qt::Key_Right);
    EXPECT_EQ(f.field->text(), QStringLiteral("be"));
    EXPECT_FALSE(f.popup->isVisible());
    EXPECT_EQ(f.returned.count(), 0);
}

TEST(KeywordTextField, ClickedCompletionIsInsertedAndEditingGoesOn)
{
    KeywordFixture f;
    ASSERT_TRUE(f.popup->isVisible());
    // Row 1 of the popup's own model, which holds the matches: "Beach" is row 0.
    const QModelIndex bear = f.popup->model()->index(1, 0);
    QTest::mouseClick(f.popup->viewport(), Qt::LeftButton, Qt::NoModifier, f.popup->visualRect(bear).center());
    EXPECT_EQ(f.field->text(), QStringLiteral("Bear"));
    EXPECT_EQ(f.returned.count(), 0);
}

TEST(CartoucheTextField, PillThatTurnsBoldWhenSelected)
{
    CartoucheTextField field;
    field.setText(QStringLiteral("Pick"));
    field.resize(80, 20);
    // The radius is half the height, 20 / 2 = 10 and later 30 / 2 = 15, so the ends stay round
    // after a resize.
    EXPECT_EQ(field.cornerRadius(), 10);
    field.resize(80, 30);
    EXPECT_EQ(field.cornerRadius(), 15);
    EXPECT_FALSE(field.font().bold());
    EXPECT_EQ(field.borderWidth(), 1.0);

    QPalette light = field.palette();
    // Fixed colours keep the expected border independent of the platform's theme.
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::Highlight, QColor(0, 100, 220));
    field.setPalette(light);
    field.setSelected(true);
    EXPECT_TRUE(field.font().bold());
    EXPECT_EQ(field.borderColor(), QColor(0, 100, 220));

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    field.setPalette(dark);
    // On a dark window the selected border is white instead of the highlight colour, although the
    // highlight is unchanged.
    EXPECT_EQ(field.borderColor(), QColor(Qt::white));

    field.setSelected(false);
    EXPECT_FALSE(field.font().bold());
    EXPECT_NE(field.borderColor(), QColor(Qt::white));
    // The qualified call asks the label for its plain size, to which the field adds 4 in each
    // direction.
    EXPECT_EQ(field.sizeHint(), field.QLabel::sizeHint() + QSize(4, 4));
}

} // namespace
