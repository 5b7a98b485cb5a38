#include "library/SelectionAssetCollection.h"
#include "library/tests/CollectionTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The titles as the per-photo path reads them: one keyword fetch per photo with the collections' fetch options.
std::vector<QStringList> perPhotoTitles(const AssetList& photos, const PHFetchOptions& options)
{
    std::vector<QStringList> all;
    for (const PHAssetPtr& photo : photos) {
        QStringList titles;
        for (const PHKeywordPtr& keyword : PHKeyword::fetchKeywordsForAsset(*photo, options))
            if (const auto title = keyword->title())
                titles.append(*title);
        all.push_back(titles);
    }
    return all;
}

QString joined(const std::vector<QStringList>& lists)
{
    QStringList parts;
    for (const QStringList& titles : lists)
        parts.append(titles.join(QLatin1Char(',')));
    return parts.join(QLatin1Char('|'));
}

TEST(SelectedKeywordTitlesTest, AgreesWithThePerPhotoRead)
{
    LibraryFixture fixture;
    TestCollection collection;
    collection.setFetchResult(fetchLetters(fixture, "*", false)); // i h g f e d c b a
    EXPECT_TRUE(collection.selectedKeywordTitles().empty());      // no selection

    collection.setSelectionIndexes(IndexSet::range(0, collection.count()));
    const std::vector<QStringList> batch = collection.selectedKeywordTitles();
    EXPECT_EQ(joined(batch), joined(perPhotoTitles(collection.selectedAssets(), AssetCollectionSupport::makeFetchOptions())));
    EXPECT_EQ(joined(batch), QStringLiteral("Bench|Beach,beach|2 Star,50% \"off\"||Be*ch|5 Star|Cafe|beach,Café|Beach,3 Star"));

    // A part of the list, positions out of range left out; the snapshot's own positions map to its fetch.
    collection.setSelectionIndexes(indexes({1, 5, 8, 40}));
    EXPECT_EQ(joined(collection.selectedKeywordTitles()), QStringLiteral("Beach,beach|5 Star|Beach,3 Star"));
    SelectionAssetCollection snapshot(&collection, std::nullopt);
    snapshot.setSelectionIndexes(indexes({0, 2}));
    EXPECT_EQ(joined(snapshot.selectedKeywordTitles()), QStringLiteral("Beach,beach|Beach,3 Star"));
}

TEST(SelectedKeywordTitlesTest, FollowsTheKeywordFetchOptions)
{
    LibraryFixture fixture;
    const PHFetchResult<PHAsset> all = fetchLetters(fixture, "*");
    PHFetchOptions byTitle = fixture.options();
    byTitle.setSortDescriptors({PHSortDescriptor{QStringLiteral("title"), false}});
    PHFetchOptions some = fixture.options();
    some.setPredicate(PHPredicate::localIdentifierIn({fixture.keywordIds["beach"], fixture.keywordIds["3 Star"]}));
    const std::vector<int> positions{7, 0, 1, 7, -1};
    for (const PHFetchOptions& options : {fixture.options(), byTitle, some}) {
        const auto batch = PHKeyword::fetchKeywordTitlesForAssets(all, positions, options);
        ASSERT_EQ(batch.size(), positions.size());
        EXPECT_TRUE(batch.back().isEmpty());
        const auto expected = perPhotoTitles(all.objectsAt({7, 0, 1, 7}), options);
        EXPECT_EQ(joined({batch.begin(), batch.end() - 1}), joined(expected));
    }
    EXPECT_TRUE(PHKeyword::fetchKeywordTitlesForAssets(PHFetchResult<PHAsset>(), {0}, fixture.options()).at(0).isEmpty());
}

} // namespace
