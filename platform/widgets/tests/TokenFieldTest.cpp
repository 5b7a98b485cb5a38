/*
 * Drives token fields in shown windows with simulated keys, clicks, clipboard data and drops, then
 * checks the value, signals, completion list and geometry that result. One delegate turns typed
 * text into map tokens, while a second, derived from it, keeps strings literal. Values are written
 * as short strings that parseValue turns into objects and describe turns back for comparison. A
 * table of key sequences feeds one parameterised test, and separate tests cover what a sequence
 * cannot express. Each delegate is declared before its window, because the field keeps a plain
 * pointer to it and must be destroyed first. The clipboard is shared by the whole application, so
 * its contents carry over between windows and tests.
 */
#include "platform/widgets/TokenField.h"

#include "platform/testing/EventPump.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDataStream>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The key here must match the one read by the delegate's display string and by describe.
QVariant tokenObject(const QString& text)
{
    return QVariantMap{{QStringLiteral("t"), text}};
}

// Keyword-like: everything typed becomes a token.
class KeywordLikeDelegate : public TokenFieldDelegate {
public:
    QString displayStringForRepresentedObject(const TokenField*, const QVariant& object) const override
    {
        return object.toMap().value(QStringLiteral("t")).toString();
    }
    QVariant representedObjectForEditingString(const TokenField*, const QString& text) const override
    {
        // The text is wrapped just as it comes, so the trimming that the key table expects has to
        // happen in the field.
        return tokenObject(text);
    }
    QStringList completionsForSubstring(const TokenField*, const QString& substring, int) const override
    {
        QStringList found;
        // Matching is by prefix and ignores case. Tests that leave the list empty get no
        // completion popup in the way of their keys.
        for (const QString& title : completions)
            if (title.startsWith(substring, Qt::CaseInsensitive))
                found << title;
        return found;
    }
    bool hasMenuForRepresentedObject(const TokenField*, const QVariant& object) const override
    {
        // Only a token whose text is exactly "menu" has one, so a single field can hold tokens
        // with and without an arrow. The null field is fine because this class's display string
        // ignores it.
        return displayStringForRepresentedObject(nullptr, object) == QLatin1String("menu");
    }
    // The menu is a member of the delegate, so the field may pop it up but must not delete it.
    QMenu* menuForRepresentedObject(const TokenField*, const QVariant&) override { return &menu; }

    QStringList completions;
    QMenu menu;
};

// Format-like: typed text stays literal; only maps are tokens.
class FormatLikeDelegate : public KeywordLikeDelegate {
public:
    TokenStyle styleForRepresentedObject(const TokenField*, const QVariant& object) const override
    {
        // The choice goes by the stored type, not the text: a string is literal even if it looks
        // like a token, and anything else is a token.
        return object.userType() == QMetaType::QString ? TokenStyle::PlainText : TokenStyle::Token;
    }
    QString displayStringForRepresentedObject(const TokenField* field, const QVariant& object) const override
    {
        // Strings need their own branch, since the inherited lookup would find no map in them and
        // give an empty text.
        return object.userType() == QMetaType::QString ? object.toString()
                                                     : KeywordLikeDelegate::displayStringForRepresentedObject(field, object);
    }
    // Overrides the inherited wrapping, without which text would turn into a map token when
    // editing ends.
    QVariant representedObjectForEditingString(const TokenField*, const QString& text) const override { return text; }
};

// "[a]|b": token a, then literal b.
QVariantList parseValue(const QString& text)
{
    QVariantList value;
    // Splitting an empty string yields one empty part, which would make a value of one empty
    // object instead of no objects.
    if (text.isEmpty())
        return value;
    // "x|[counter]" gives the string x and then a map token holding counter; mid(1, size - 2)
    // takes off the two brackets.
    for (const QString& part : text.split(QLatin1Char('|'))) {
        if (part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']')))
            value << tokenObject(part.mid(1, part.size() - 2));
        else
            value << part;
    }
    return value;
}

// Keeps the boundaries between objects visible: one literal prints as "abcd", two as "ab|cd". A
// literal containing a bar or wrapped in brackets would be ambiguous, so test values avoid both.
QString describe(const QVariantList& value)
{
    QStringList parts;
    for (const QVariant& object : value) {
        if (object.userType() == QMetaType::QVariantMap)
            parts << QStringLiteral("[%1]").arg(object.toMap().value(QStringLiteral("t")).toString());
        else
            parts << object.toString();
    }
    return parts.join(QLatin1Char('|'));
}

// Plain characters are typed; {Name} and {S-Name} / {C-x} are keys with Shift / Control.
void typeSequence(QWidget* target, const QString& keys)
{
    static const QHash<QString, Qt::Key> named = {
        {QStringLiteral("Left"), Qt::Key_Left}, {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Home"), Qt::Key_Home}, {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("BS"), Qt::Key_Backspace}, {QStringLiteral("Del"), Qt::Key_Delete},
        {QStringLiteral("Ret"), Qt::Key_Return}, {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("a"), Qt::Key_A}, {QStringLiteral("c"), Qt::Key_C}, {QStringLiteral("x"), Qt::Key_X},
        {QStringLiteral("v"), Qt::Key_V}};
    for (int i = 0; i < keys.size(); ++i) {
        // The receiver is looked up again for every key, because a key such as Tab can move the
        // focus in mid-sequence. With no focused widget the keys go to the target.
        QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : target;
        if (keys[i] != QLatin1Char('{')) {
            QTest::keyClicks(receiver, QString(keys[i]));
            continue;
        }
        const int close = keys.indexOf(QLatin1Char('}'), i);
        QString name = keys.mid(i + 1, close - i - 1);
        // Continues at the closing brace, which the loop's own increment then steps over.
        i = close;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        // "{S-Left}" becomes Shift with the name Left, once the two prefix characters are cut off
        // below. One modifier per key is understood.
        if (name.startsWith(QLatin1String("S-")))
            modifiers = Qt::ShiftModifier;
        if (name.startsWith(QLatin1String("C-")))
            modifiers = Qt::ControlModifier;
        if (modifiers != Qt::NoModifier)
            name = name.mid(2);
        // A fatal assertion returns from this function alone, which is why it must return void.
        // The calling test carries on and compares a value from an unfinished sequence.
        ASSERT_TRUE(named.contains(name)) << name.toStdString();
        QTest::keyClick(receiver, named.value(name), modifiers);
    }
}

// Holds the field above a line edit that gives Tab and focus changes somewhere to go. The layout
// makes both children of the window, which deletes them.
struct Window {
    QWidget window;
    TokenField* field = new TokenField;
    QLineEdit* next = new QLineEdit;
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(next);
        field->setObjectName(QStringLiteral("tokenField"));
        window.resize(400, 200);
        window.show();
        // A widget has keyboard focus only in the active window, so activation comes before
        // setFocus, and events are then pumped until the focus arrives.
        QApplication::setActiveWindow(&window);
        field->setFocus(Qt::OtherFocusReason);
        pumpUntil([this] { return field->hasFocus(); });
    }
};

enum class Kind { Keyword, Format };

// One row of the key table. The initial and expected values use the bracket and bar notation of
// parseValue and describe.
struct KeyCase {
    const char* name;
    Kind kind;
    const char* initial;
    const char* clipboard; // nullptr: leave the clipboard alone
    const char* keys;
    const char* expected;
};

// In shiftLeftSelectsTokenBackspaceDeletes the caret goes from 3 to 2, Shift+Left selects
// positions 1 to 2, and Backspace removes [b]. In rightCollapsesSelection two Shift+Lefts select
// [b] and [c], Right puts the caret back at 3, and Backspace takes only [c]. Rows without {Ret} or
// {Tab} also check that typed text still being edited is already part of the value.
const KeyCase keyCases[] = {
    {"commaTokenizes", Kind::Keyword, "", nullptr, "beach,sun{Ret}", "[beach]|[sun]"},
    {"tokensAreTrimmed", Kind::Keyword, "", nullptr, " beach , sun {Ret}", "[beach]|[sun]"},
    {"shiftLeftSelectsTokenBackspaceDeletes", Kind::Keyword, "[a]|[b]|[c]", nullptr, "{End}{Left}{S-Left}{BS}", "[a]|[c]"},
    {"deleteRemovesTokenAfterCaret", Kind::Keyword, "[a]|[b]", nullptr, "{Home}{Del}", "[b]"},
    {"backspaceRemovesTokens", Kind::Keyword, "[a]|[b]", nullptr, "{End}{BS}{BS}", ""},
    {"backspaceInTypedText", Kind::Keyword, "[a]", nullptr, "{End}xy{BS}z{Ret}", "[a]|[xz]"},
    {"rightCollapsesSelection", Kind::Keyword, "[a]|[b]|[c]", nullptr, "{End}{S-Left}{S-Left}{Right}{BS}", "[a]|[b]"},
    {"typingReplacesSelection", Kind::Keyword, "[a]|[b]", nullptr, "{C-a}z{Ret}", "[z]"},
    {"tabEndsEditing", Kind::Keyword, "[a]", nullptr, "{End}q{Tab}", "[a]|[q]"},
    {"copyPasteTokens", Kind::Keyword, "[a]|[b]", nullptr, "{C-a}{C-c}{End}{C-v}", "[a]|[b]|[a]|[b]"},
    {"cutPasteToken", Kind::Keyword, "[a]|[b]|[c]", nullptr, "{Home}{S-Right}{C-x}{End}{C-v}", "[b]|[c]|[a]"},
    {"pastedTextTokenizesAtCommas", Kind::Keyword, "", "hello, world", "{C-v}{Ret}", "[hello]|[world]"},
    {"emptySetKeepsTypedTextLiteral", Kind::Format, "", nullptr, "ab,c{Ret}", "ab,c"},
    {"typingAfterToken", Kind::Format, "x|[counter]", nullptr, "{End}y", "x|[counter]|y"},
    {"editLiteralInPlace", Kind::Format, "ab|[n]", nullptr, "{Home}{Right}Z", "aZb|[n]"},
    {"selectAllDelete", Kind::Format, "x|[n]", nullptr, "{C-a}{BS}", ""},
    {"pastedTextIsLiteral", Kind::Format, "[n]", "hello, world", "{End}{C-v}{Ret}", "[n]|hello, world"},
    {"emptyPasteChangesNothing", Kind::Format, "[n]", "", "{End}{C-v}", "[n]"},
    {"selectedTokenThenTextStaysBetween", Kind::Format, "[a]|[b]", nullptr, "{Home}{Right}--{Ret}", "[a]|--|[b]"},
};

class TokenFieldKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TokenFieldKeys, KeySequenceGivesValue)
{
    const KeyCase& c = GetParam();
    KeywordLikeDelegate keyword;
    FormatLikeDelegate format;
    Window w;
    // Copy and paste rows need a type of their own, so that tokens come back as objects and not as
    // their text.
    w.field->setMimeType(QStringLiteral("application/x-morvane-test-tokens"));
    if (c.kind == Kind::Keyword) {
        w.field->setDelegate(&keyword);
    } else {
        w.field->setDelegate(&format);
        // The field splits at commas by default. Clearing the set lets the Format rows keep "ab,c"
        // and "hello, world" whole.
        w.field->setTokenizingCharacters(QString());
    }
    w.field->setObjectValue(parseValue(QString::fromUtf8(c.initial)));
    if (c.clipboard)
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    typeSequence(w.field, QString::fromUtf8(c.keys));
    EXPECT_EQ(describe(w.field->objectValue()).toStdString(), c.expected);
}

// The row names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, TokenFieldKeys, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Return ends the edit, and the later loss of focus must not announce the same end again. The
// count is therefore checked both before and after the focus moves to the line edit.
TEST(TokenField, ReturnAnnouncesEndOfEditingOnce)
{
    KeywordLikeDelegate keyword;
    Window w;
    w.field->setDelegate(&keyword);
    int finished = 0;
    int changes = 0;
    QObject::connect(w.field, &TokenField::editingFinished, [&] { ++finished; });
    QObject::connect(w.field, &TokenField::objectValueChanged, [&] { ++changes; });
    typeSequence(w.field, QStringLiteral("ab{Ret}"));
    EXPECT_EQ(finished, 1);
    EXPECT_GE(changes, 3); // two characters and the token
    w.next->setFocus();
    pumpUntil([&] { return w.next->hasFocus(); });
    EXPECT_EQ(finished, 1);
}

// The two fields use different MIME types, so the target cannot read the source's objects and
// takes the plain text that was copied with them. The texts of [ab] and [cd] join with nothing
// between them into a single literal.
TEST(TokenField, ForeignTokensPasteAsText)
{
    KeywordLikeDelegate keyword;
    FormatLikeDelegate format;
    Window source;
    source.field->setDelegate(&keyword);
    source.field->setMimeType(QStringLiteral("application/x-morvane-test-keywords"));
    source.field->setObjectValue(parseValue(QStringLiteral("[ab]|[cd]")));
    source.field->selectAll();
    source.field->copy();

    Window target;
    target.field->setDelegate(&format);
    target.field->setTokenizingCharacters(QString());
    target.field->setMimeType(QStringLiteral("application/x-morvane-test-formats"));
    target.field->paste();
    EXPECT_EQ(describe(target.field->objectValue()).toStdString(), "abcd");
}

TEST(TokenField, ForeignDataUnderItsOwnTypePastesAsText)
{
    // Anything can put data under the field's type on the clipboard: a count far beyond the data, an object of a
    // type no token has, nesting without end. Only the text is taken.
    const auto streamed = [](const std::function<void(QDataStream&)>& write) {
        // Writes through Qt's stream format into a byte array, letting each case choose between
        // whole variants and raw fields.
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        write(stream);
        return data;
    };
    // One list wrapped forty more times, so the string lies 41 lists deep.
    QVariant nested = QVariantList{QStringLiteral("deep")};
    for (int i = 0; i < 40; ++i)
        nested = QVariantList{nested};
    // A streamed variant list is a 32-bit count followed by the variants, each a type number, a
    // null flag and the value. The first two cases write a huge count, for the list and for a map
    // inside it, with nothing after it. The last takes 3 bytes off a valid stream, so its string
    // ends before its stated length.
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"count beyond the data", streamed([](QDataStream& s) { s << quint32(0xfffffff0); })},
        {"map count beyond the data",
         streamed([](QDataStream& s) { s << quint32(1) << quint32(QMetaType::QVariantMap) << qint8(0) << quint32(0x7ffffff0); })},
        {"an image", streamed([](QDataStream& s) { s << QVariantList{QImage(4, 4, QImage::Format_RGB32)}; })},
        {"nested forty deep", streamed([&](QDataStream& s) { s << nested.toList(); })},
        {"cut short", streamed([](QDataStream& s) { s << QVariantList{QStringLiteral("token")}; }).chopped(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormatLikeDelegate format;
        Window w;
        w.field->setDelegate(&format);
        w.field->setTokenizingCharacters(QString());
        w.field->setMimeType(QStringLiteral("application/x-morvane-test-tokens"));
        auto* mime = new QMimeData;
        mime->setData(w.field->mimeType(), c.data);
        mime->setText(QStringLiteral("plain"));
        // The clipboard takes ownership of the data, so the test does not delete it.
        QApplication::clipboard()->setMimeData(mime);
        w.field->paste();
        // An exact match shows that the text was used and also that no object from the damaged
        // data came in beside it.
        EXPECT_EQ(describe(w.field->objectValue()).toStdString(), "plain");
    }
    // Plain values, as the field writes them, still paste as objects.
    FormatLikeDelegate format;
    Window w;
    w.field->setDelegate(&format);
    w.field->setMimeType(QStringLiteral("application/x-morvane-test-tokens"));
    // A list inside a map inside the value shows that moderate nesting and the number and bool
    // types are accepted, so the refusals above are not simply a refusal of everything structured.
    const QVariantList objects{QStringLiteral("a"), QVariantMap{{QStringLiteral("k"), QVariantList{1, 2.5, true}}}};
    std::unique_ptr<QMimeData> copied(w.field->mimeDataForObjects(objects));
    // Comparing optionals makes a refused read fail here just as a wrong value would.
    EXPECT_EQ(w.field->objectsFromMimeData(copied.get()), std::optional<QVariantList>(objects));
}

// Pastes 1,048,576 characters with a space at every 80th, which gives the layout words to wrap.
// The grab at the end renders the field, so layout and painting run over the text as well as
// insertion.
TEST(TokenField, HugePasteBecomesOneLiteral)
{
    FormatLikeDelegate format;
    Window w;
    w.field->setDelegate(&format);
    w.field->setTokenizingCharacters(QString());
    QString huge(1 << 20, QLatin1Char('x'));
    for (int i = 0; i < huge.size(); i += 80)
        huge[i] = QLatin1Char(' ');
    QApplication::clipboard()->setText(huge);
    w.field->paste();
    const QVariantList value = w.field->objectValue();
    // Fatal, because first() on an empty list below would be invalid.
    ASSERT_EQ(value.size(), 1);
    EXPECT_EQ(value.first().toString().size(), huge.size());
    EXPECT_FALSE(w.field->grab().isNull());
}

TEST(TokenField, DroppedTokensInsertAtDropPoint)
{
    KeywordLikeDelegate keyword;
    Window w;
    w.field->setDelegate(&keyword);
    w.field->setMimeType(QStringLiteral("application/x-morvane-test-drop"));
    w.field->setObjectValue(parseValue(QStringLiteral("[a]|[b]")));
    std::unique_ptr<QMimeData> mime(w.field->mimeDataForObjects(parseValue(QStringLiteral("[z]"))));
    // One pixel inside the left edge of [b] is in its left half, so the nearest boundary is
    // position 1, between the tokens. A point past the middle would drop after [b].
    const QPointF beforeB = w.field->tokenRect(1).topLeft() + QPointF(1, 3);
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(beforeB.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.field, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // The event only borrows the MIME data, which stays with the unique_ptr until the test ends.
    QDropEvent drop(beforeB, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.field, &drop);
    EXPECT_EQ(describe(w.field->objectValue()).toStdString(), "[a]|[z]|[b]");
}

// "be" matches beach and bear but not cat, hence two rows. The delegate's inherited default
// preselects row 0, so Return takes beach. The key goes to the popup, which receives the keyboard
// while it is open.
TEST(TokenField, CompletionAcceptedWithReturnBecomesToken)
{
    KeywordLikeDelegate keyword;
    keyword.completions = QStringList{QStringLiteral("beach"), QStringLiteral("bear"), QStringLiteral("cat")};
    Window w;
    w.field->setDelegate(&keyword);
    QTest::keyClicks(w.field, QStringLiteral("be"));
    QAbstractItemView* popup = w.field->completer()->popup();
    ASSERT_TRUE(pumpUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(popup->model()->rowCount(), 2);
    ASSERT_TRUE(qobject_cast<QListView*>(popup));
    EXPECT_EQ(qobject_cast<QListView*>(popup)->spacing(), 0);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(describe(w.field->objectValue()).toStdString(), "[beach]");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(w.field->isEditing()); // the Return that accepted the completion did not end the edit
}

// Preselects nothing, and upper-cases every token about to be added.
class ShoutingDelegate : public KeywordLikeDelegate {
public:
    int indexOfSelectedCompletion(const TokenField*, const QString&, const QStringList&) const override { return -1; }
    // Records where the field says the objects will go, then answers with different ones. Upper
    // case in a value thus proves that the delegate's answer was inserted and not the original
    // objects.
    QVariantList shouldAddObjects(const TokenField*, const QVariantList& objects, int index) override
    {
        indexes.append(index);
        QVariantList shouted;
        for (const QVariant& object : objects)
            shouted << tokenObject(displayStringForRepresentedObject(nullptr, object).toUpper());
        return shouted;
    }
    QList<int> indexes;
};

// With no current row there is nothing to accept, so the same Return ends the edit. The typed "be"
// passes through shouldAddObjects and comes out as [BE], and unlike the preselected case the field
// is no longer editing.
TEST(TokenField, WithoutPreselectionReturnEndsTheEditWithTheTypedText)
{
    ShoutingDelegate keyword;
    keyword.completions = QStringList{QStringLiteral("beach"), QStringLiteral("bear")};
    Window w;
    w.field->setDelegate(&keyword);
    QTest::keyClicks(w.field, QStringLiteral("be"));
    QAbstractItemView* popup = w.field->completer()->popup();
    ASSERT_TRUE(pumpUntil([&] { return popup->isVisible(); }));
    EXPECT_FALSE(popup->currentIndex().isValid());
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(describe(w.field->objectValue()).toStdString(), "[BE]");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(w.field->isEditing());
}

// The comma turns c into a token at index 2, after [a] and [b]. Then [a] is selected, copied and
// pasted at the end, at index 3. The first two tokens stay in lower case and just two indexes are
// recorded, because setting the value does not consult the delegate.
TEST(TokenField, DelegateDecidesWhatIsAddedAndWhere)
{
    ShoutingDelegate keyword;
    Window w;
    w.field->setMimeType(QStringLiteral("application/x-morvane-test-tokens"));
    w.field->setDelegate(&keyword);
    w.field->setObjectValue(parseValue(QStringLiteral("[a]|[b]")));
    typeSequence(w.field, QStringLiteral("{End}c,{Home}{S-Right}{C-c}{End}{C-v}"));
    EXPECT_EQ(describe(w.field->objectValue()).toStdString(), "[a]|[b]|[C]|[A]");
    EXPECT_EQ(keyword.indexes, QList<int>({2, 3}));
}

// The window has shortcuts on keys the field edits with, including a plain letter, and none of
// them may fire while it has focus. The sequence deletes [a], types and erases x, then selects
// all, which leaves [b] as a selection of length 1.
TEST(TokenField, EditingKeysWinOverWindowShortcuts)
{
    KeywordLikeDelegate keyword;
    Window w;
    w.field->setDelegate(&keyword);
    w.field->setObjectValue(parseValue(QStringLiteral("[a]|[b]")));
    int triggered = 0;
    for (const char* shortcut : {"Del", "Backspace", "Ctrl+A", "X", "Ctrl+Q"}) {
        auto* action = new QAction(&w.window);
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
        w.window.addAction(action);
    }
    typeSequence(w.field, QStringLiteral("{Home}{Del}{End}x{BS}{C-a}"));
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(describe(w.field->objectValue()).toStdString(), "[b]");
    EXPECT_EQ(w.field->selectionLength(), 1);
    // A key the field has no use for still reaches the window's shortcut.
    QTest::keyClick(w.field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
}

TEST(TokenField, CompletionListStaysOnScreenAtTheRightEdge)
{
    KeywordLikeDelegate keyword;
    keyword.completions = QStringList{QStringLiteral("a rather long completion that needs room")};
    Window w;
    const QRect screen = w.window.screen()->geometry();
    // QRect's right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919, a
    // 400-wide frame goes to 1520 and ends at 1919.
    w.window.move(screen.right() - w.window.frameGeometry().width() + 1, screen.top() + 20);
    w.field->setDelegate(&keyword);
    // Five tokens push the caret to the right, so a list with a long row opened there would run
    // off the screen unless it is shifted back.
    w.field->setObjectValue(parseValue(QStringLiteral("[one]|[two]|[three]|[four]|[five]")));
    QTest::keyClicks(w.field, QStringLiteral("a"));
    QAbstractItemView* popup = w.field->completer()->popup();
    ASSERT_TRUE(pumpUntil([&] { return popup->isVisible(); }));
    EXPECT_LE(popup->geometry().right(), screen.right());
    EXPECT_GE(popup->geometry().left(), screen.left());
}

TEST(TokenField, ClickOnTokenArrowOpensItsMenu)
{
    KeywordLikeDelegate keyword;
    keyword.menu.addAction(QStringLiteral("Option"));
    Window w;
    w.field->setDelegate(&keyword);
    w.field->setObjectValue(parseValue(QStringLiteral("[plain]|[menu]")));
    const QRectF chip = w.field->tokenRect(1);
    ASSERT_FALSE(chip.isEmpty());
    // Five pixels in from the right edge falls in the padding and arrow space at the token's end,
    // clear of its text.
    QTest::mouseClick(w.field, Qt::LeftButton, Qt::NoModifier, QPoint(int(chip.right()) - 5, int(chip.center().y())));
    EXPECT_TRUE(pumpUntil([&] { return keyword.menu.isVisible(); }));
    // Hidden before the remaining checks, so no open popup is left behind. The click must also
    // have selected the token, which is position 1 with length 1.
    keyword.menu.hide();
    EXPECT_EQ(w.field->selectionStart(), 1);
    EXPECT_EQ(w.field->selectionLength(), 1);
}

// No delegate is set, so plain strings fall back to the default style and become tokens. The two
// height checks lay the field out for widths it does not have, while the token positions come from
// its real width in the window.
TEST(TokenField, ManyTokensWrapOntoLines)
{
    Window w;
    QVariantList value;
    for (int i = 0; i < 50; ++i)
        value << QStringLiteral("token%1").arg(i);
    w.field->setObjectValue(value);
    EXPECT_EQ(w.field->objectValue(), value);
    EXPECT_GT(w.field->heightForWidth(300), w.field->heightForWidth(3000));
    EXPECT_GT(w.field->tokenRect(49).top(), w.field->tokenRect(0).top());
}

} // namespace
