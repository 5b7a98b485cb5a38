/*
 * Compares what the library computes for a selection with the same values worked out from the
 * photo objects. The first test takes a summary straight from the selection, confirms that no
 * photo object was created, and only then builds the expected values, since that step creates the
 * objects. The second test adds a photo from a shared source and checks that it is reported
 * exactly when its position is selected.
 */
#include "library/AssetSelectionSummary.h"
#include "library/PHAssetExtension.h"
#include "library/tests/CollectionTestSupport.h"

#include "platform/photos/internal/FetchResultData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The summary as the photo objects give it, one photo at a time.
AssetSelectionSummary fromObjects(const TestCollection& collection)
{
    AssetSelectionSummary expected;
    const AssetList photos = collection.selectedAssets();
    const std::vector<QStringList> titles = collection.selectedKeywordTitles();
    expected.count = int(photos.size());
    // The first photo is the yardstick for title and rating below, so an empty selection must
    // leave here with the default values.
    if (photos.empty())
        return expected;
    const auto first = PHAssetExtension::cachedTitle(*photos.front());
    expected.title.mixed = std::any_of(photos.begin(), photos.end(),
                                       [&](const PHAssetPtr& photo) { return PHAssetExtension::cachedTitle(*photo) != first; });
    expected.title.value = expected.title.mixed ? std::nullopt : first;
    expected.allFavorite = std::all_of(photos.begin(), photos.end(), [](const PHAssetPtr& p) { return p->isFavorite(); });
    expected.anyLocated = std::any_of(photos.begin(), photos.end(), [](const PHAssetPtr& p) { return p->location().has_value(); });
    std::optional<int> rating = PHAssetExtension::starRatingOfKeywordTitles(titles.front());
    std::optional<QSet<QString>> common;
    // The rating survives only if every photo has the first one's. Once reset it stays so: for 3,
    // 4, 3 stars the last 3 differs from no value and resets it again.
    for (const QStringList& own : titles) {
        if (PHAssetExtension::starRatingOfKeywordTitles(own) != rating)
            rating.reset();
        const QSet<QString> set(own.begin(), own.end());
        expected.keywordTitles.unite(set);
        // The first photo's set is taken whole and later sets cut it down. The optional keeps "no
        // photo yet" apart from "nothing in common", which would otherwise let a later photo
        // refill the set.
        common = common ? common->intersect(set) : set;
    }
    expected.starRating = rating;
    expected.commonKeywordTitles = common.value_or(QSet<QString>());
    return expected;
}

// Every value the library works out for a selection equals the one the photo objects give, and no photo object of
// the list is made on the way.
TEST(AssetSelectionSummaryTest, AgreesWithThePhotoObjectsWithoutMakingThem)
{
    LibraryFixture fixture;
    // range takes a start and a length, so the run is positions 4, 5 and 6. Position 40 has no
    // photo and must not be counted, which leaves four for that case.
    const struct {
        const char* name;
        IndexSet positions;
    } cases[] = {
        {"every photo", IndexSet::range(0, 9)},
        {"one photo", indexes({3})},
        {"spread, past the end", indexes({0, 2, 5, 8, 40})},
        {"a run", IndexSet::range(4, 3)},
        {"none", IndexSet()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so that objects made for an earlier case cannot be found loaded.
        TestCollection collection;
        collection.setFetchResult(fetchLetters(fixture, "*", false));
        collection.setSelectionIndexes(c.positions);
        const AssetSelection selection = collection.selection();
        const AssetSelectionSummary summary = AssetSelectionSummary::of(selection, 100);
        // Has to come before fromObjects, which loads the selected photos.
        for (int i = 0; i < collection.count(); ++i)
            EXPECT_FALSE(collection.fetchResult().data()->loadedObjectAt(i)) << "photo " << i << " was made";

        const AssetSelectionSummary expected = fromObjects(collection);
        EXPECT_FALSE(summary.failed);
        EXPECT_EQ(summary.count, expected.count);
        EXPECT_EQ(selection.count(), expected.count);
        EXPECT_EQ(summary.title, expected.title);
        EXPECT_EQ(summary.allFavorite, expected.allFavorite);
        EXPECT_EQ(summary.anyLocated, expected.anyLocated);
        EXPECT_EQ(summary.starRating, expected.starRating);
        EXPECT_EQ(summary.keywordTitles, expected.keywordTitles);
        EXPECT_EQ(summary.commonKeywordTitles, expected.commonKeywordTitles);
        // The answer must be a definite true or false. For an empty selection that is false, not a
        // missing value.
        EXPECT_EQ(selection.subset().containsFavorite(true),
                  std::optional<bool>(std::ranges::any_of(collection.selectedAssets(),
                                                          [](const PHAssetPtr& p) { return p->isFavorite(); })));
        // The photos taken first and last.
        std::optional<QDateTime> earliest;
        std::optional<QDateTime> latest;
        for (const PHAssetPtr& photo : collection.selectedAssets()) {
            // Photos without a date are passed over; if none has one, both ends stay without a
            // value.
            if (const auto date = photo->creationDate()) {
                earliest = earliest ? std::min(*earliest, *date) : *date;
                latest = latest ? std::max(*latest, *date) : *date;
            }
        }
        EXPECT_EQ(summary.dates.earliest ? summary.dates.earliest->creationDate() : std::nullopt, earliest);
        EXPECT_EQ(summary.dates.latest ? summary.dates.latest->creationDate() : std::nullopt, latest);
        // Read through the library, as for a large selection.
        const int limit = AssetSelection::objectLimit();
        // The limit is set through a static call and would outlast this case, so it is put back
        // right after the one read that needs it.
        AssetSelection::setObjectLimitForTesting(0);
        QStringList identifiers = selection.localIdentifiers();
        AssetSelection::setObjectLimitForTesting(limit);
        QStringList expectedIdentifiers;
        for (const PHAssetPtr& photo : collection.selectedAssets())
            expectedIdentifiers.append(photo->localIdentifier());
        identifiers.sort();
        expectedIdentifiers.sort();
        EXPECT_EQ(identifiers, expectedIdentifiers);
    }
}

// Whether a selection holds a photo of another source (which may not be deleted) is read from the few such rows,
// and only the selected ones count.
TEST(AssetSelectionSummaryTest, ForeignPhotosCountOnlyWhenSelected)
{
    LibraryFixture fixture;
    PHLibraryBuilder builder(fixture.library);
    PHAssetRecord shared;
    shared.originalFilename = QStringLiteral("SHARED.JPG");
    shared.sourceType = PHAssetSourceType::CloudShared;
    const auto foreign = builder.addAsset(shared);
    QString error;
    ASSERT_TRUE(foreign && builder.commit(&error)) << error.toStdString();
    TestCollection collection;
    collection.setFetchResult(PHAsset::fetchAssets(
        QStringList{fixture.photoIds.value(QStringLiteral("a")), foreign->localIdentifier(), fixture.photoIds.value(QStringLiteral("b"))},
        fixture.options()));
    ASSERT_EQ(collection.count(), 3);
    // Looked up instead of assumed, so the test does not depend on the order of the fetched
    // photos. If it is 1, others becomes {0,2}.
    const int shownAt = collection.fetchResult().indexOf(*foreign);
    IndexSet others = IndexSet::range(0, 3);
    others.remove(shownAt);
    const struct {
        const char* name;
        IndexSet positions;
        bool foreign;
    } cases[] = {
        {"every photo", IndexSet::range(0, 3), true},
        {"the shared photo", IndexSet{shownAt}, true},
        {"the user's own photos", others, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        collection.setSelectionIndexes(c.positions);
        EXPECT_EQ(collection.selection().subset().containsForeign(), std::optional<bool>(c.foreign));
    }
}

} // namespace
