/*
 * Checks how tokens get into a token field, change and leave it again through its controller. The
 * value is a list mixing strings for literal text with dictionaries for tokens, and the tests
 * compare that list after each action. The static functions for insertion and option changes are
 * tested on bare lists, while the fixture tests drive a shown window with menu choices, clicks and
 * keys. Those need the window exposed, and the typing tests also wait for focus first.
 */
#include "naming/views/AssetTokenFieldController.h"

#include "naming/views/AssetTokenField.h"
#include "platform/plist/PropertyList.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The default "000" is also the option a new counter token gets, so counter() stands for a freshly
// inserted one. The zeros set the width: "000" is shown as 001 and "00" as 01.
QVariantMap counter(const char* option = "000")
{
    return QVariantMap{{"token", "counter"}, {"option", option}};
}

QVariantMap title() { return QVariantMap{{"token", "title"}}; }

// The window is the parent of the field, the controller and the menu, so the raw pointers are
// valid as long as the window and need no delete.
struct FieldFixture : ::testing::Test {
    FieldFixture()
    {
        field = new AssetTokenField(&window);
        field->setGeometry(10, 10, 560, 40);
        controller = new AssetTokenFieldController(field, &window);
        menu = controller->insertTokenMenu(AssetTokenFieldController::insertTokenNames(), &window);
        window.resize(600, 80);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Chooses the insert menu's item titled with the kind's name, as a click on it would.
    void choose(const QString& title)
    {
        // Matches the visible text and returns right after triggering. A missing title is recorded
        // as a failure but doesn't end the test, so later expectations still run.
        for (QAction* item : menu->actions())
            if (item->text() == title) {
                item->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << title.toStdString();
    }

    QWidget window;
    AssetTokenField* field = nullptr;
    AssetTokenFieldController* controller = nullptr;
    QMenu* menu = nullptr;
};

} // namespace

// Caret positions count each character of a literal as one and each token as one. In {"ab",
// title}, position 1 lies inside "ab" and splits it, while position 2 is the boundary before the
// title, where nothing is split and no empty string is left behind.
TEST(AssetTokenFieldControllerTest, insertionSplitsTheLiteralTheCaretIsIn)
{
    const QVariant token = counter();
    // No caret means the field is not being edited, and the token then goes to the end, as it does
    // for a position past the end. A caret between a letter and its combining mark moves in front
    // of the letter, so the character stays whole.
    const struct {
        const char* name;
        QVariantList value;
        std::optional<int> caret;
        QVariantList expected;
    } cases[] = {
        {"empty field", {}, 0, {token}},
        {"inside a literal", {"ab", title()}, 1, {"a", token, "b", title()}},
        {"at the start", {title(), "ab"}, 0, {token, title(), "ab"}},
        {"before a lone literal", {"ab"}, 0, {token, "ab"}},
        {"at the end of a literal", {"ab", title()}, 2, {"ab", token, title()}},
        {"selection start in a literal", {"abc"}, 1, {"a", token, "bc"}},
        {"not being edited", {"ab", title()}, std::nullopt, {"ab", title(), token}},
        {"past the end", {"ab"}, 9, {"ab", token}},
        {"inside a composed character", {QString::fromUtf8("e\xCC\x81x")}, 1, {token, QString::fromUtf8("e\xCC\x81x")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssetTokenFieldController::insertion(c.value, c.caret, token).value, c.expected) << c.name;
}

TEST(AssetTokenFieldControllerTest, newTokensCarryTheDefaultOption)
{
    EXPECT_EQ(AssetTokenFieldController::tokenDictionary(QStringLiteral("counter")), counter());
    EXPECT_EQ(AssetTokenFieldController::tokenDictionary(QStringLiteral("title")), title());
    // An unknown kind still gives a dictionary, just without an option, and is not refused.
    EXPECT_EQ(AssetTokenFieldController::tokenDictionary(QStringLiteral("noSuchKind")),
              (QVariantMap{{"token", "noSuchKind"}}));
}

TEST(AssetTokenFieldControllerTest, theInsertMenuListsTwentyFiveEntries)
{
    QWidget parent;
    // Declared after its parent and so destroyed before it. The other way round, the parent would
    // try to delete an object that lives on the stack.
    AssetTokenField field(&parent);
    AssetTokenFieldController controller(&field);
    std::unique_ptr<QMenu> menu(controller.insertTokenMenu(AssetTokenFieldController::insertTokenNames()));
    // The 25 include separators, such as the one at index 5. It is an ASSERT because the lookups
    // up to index 24 below need that many entries.
    ASSERT_EQ(menu->actions().size(), 25);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Current Title"));
    EXPECT_TRUE(menu->actions().at(5)->isSeparator());
    EXPECT_EQ(menu->actions().at(24)->text(), QStringLiteral("Pixel Count"));
}

TEST_F(FieldFixture, insertingIntoAnEmptyFieldPutsTheCaretAfterTheToken)
{
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    choose(QStringLiteral("Counter"));
    EXPECT_EQ(field->objectValue(), (QVariantList{counter()}));
    EXPECT_EQ(field->caretPosition(), 1);
    // Typing goes on after it.
    QTest::keyClicks(field, QStringLiteral("ab"));
    // The field now holds the counter, "a" and "b", at positions 0, 1 and 2. This puts the caret
    // between the two letters, so the next token splits them and the caret ends up after it, at 3.
    field->setSelection(2, 2);
    choose(QStringLiteral("Current Title"));
    EXPECT_EQ(field->objectValue(), (QVariantList{counter(), "a", title(), "b"}));
    EXPECT_EQ(field->caretPosition(), 3);
}

TEST_F(FieldFixture, anOptionChangesTheTokenItsMenuWasOpenedOn)
{
    // The two counters are equal, so their value can't tell which one the menu belongs to. Only
    // the position of the clicked token leads to the second one.
    field->setObjectValue({counter(), " ", counter()});
    QVariantList edited;
    QObject::connect(controller, &AssetTokenFieldController::valueEdited, [&](const QVariantList& v) { edited = v; });
    // A click on the second token's menu arrow.
    const QRectF token = field->tokenRect(2);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(int(token.right()) - 4, int(token.center().y())));
    QMenu* options = nullptr;
    // The options open as a popup, which is picked up from the application once it is active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (options = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000));
    QStringList titles;
    QAction* twoDigits = nullptr;
    for (QAction* item : options->actions()) {
        // A star marks the checked item, so one list comparison covers the titles, their order and
        // the current choice.
        titles << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
        if (item->text() == QLatin1String("01"))
            twoDigits = item;
    }
    EXPECT_EQ(titles, (QStringList{"1", "01", "001*", "0001", "00001"}));
    ASSERT_TRUE(twoDigits);
    // Triggering the action from code doesn't close the popup, hence the explicit close after it.
    twoDigits->trigger();
    options->close();
    EXPECT_EQ(field->objectValue(), (QVariantList{counter(), " ", counter("00")}));
    EXPECT_EQ(edited, field->objectValue());
}

TEST(AssetTokenFieldControllerTest, optionChangesFallBackToTheFirstEqualToken)
{
    // The index is only a hint. Index 2 holds an equal token and that one changes; index 1 holds
    // "x", so the first equal token, at 0, changes instead. With no equal token the value comes
    // back as it was.
    const QVariantList value{counter(), "x", counter()};
    EXPECT_EQ(AssetTokenFieldController::replacingOption(value, counter(), 2, "0"),
              (QVariantList{counter(), "x", counter("0")}));
    EXPECT_EQ(AssetTokenFieldController::replacingOption(value, counter(), 1, "0"),
              (QVariantList{counter("0"), "x", counter()}));
    EXPECT_EQ(AssetTokenFieldController::replacingOption(value, title(), 0, "0"), value);
}

TEST(AssetTokenFieldControllerTest, tokensShowTheirNamesAndMenusOnlyWhenEditable)
{
    QWidget parent;
    AssetTokenField field(&parent);
    AssetTokenFieldController controller(&field);
    EXPECT_EQ(controller.displayStringForRepresentedObject(&field, counter()), QStringLiteral("Counter (001)"));
    EXPECT_TRUE(controller.hasMenuForRepresentedObject(&field, QVariantMap{{"token", "fileExtension"}}));
    EXPECT_FALSE(controller.hasMenuForRepresentedObject(&field, title()));
    EXPECT_FALSE(controller.hasMenuForRepresentedObject(&field, QStringLiteral("text")));
    EXPECT_EQ(controller.styleForRepresentedObject(&field, QStringLiteral("x")),
              TokenFieldDelegate::TokenStyle::PlainText);
    // A kind the controller doesn't know still shows text containing its name, so such a token
    // stays visible in the field.
    EXPECT_TRUE(controller.displayStringForRepresentedObject(&field, QVariantMap{{"token", "nothing"}})
                    .contains(QStringLiteral("nothing")));
    // A field that can't be edited drops the option from the display name and offers no menu, even
    // for kinds that have options.
    field.setEditable(false);
    EXPECT_EQ(controller.displayStringForRepresentedObject(&field, counter()), QStringLiteral("Counter"));
    EXPECT_FALSE(controller.hasMenuForRepresentedObject(&field, counter()));
}

TEST(AssetTokenFieldControllerTest, theClipboardCarriesTheFieldsOwnFormOrPlainText)
{
    QWidget parent;
    AssetTokenField field(&parent);
    AssetTokenFieldController controller(&field);
    const QVariantList objects{"Trip ", counter()};
    QMimeData written;
    ASSERT_TRUE(controller.writeRepresentedObjects(&field, objects, &written));
    EXPECT_EQ(written.data(QStringLiteral("AssetTokenFieldPasteboardType")), QByteArray("AssetTokenFieldController"));
    EXPECT_EQ(controller.readFromMimeData(&field, &written), objects);

    QMimeData foreign;
    // The items are the very ones accepted above; only the type differs, so the refusal rests on
    // the type alone.
    foreign.setData(QStringLiteral("AssetTokenFieldPasteboardItems"), written.data("AssetTokenFieldPasteboardItems"));
    foreign.setData(QStringLiteral("AssetTokenFieldPasteboardType"), "SomeOtherController");
    EXPECT_FALSE(controller.readFromMimeData(&field, &foreign));

    // Tokens the field could not copy again (a control character only a binary list holds) are not taken.
    QMimeData binary;
    binary.setData(QStringLiteral("AssetTokenFieldPasteboardItems"),
                   PropertyList::toData(QVariantList{QStringLiteral("Trip\u0004")}, PropertyList::Format::Binary));
    // The type is the accepted one here, so the refusal has to come from the items themselves.
    binary.setData(QStringLiteral("AssetTokenFieldPasteboardType"), "AssetTokenFieldController");
    EXPECT_FALSE(controller.readFromMimeData(&field, &binary));

    QMimeData text;
    text.setText(QStringLiteral("plain"));
    EXPECT_EQ(controller.readFromMimeData(&field, &text), (QVariantList{"plain"}));
}

TEST_F(FieldFixture, returnEndsEditingAndHandsOnTheTypedText)
{
    // Keeps the value of the latest signal, so it shows what was handed on last, however many
    // signals came while typing.
    QVariantList edited;
    int returns = 0;
    QObject::connect(controller, &AssetTokenFieldController::valueEdited, [&](const QVariantList& v) { edited = v; });
    QObject::connect(controller, &AssetTokenFieldController::returnPressed, [&] { ++returns; });
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    QTest::keyClicks(field, QStringLiteral("Trip "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    // The trailing space has to survive the end of editing, since it separates the text from a
    // token that may follow.
    EXPECT_EQ(edited, (QVariantList{"Trip "}));
    EXPECT_EQ(field->objectValue(), (QVariantList{"Trip "}));
}
