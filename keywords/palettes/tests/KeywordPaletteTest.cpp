/*
 * Checks palette identity, change signals and the order of keyword titles in memory, without files
 * or a library. The palette tests compare objects that share or differ in identifier and count
 * signals with spies. The order tests check single pairs first, then that sorting a whole list
 * agrees with the pairwise comparison, as the two take separate paths through the code.
 */
#include "keywords/palettes/KeywordPalette.h"
#include "keywords/palettes/KeywordTitleOrder.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(KeywordPaletteTest, ANewPaletteHasAnUppercaseIdentifierAndIsEnabled)
{
    const KeywordPalette palette;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(palette.uuid())
                    .hasMatch())
        << palette.uuid().toStdString();
    EXPECT_FALSE(palette.name());
    EXPECT_FALSE(palette.keywords());
    EXPECT_EQ(palette.enabled(), std::optional<bool>(true));
}

TEST(KeywordPaletteTest, EqualityFollowsTheIdentifierAndACopyIsANewPalette)
{
    const KeywordPalette stored(QStringLiteral("AAAA"), QStringLiteral("Trip"), QStringList{"Sea", "Sun"}, false);
    const KeywordPalette readAgain(QStringLiteral("AAAA"), QStringLiteral("Other"), std::nullopt, std::nullopt);
    EXPECT_TRUE(stored == readAgain);
    // Equal objects must hash alike, or a hash container would hold the same palette twice.
    EXPECT_EQ(qHash(stored), qHash(readAgain));

    const auto copy = stored.copy();
    EXPECT_FALSE(*copy == stored);
    EXPECT_EQ(copy->name(), stored.name());
    EXPECT_EQ(copy->keywords(), stored.keywords());
    // A copy starts enabled even though its source is disabled; only the name and keywords are
    // carried over.
    EXPECT_EQ(copy->enabled(), std::optional<bool>(true));
}

TEST(KeywordPaletteTest, NameAndKeywordChangesAreObservable)
{
    KeywordPalette palette;
    QSignalSpy names(&palette, &KeywordPalette::nameChanged);
    QSignalSpy keywords(&palette, &KeywordPalette::keywordsChanged);
    // Set by property name, so the signal is checked on the meta-object path as well as through
    // the setter.
    palette.setProperty("name", QStringLiteral("People"));
    palette.setKeywords(QStringList{"Anna"});
    // The same list again must emit nothing, so the count below stays at 1.
    palette.setKeywords(QStringList{"Anna"});
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(keywords.count(), 1);
    EXPECT_EQ(palette.property("keywords").toStringList(), QStringList{"Anna"});
}

TEST(KeywordTitleOrderTest, OrdersByCodePoint)
{
    // The emoji case separates code points from UTF-16 units: U+1F600 is stored as D83D DE00, and
    // D83D is below FF21, so comparing units would reverse the pair.
    struct Case {
        QString a, b;
        bool less;
    } const cases[] = {
        {QStringLiteral("Zoo"), QStringLiteral("apple"), true},
        {QStringLiteral("apple"), QStringLiteral("Zoo"), false},
        {QStringLiteral("Beach"), QStringLiteral("beach"), true},
        {QStringLiteral("\uFF21"), QStringLiteral("\U0001F600"), true}, // a BMP letter before an emoji
        {QStringLiteral("Cafe\u0301"), QStringLiteral("Caf\u00E9"), false}, // same text once normalised
        {QStringLiteral("Caf\u00E9"), QStringLiteral("Cafe\u0301"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeywordTitleOrder::less(c.a, c.b), c.less) << c.a.toStdString() << " < " << c.b.toStdString();
}

TEST(KeywordTitleOrderTest, SortingAListAgreesWithTheComparison)
{
    QStringList titles{QStringLiteral("beach"),       QStringLiteral("\U0001F600 fun"), QStringLiteral("Zoo"),
                       QStringLiteral("Cafe\u0301s"), QStringLiteral("Caf\u00E9"),      QStringLiteral("\uFF21"),
                       QStringLiteral("Beach"),       QStringLiteral("\u00C5land"),     QStringLiteral("A\u030Alam")};
    KeywordTitleOrder::sort(titles);
    ASSERT_EQ(titles.size(), 9);
    // Only neighbours are compared, and in reverse, so titles that are equal once normalised may
    // stand in either order.
    for (qsizetype i = 0; i + 1 < titles.size(); ++i)
        EXPECT_FALSE(KeywordTitleOrder::less(titles[i + 1], titles[i]))
            << titles[i].toStdString() << " before " << titles[i + 1].toStdString();
    // "A" with a combining ring normalises to U+00C5 and so sorts after "Z". Compared as typed, it
    // would begin with U+0041 and take the first place from "Beach".
    EXPECT_EQ(titles.first(), QStringLiteral("Beach"));
    EXPECT_EQ(titles.last(), QStringLiteral("\U0001F600 fun")); // after every BMP letter
}
