/*
 * Checks three rules of a keyword window by calling them directly, with no window made. The tables
 * pair each input with its expected result, and the title rule learns which names are taken
 * through a callback.
 */
#include "keywords/views/window/KeywordWindowRules.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace KeywordWindowRules;

TEST(KeywordWindowRules, TheFirstFreeUntitledName)
{
    // The bare name wins whenever it is free, even with "untitled-1" taken. Otherwise the lowest
    // free number from 1 is used, so "untitled" and "untitled-2" leave the gap "untitled-1".
    const struct {
        QSet<QString> taken;
        const char* expected;
    } cases[] = {
        {{}, "untitled"},
        {{"untitled"}, "untitled-1"},
        {{"untitled", "untitled-1"}, "untitled-2"},
        {{"untitled", "untitled-2"}, "untitled-1"},
        {{"untitled-1"}, "untitled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstFreeTitle(QStringLiteral("untitled"), [&](const QString& t) { return c.taken.contains(t); }),
                  QString::fromLatin1(c.expected));
}

TEST(KeywordWindowRules, ShortcutsAreOneCharacter)
{
    // One character means one as the reader sees it: the accented e and the emoji are each two
    // UTF-16 units, yet pass whole.
    const struct {
        QString typed;
        std::optional<QString> shortcut;
    } cases[] = {
        {QStringLiteral("k"), QStringLiteral("k")},
        {QStringLiteral("K"), QStringLiteral("K")},
        {QStringLiteral("ab"), std::nullopt},
        {QStringLiteral(" "), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("e\u0301"), QStringLiteral("e\u0301")},
        {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcutFromTyped(c.typed), c.shortcut) << c.typed.toStdString();
}

TEST(KeywordWindowRules, BlankTitles)
{
    EXPECT_TRUE(isBlankTitle(QString()));
    EXPECT_TRUE(isBlankTitle(QStringLiteral("  \t")));
    EXPECT_FALSE(isBlankTitle(QStringLiteral(" a ")));
}

} // namespace
