/*
 * Checks the predicate built from filter options in two ways: its exact text, and the photos that
 * pass when the fixture library is fetched with it. A table of cases supplies the options, a
 * system version and both expectations, and one loop runs them. Two further tests cover when
 * options count as filtering and how the predicate follows the system version if none is passed
 * in.
 */
#include "library/CollectionFilterOptions.h"
#include "library/tests/LibraryFixture.h"
#include "platform/services/OperatingSystemVersion.h"

#include <gtest/gtest.h>

namespace {

// Builds the text expected for one keyword title. The [cd] modifier makes the comparison ignore
// case and accents, and counting the subquery's matches lets a photo pass once however many of its
// keywords match.
QString keyword(const QString& title)
{
    QString quoted = title;
    // A quote inside the title would end the quoted literal early, so 50% "off" becomes 50%
    // \"off\" in the text. The percent sign needs no care, since arg does not scan the text it
    // inserts for further markers.
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("SUBQUERY(additionalAttributes.keywords, $keyword, $keyword.title ==[cd] \"%1\").@count > 0")
        .arg(quoted);
}

struct Case {
    const char* name;
    CollectionFilterOptions options;
    // Selects the test used for edited photos: the rows with 14 expect hasAdjustments, those with
    // 15 and 16 expect adjustmentsState.
    int systemVersion;
    QString format;   // empty: no predicate
    QString expected; // the photos that pass, sorted
};

// Starts from a default-constructed value, so a case states only the fields that matter to it.
CollectionFilterOptions with(const std::function<void(CollectionFilterOptions&)>& change)
{
    CollectionFilterOptions options;
    change(options);
    return options;
}

class CollectionFilterPredicateTest : public ::testing::Test {
protected:
    // Built anew for each test. While it lives, the collections read its library; its destructor
    // takes that setting back.
    LibraryFixture fixture;

    // Runs a real fetch, so a predicate with the right text but the wrong effect still fails. No
    // sort is set, hence the sorted letters. With a null predicate the nine photos of the fixture
    // come back.
    QString passing(const PHPredicate& predicate) const
    {
        PHFetchOptions options = fixture.options();
        options.setInternalPredicate(predicate);
        return fixture.sortedLetters(PHAsset::fetchAssets(options));
    }
};

TEST_F(CollectionFilterPredicateTest, TextsAndResultsThroughTheLibrary)
{
    const QString all = QStringLiteral("a b c d e f g h i");
    // Ratings are kept as keywords, so "at least 3" is spelled out as one test for each title from
    // "3 Star" to "5 Star".
    const QString stars3 = keyword("3 Star") + " OR " + keyword("4 Star") + " OR " + keyword("5 Star");
    // "Below" is the negation of "at least", so unrated photos pass too: below 3 gives g, which
    // has 2 stars, plus the six with no rating. No title exists above 5, so "at least 6" can match
    // nothing and "below 6" needs no predicate. Included keywords are joined with AND, excluded
    // ones with OR under a NOT. Photo b passes "Beach" and "Cafe" through its "beach" and "Café".
    const Case cases[] = {
        {"default", CollectionFilterOptions::defaultOptions(), 15, {}, all},
        {"favourites", with([](auto& o) { o.isFavorite = true; }), 15, "favorite == 1", "a g"},
        {"non-favourites", with([](auto& o) { o.isFavorite = false; }), 15, "favorite == 0", "b c d e f h i"},
        {"edited, new system", with([](auto& o) { o.isEdited = true; }), 15, "adjustmentsState != 0", "d"},
        {"unedited, new system", with([](auto& o) { o.isEdited = false; }), 16, "adjustmentsState == 0", "a b c e f g h i"},
        {"edited, old system", with([](auto& o) { o.isEdited = true; }), 14, "hasAdjustments == 1", "d"},
        {"unedited, old system", with([](auto& o) { o.isEdited = false; }), 14, "hasAdjustments == 0", "a b c e f g h i"},
        {"located", with([](auto& o) { o.isGeocoded = true; }), 15, "locationData != nil", "a c"},
        {"not located", with([](auto& o) { o.isGeocoded = false; }), 15, "locationData == nil", "b d e f g h i"},
        {"images", with([](auto& o) { o.mediaTypes = {PHAssetMediaType::Image}; }), 15, "noindex:(kind) == 0", "a b d e f h i"},
        {"videos", with([](auto& o) { o.mediaTypes = {PHAssetMediaType::Video}; }), 15, "noindex:(kind) == 1", "c g"},
        {"videos then images", with([](auto& o) { o.mediaTypes = {PHAssetMediaType::Video, PHAssetMediaType::Image}; }),
         15, "noindex:(kind) == 1 OR noindex:(kind) == 0", all},
        {"audio has no test", with([](auto& o) { o.mediaTypes = {PHAssetMediaType::Audio}; }), 15, {}, all},
        {"at least 3 stars", with([](auto& o) { o.starRating = 3; }), 15, stars3, "a d"},
        {"below 3 stars", with([](auto& o) { o.starRating = 3; o.starRatingIsMinimum = false; }), 15,
         "NOT (" + stars3 + ")", "b c e f g h i"},
        {"at least 5 stars", with([](auto& o) { o.starRating = 5; }), 15, keyword("5 Star"), "d"},
        {"below 1 star: unrated", with([](auto& o) { o.starRating = 1; o.starRatingIsMinimum = false; }), 15,
         "NOT (" + keyword("1 Star") + " OR " + keyword("2 Star") + " OR " + stars3 + ")", "b c e f h i"},
        {"0 stars", with([](auto& o) { o.starRating = 0; }), 15, {}, all},
        {"at least 6 stars", with([](auto& o) { o.starRating = 6; }), 15, "FALSEPREDICATE", ""},
        {"below 6 stars", with([](auto& o) { o.starRating = 6; o.starRatingIsMinimum = false; }), 15, {}, all},
        {"keyword in another case", with([](auto& o) { o.filterKeywordTitles = QStringList{"BEACH"}; }), 15,
         keyword("BEACH"), "a b h"},
        {"two matching keywords pass an include", with([](auto& o) { o.filterKeywordTitles = QStringList{"beach"}; }),
         15, keyword("beach"), "a b h"},
        {"accents ignored", with([](auto& o) { o.filterKeywordTitles = QStringList{"cafe"}; }), 15, keyword("cafe"), "b c"},
        {"accents ignored both ways", with([](auto& o) { o.filterKeywordTitles = QStringList{QStringLiteral("CAFÉ")}; }),
         15, keyword(QStringLiteral("CAFÉ")), "b c"},
        {"all included keywords", with([](auto& o) { o.filterKeywordTitles = QStringList{"Beach", "Cafe"}; }), 15,
         keyword("Beach") + " AND " + keyword("Cafe"), "b"},
        {"asterisk is literal", with([](auto& o) { o.filterKeywordTitles = QStringList{"Be*ch"}; }), 15, keyword("Be*ch"), "e"},
        {"question mark is literal", with([](auto& o) { o.filterKeywordTitles = QStringList{"Be?ch"}; }), 15,
         keyword("Be?ch"), ""},
        {"quote and percent", with([](auto& o) { o.filterKeywordTitles = QStringList{"50% \"off\""}; }), 15,
         keyword("50% \"off\""), "g"},
        {"empty include list", with([](auto& o) { o.filterKeywordTitles = QStringList{}; }), 15, {}, all},
        {"excluded keyword", with([](auto& o) { o.excludeKeywordTitles = QStringList{"beach"}; }), 15,
         "NOT " + keyword("beach"), "c d e f g i"},
        {"excluded keywords", with([](auto& o) { o.excludeKeywordTitles = QStringList{"Beach", "Cafe"}; }), 15,
         "NOT (" + keyword("Beach") + " OR " + keyword("Cafe") + ")", "d e f g i"},
        {"excluded wildcard is literal", with([](auto& o) { o.excludeKeywordTitles = QStringList{"B*"}; }), 15,
         "NOT " + keyword("B*"), all},
        {"every condition in order", with([](auto& o) {
             // The fields are not set in the order of the text. The predicate has its own fixed
             // order, with the media kind last.
             o.mediaTypes = {PHAssetMediaType::Image};
             o.isFavorite = true;
             o.isEdited = false;
             o.isGeocoded = true;
             // Inside the AND chain the star tests need parentheses, because OR binds more loosely
             // than AND.
             o.starRating = 3;
             o.filterKeywordTitles = QStringList{"beach"};
             o.excludeKeywordTitles = QStringList{"Cafe"};
         }),
         15,
         "favorite == 1 AND adjustmentsState == 0 AND locationData != nil AND " + keyword("beach") + " AND NOT "
             + keyword("Cafe") + " AND (" + stars3 + ") AND noindex:(kind) == 0",
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The version is passed in, so the table gives the same result on whatever system runs the
        // tests.
        const PHPredicate predicate = c.options.fetchPredicate(c.systemVersion);
        // A null predicate is mapped to an empty text to match the rows that expect none.
        EXPECT_EQ(predicate.isNull() ? QString() : predicate.predicateFormat(), c.format);
        EXPECT_EQ(passing(predicate), c.expected);
    }
}

TEST(CollectionFilterOptionsIsFilteringTest, FollowsEveryFilterButNotSortingOrDirection)
{
    EXPECT_FALSE(CollectionFilterOptions::defaultOptions().isFiltering());
    // The star direction means nothing without a rating, and sorting hides no photo, so neither
    // counts as filtering.
    EXPECT_FALSE(with([](auto& o) { o.starRatingIsMinimum = false; o.sortDescriptors = {{"title", true}}; }).isFiltering());
    EXPECT_FALSE(with([](auto& o) { o.filterKeywordTitles = QStringList{}; o.excludeKeywordTitles = QStringList{}; }).isFiltering());
    // Setting a filter is enough, even to false. A rating of 0 and the audio kind count too,
    // though the table above shows that they yield no predicate, so isFiltering must not be used
    // to predict whether fetchPredicate is null.
    const CollectionFilterOptions filtering[] = {
        with([](auto& o) { o.isFavorite = false; }),
        with([](auto& o) { o.isEdited = false; }),
        with([](auto& o) { o.isGeocoded = false; }),
        with([](auto& o) { o.starRating = 0; }),
        with([](auto& o) { o.mediaTypes = {PHAssetMediaType::Audio}; }),
        with([](auto& o) { o.filterKeywordTitles = QStringList{"x"}; }),
        with([](auto& o) { o.excludeKeywordTitles = QStringList{"x"}; }),
    };
    for (const auto& options : filtering)
        EXPECT_TRUE(options.isFiltering());
}

TEST(CollectionFilterOptionsSystemTest, SystemVersionIsReadEachTime)
{
    // The same unchanged value is asked three times, so a version remembered at construction or at
    // the first call would fail the second check.
    const auto options = with([](auto& o) { o.isEdited = true; });
    OperatingSystemVersion::setCurrentForTesting(OperatingSystemVersion::parse(QStringLiteral("14.6")));
    EXPECT_EQ(options.fetchPredicate().predicateFormat(), QStringLiteral("hasAdjustments == 1"));
    OperatingSystemVersion::setCurrentForTesting(OperatingSystemVersion::parse(QStringLiteral("15.1.2")));
    EXPECT_EQ(options.fetchPredicate().predicateFormat(), QStringLiteral("adjustmentsState != 0"));
    // Clears the override, which is static and would otherwise carry over into later tests. The
    // last check then needs the version in force to count as a new system.
    OperatingSystemVersion::setCurrentForTesting(std::nullopt);
    EXPECT_EQ(options.fetchPredicate().predicateFormat(), QStringLiteral("adjustmentsState != 0"));
}

} // namespace
