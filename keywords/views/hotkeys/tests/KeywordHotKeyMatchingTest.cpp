/*
 * Checks the matching rules on keywords made in memory, with no library and no events. The first
 * test builds a table from shortcuts of different kinds and looks at which survive. The second
 * sends a list of key presses through keywordForKey against one table and compares the identifier
 * found with the expected one.
 */
#include "keywords/views/hotkeys/KeywordHotKeyMatching.h"

#include <gtest/gtest.h>

namespace {

using namespace KeywordHotKeyMatching;

// The pointer to the library is empty, which is enough because the rules are tested on the
// shortcut alone. The identifier tells the tests which keyword was found.
PHKeywordPtr keyword(const QString& id, const std::optional<QString>& shortcut)
{
    return std::make_shared<PHKeyword>(id, 0, std::weak_ptr<PhotosInternal::LibraryCore>(), id, shortcut);
}

TEST(KeywordHotKeyMatching, TheTableKeepsOneCharacterShortcutsAndTheFirstWins)
{
    const std::vector<PHKeywordPtr> keywords{
        keyword("first k", QStringLiteral("k")),   keyword("second k", QStringLiteral("k")),
        keyword("two", QStringLiteral("ab")),       keyword("empty", QString()),
        keyword("none", std::nullopt),              keyword("accented", QStringLiteral("e\u0301")),
        keyword("upper", QStringLiteral("K")),      keyword("emoji", QStringLiteral("\U0001F600")),
    };
    const ShortcutTable table = buildShortcutTable(keywords);
    // Eight keywords leave four entries: "k", "K", the accented e and the emoji. The second "k",
    // "ab", the empty shortcut and the missing one drop out.
    EXPECT_EQ(table.size(), 4);
    EXPECT_EQ(table.value(QStringLiteral("k"))->localIdentifier(), QStringLiteral("first k"));
    EXPECT_FALSE(table.contains(QStringLiteral("ab")));
    EXPECT_TRUE(table.contains(QStringLiteral("e\u0301"))) << "one grapheme of two scalars";
    EXPECT_TRUE(table.contains(QStringLiteral("\U0001F600")));
}

TEST(KeywordHotKeyMatching, OnlyPlainKeysMatch)
{
    // Both "k" and "K" are in the table, so a refused Shift or Caps Lock press is refused for the
    // modifier and not for want of an entry.
    const ShortcutTable table = buildShortcutTable({keyword("k", QStringLiteral("k")), keyword("K", QStringLiteral("K")),
                                                    keyword("accented", QStringLiteral("e\u0301")),
                                                    keyword("emoji", QStringLiteral("\U0001F600"))});
    // An empty last member means the press brings no Caps Lock question, and such a press can
    // still match. The plain "e" finds nothing although the accented e starts with it, since
    // entries are compared whole. The emoji takes two QChars, so it matches only if the first
    // Unicode character is read and not the first QChar.
    const struct {
        const char* name;
        KeyPress press;
        const char* keyword; // null: no match
    } cases[] = {
        {"plain k", {Qt::Key_K, Qt::NoModifier, QStringLiteral("k"), {}}, "k"},
        {"Shift+K", {Qt::Key_K, Qt::ShiftModifier, QStringLiteral("K"), {}}, nullptr},
        {"Ctrl+k", {Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"), {}}, nullptr},
        {"Alt+k", {Qt::Key_K, Qt::AltModifier, QStringLiteral("k"), {}}, nullptr},
        {"Meta+k", {Qt::Key_K, Qt::MetaModifier, QStringLiteral("k"), {}}, nullptr},
        {"keypad", {Qt::Key_K, Qt::KeypadModifier, QStringLiteral("k"), {}}, nullptr},
        {"arrow", {Qt::Key_Left, Qt::NoModifier, QString(), {}}, nullptr},
        {"F1", {Qt::Key_F1, Qt::NoModifier, QString(), {}}, nullptr},
        {"no shortcut", {Qt::Key_J, Qt::NoModifier, QStringLiteral("j"), {}}, nullptr},
        {"e then combining mark", {Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), {}}, nullptr},
        {"emoji", {0, Qt::NoModifier, QStringLiteral("\U0001F600"), {}}, "emoji"},
        {"no text", {Qt::Key_Shift, Qt::NoModifier, QString(), {}}, nullptr},
        {"k, Caps Lock off", {Qt::Key_K, Qt::NoModifier, QStringLiteral("k"), [] { return false; }}, "k"},
        {"K typed with Caps Lock", {Qt::Key_K, Qt::NoModifier, QStringLiteral("K"), [] { return true; }}, nullptr},
        {"k with Caps Lock", {Qt::Key_K, Qt::NoModifier, QStringLiteral("k"), [] { return true; }}, nullptr},
    };
    // The case's name is printed with a failure, as all cases share the same two checks.
    for (const auto& c : cases) {
        const PHKeywordPtr found = keywordForKey(table, c.press);
        if (!c.keyword)
            EXPECT_FALSE(found) << c.name;
        else
            EXPECT_TRUE(found && found->localIdentifier() == QString::fromUtf8(c.keyword)) << c.name;
    }
}

} // namespace
