/*
 * Feeds literal values to the functions of KeywordPaletteRules and compares what they return, so
 * no widget, library or event loop is needed. Three of the tests walk a table of cases and stream
 * the inputs into the failure message, which tells a failing row from its neighbours. The other
 * two check single calls. No state passes from one test to another.
 */
#include "keywords/views/pane/KeywordPaletteRules.h"

#include <gtest/gtest.h>

namespace {

using namespace KeywordPaletteRules;

TEST(KeywordPaletteRules, ButtonStatesFromCounts)
{
    // An absent count and a count of 0 both give Off, a count equal to the selection gives On, and
    // 1 or 2 of 3 gives Mixed. An empty selection is Off too.
    const struct {
        std::optional<qsizetype> count;
        qsizetype selected;
        KeywordState state;
    } cases[] = {
        {std::nullopt, 3, KeywordState::Off}, {0, 3, KeywordState::Off},   {3, 3, KeywordState::On},
        {1, 3, KeywordState::Mixed},          {2, 3, KeywordState::Mixed}, {std::nullopt, 0, KeywordState::Off},
    };
    // In the message -1 stands for an absent count, to tell it from a real 0.
    for (const auto& c : cases)
        EXPECT_EQ(keywordState(c.count, c.selected), c.state)
            << (c.count ? *c.count : -1) << " of " << c.selected;
    // The overload that takes the map looks the title up as written: "Beach" finds 2 of 2, while
    // "beach" finds no entry and so counts as absent.
    const QHash<QString, qsizetype> counts{{QStringLiteral("Beach"), 2}};
    EXPECT_EQ(keywordState(counts, QStringLiteral("Beach"), 2), KeywordState::On);
    EXPECT_EQ(keywordState(counts, QStringLiteral("beach"), 2), KeywordState::Off) << "exact title only";
}

TEST(KeywordPaletteRules, TypedEntrySplitting)
{
    // Blanks and tabs around a piece go, and empty pieces are dropped, so ", a ,, b " leaves two.
    // Repeated titles stay, and so does a line feed at the end.
    const struct {
        const char* text;
        QStringList titles;
    } cases[] = {
        {", a ,, b ", {QStringLiteral("a"), QStringLiteral("b")}},
        {"", {}},
        {" , ,\t", {}},
        {"\tBeach House\t, Sea", {QStringLiteral("Beach House"), QStringLiteral("Sea")}},
        {"a,a", {QStringLiteral("a"), QStringLiteral("a")}},
        {"line\n", {QStringLiteral("line\n")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitTypedKeywords(QString::fromUtf8(c.text)), c.titles) << c.text;
}

TEST(KeywordPaletteRules, CompletesTheLastPieceIgnoringCase)
{
    // Matches keep the order and the spelling of the known list.
    const QStringList known{QStringLiteral("Beach"), QStringLiteral("Bear"), QStringLiteral("Sea"),
                            QStringLiteral("beach house")};
    EXPECT_EQ(completions(known, QStringLiteral("be")),
              (QStringList{QStringLiteral("Beach"), QStringLiteral("Bear"), QStringLiteral("beach house")}));
    EXPECT_EQ(lastSegment(QStringLiteral("Sea, \tbe")).text, QStringLiteral("be"));
    // Text before the last piece, separator included, must come through unchanged.
    EXPECT_EQ(replaceLastSegment(QStringLiteral("Sea, be"), QStringLiteral("Bear")), QStringLiteral("Sea, Bear"));
    EXPECT_EQ(replaceLastSegment(QStringLiteral("be"), QStringLiteral("Bear")), QStringLiteral("Bear"));
}

TEST(KeywordPaletteRules, CyclingWrapsAndNeedsPalettes)
{
    // Stepping wraps at both ends: back from 0 of 3 gives 2, forward from 2 gives 0. One palette
    // leads to itself, and none gives no index.
    const struct {
        int selected;
        int count;
        bool forward;
        std::optional<int> next;
    } cases[] = {
        {0, 3, false, 2}, {2, 3, true, 0}, {1, 3, true, 2}, {1, 3, false, 0}, {0, 1, true, 0},
        {0, 0, true, std::nullopt}, {-1, 0, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cycledPaletteIndex(c.selected, c.count, c.forward), c.next)
            << c.selected << " of " << c.count << (c.forward ? " next" : " previous");
}

TEST(KeywordPaletteRules, KeyEquivalentsAndTheirText)
{
    EXPECT_EQ(keyEquivalentForItem(0), QStringLiteral("1"));
    EXPECT_EQ(keyEquivalentForItem(7), QStringLiteral("8"));
    EXPECT_EQ(keyEquivalentForItem(8), std::nullopt) << "the ninth button has none";
    EXPECT_EQ(shortcutString(Qt::AltModifier, QStringLiteral("1")), QStringLiteral("Alt+1"));
    EXPECT_EQ(shortcutString(Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("1")), QStringLiteral("Alt+Shift+1"));
    EXPECT_EQ(digitOfKey(Qt::Key_3), QStringLiteral("3"));
    // With Shift held the key arrives as its symbol, so the symbol has to lead back to the digit.
    EXPECT_EQ(digitOfKey(Qt::Key_Exclam), QStringLiteral("1")) << "Shift+1 on a US layout";
    EXPECT_EQ(digitOfKey(Qt::Key_A), std::nullopt);
}

} // namespace
