/*
 * Checks the three counters over runs of several photos. The plain counter depends on the start
 * value and the photo's position alone. The other two keep counts in a running context shared by
 * the photos of one pass: one counts per calendar day of creation, the other per distinct set of
 * values that ran before it. Most tests go through titles, which runs a whole pass; those that
 * need a special context, or none, evaluate photo by photo.
 */
#include "TokenFixtures.h"

#include "naming/AssetCounterTokens.h"
#include "naming/AssetTokenFactory.h"

#include <gtest/gtest.h>

#include <limits>

using namespace TokenFixtures;

namespace {

// Noon keeps the photo well inside its local day, away from the midnight that the day counter
// splits on.
TokenAssetPtr takenOn(int year, int month, int day, const char* title = "A")
{
    return photo({.title = QString::fromLatin1(title), .creationDate = localTime(year, month, day, 12, 0, 0)});
}

TokenAssetPtr titled(const char* title)
{
    return photo({.title = QString::fromLatin1(title)});
}

TEST(CounterTokens, CounterFollowsThePositionWhateverTheOtherTokensGive)
{
    const NameFormat format{token("title"), token("counter", QStringLiteral("000"))};
    // The number is start plus position, 0 + 2 for "B002"; the repeated title "A" has no
    // influence.
    EXPECT_EQ(titles(format, {titled("A"), titled("A"), titled("B")}, 0), QStringList({"A000", "A001", "B002"}));
    EXPECT_EQ(titles(format, {titled("A"), titled("A")}, 7), QStringList({"A007", "A008"}));
}

TEST(CounterTokens, CreationDateCounterCountsEachDayAfresh)
{
    const NameFormat format{token("creationYear", QStringLiteral("yyyy")), QStringLiteral("-"),
                            token("creationDateCounter", QStringLiteral("00"))};
    // The last photo returns to the first day after another day has come between. It continues
    // with 03, so a count is kept for each day and not restarted whenever the day changes.
    const std::vector<TokenAssetPtr> photos{takenOn(2023, 5, 1), takenOn(2023, 5, 1), takenOn(2023, 5, 2),
                                            takenOn(2023, 5, 1)};
    EXPECT_EQ(titles(format, photos), QStringList({"2023-01", "2023-02", "2023-01", "2023-03"}));
    // Running the same pass again gives the same numbers.
    EXPECT_EQ(titles(format, photos), QStringList({"2023-01", "2023-02", "2023-01", "2023-03"}));
}

TEST(CounterTokens, DaysAreLocalCalendarDays)
{
    // 23:30 and 00:30 local time on either side of midnight are two days, though both are the same UTC day.
    const NameFormat format{token("creationDateCounter", QStringLiteral("0"))};
    const auto late = photo({.creationDate = localTime(2023, 5, 1, 23, 30, 0)});
    const auto early = photo({.creationDate = localTime(2023, 5, 2, 0, 30, 0)});
    const auto alsoLate = photo({.creationDate = localTime(2023, 5, 1, 22, 0, 0)});
    // The third photo shares its day with the first and gets 2, although a photo of the next day
    // stands between them.
    EXPECT_EQ(titles(format, {late, early, alsoLate}), QStringList({"1", "1", "2"}));
}

TEST(CounterTokens, PhotosWithoutDateAreCountedTogether)
{
    const NameFormat format{token("creationDateCounter", QStringLiteral("0"))};
    // The photos without a date form a group of their own that counts 5, 6, 7 from the start
    // value. The dated photo among them begins its own count at 5.
    EXPECT_EQ(titles(format, {emptyPhoto(), takenOn(2023, 5, 1), emptyPhoto(), emptyPhoto()}, 5),
              QStringList({"5", "5", "6", "7"}));
}

TEST(CounterTokens, TwoCreationDateCountersCountSeparately)
{
    const NameFormat format{token("creationDateCounter", QStringLiteral("0")), QStringLiteral("/"),
                            token("creationDateCounter", QStringLiteral("0"))};
    // If both tokens used one count, the first photo would already give "1/2".
    EXPECT_EQ(titles(format, {takenOn(2023, 5, 1), takenOn(2023, 5, 1), takenOn(2023, 5, 1)}),
              QStringList({"1/1", "2/2", "3/3"}));
}

TEST(CounterTokens, UniqueCounterNumbersOnlyRepeatedTitles)
{
    const std::vector<TokenAssetPtr> photos{titled("A"), titled("B"), titled("A"), titled("A")};
    const NameFormat after{token("title"), QStringLiteral(" "), token("uniqueCounter", QStringLiteral("0"))};
    EXPECT_EQ(titles(after, photos), QStringList({"A 1", "B 1", "A 2", "A 3"}));
    // Placed before the title it still runs after it.
    const NameFormat before{token("uniqueCounter", QStringLiteral("0")), QStringLiteral(" "), token("title")};
    // The texts now begin with the counter, but the numbers are the same as above, as the title
    // has run by the time the counter looks.
    EXPECT_EQ(titles(before, photos), QStringList({"1 A", "1 B", "2 A", "3 A"}));
}

TEST(CounterTokens, UniqueCounterSeesADayCounterThatStandsBeforeIt)
{
    const NameFormat format{token("title"), token("creationDateCounter", QStringLiteral("0")), QStringLiteral("-"),
                            token("uniqueCounter", QStringLiteral("0"))};
    // Two photos of one day never share a key; the first photos of two days with the same title do.
    const std::vector<TokenAssetPtr> photos{takenOn(2023, 5, 1), takenOn(2023, 5, 1), takenOn(2023, 5, 2)};
    // The texts before the counter are "A1", "A2" and "A1" again, because the day counter starts
    // over on the second day. Only the third photo repeats one, so it gets 2.
    EXPECT_EQ(titles(format, photos), QStringList({"A1-1", "A2-1", "A1-2"}));
}

TEST(CounterTokens, CounterStartZeroWithThreeDigits)
{
    const NameFormat format{token("counter", QStringLiteral("000"))};
    // The option sets the least number of digits, so even 0 is padded to three.
    EXPECT_EQ(titles(format, {emptyPhoto()}, 0), QStringList({"000"}));
}

TEST(CounterTokens, WithoutARunningContextRunningCountersGiveTheStart)
{
    const NameFormat format{token("creationDateCounter", QStringLiteral("0")), QStringLiteral(" "),
                            token("uniqueCounter", QStringLiteral("0"))};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AssetTokenFactory::evaluateTokens(context(fullPhoto(), i, 4), format), "4 4");
}

TEST(CounterTokens, ARunningEntryOfAnotherTypeCountsAsAbsent)
{
    const auto counter = token("creationDateCounter", QStringLiteral("0"));
    const NameFormat format{counter};
    auto running = std::make_shared<RunningContext>();
    // Puts a text where the counter expects its own counts, under the very key it will look up.
    running->insert(counter->storageKey(), QStringLiteral("not counters"));
    EXPECT_EQ(AssetTokenFactory::evaluateTokens(context(fullPhoto(), 0, 1, std::nullopt, running), format), "1");
    // The 2 shows that the first evaluation replaced the foreign entry with real counts and did
    // not merely ignore it.
    EXPECT_EQ(AssetTokenFactory::evaluateTokens(context(fullPhoto(), 1, 1, std::nullopt, running), format), "2");
}

TEST(CounterTokens, NumbersHoldAtTheLargestValue)
{
    const qint64 largest = std::numeric_limits<qint64>::max();
    const NameFormat format{token("uniqueCounter", QStringLiteral("0"))};
    // The second photo would need largest + 1, which overflows a qint64, so the number stays where
    // it is.
    EXPECT_EQ(titles(format, {emptyPhoto(), emptyPhoto()}, largest),
              QStringList({QString::number(largest), QString::number(largest)}));
}

}  // namespace

namespace {

TEST(CounterTokens, UniqueCounterKeysCompareByContent)
{
    const auto key = [](RunningValues values) { return AssetUniqueCounter::contentKey(values); };
    // The order in which the values are listed makes no difference to the key.
    EXPECT_EQ(key({{"a", "1"}, {"b", "2"}}), key({{"b", "2"}, {"a", "1"}}));
    EXPECT_NE(key({{"a", "1"}, {"b", "2"}}), key({{"a", "1"}, {"b", "3"}}));
    // A value that is present but empty still counts: it is not the same as having no value.
    EXPECT_NE(key({{"a", "1"}}), key({{"a", "1"}, {"b", ""}}));
    // Texts that run together the same way are still told apart.
    EXPECT_NE(key({{"a", "b1:c"}}), key({{"a", "b"}, {"c", ""}}));
    // Name and text join to "ab" on both sides, so the key has to keep the border between them.
    EXPECT_NE(key({{"ab", ""}}), key({{"a", "b"}}));
}

}  // namespace
