/*
 * Checks the collection that holds a source's selected photos as a list with positions of its own.
 * The fixture's source lists i down to a at positions 0 to 8, so index sets can be read as
 * letters. A snapshot is built from the source's selection and an optional focus given as a source
 * position, so the selection has to be set before the snapshot is constructed. The tests then read
 * photos by position and positions by photo.
 */
#include "library/CollectionAssetCollection.h"
#include "library/SelectionAssetCollection.h"
#include "library/tests/CollectionTestSupport.h"

#include <gtest/gtest.h>

namespace {

class SelectionAssetCollectionTest : public ::testing::Test {
protected:
    LibraryFixture fixture;
    TestCollection source;

    void SetUp() override { source.setFetchResult(fetchLetters(fixture, "*", false)); } // i h g f e d c b a
};

TEST_F(SelectionAssetCollectionTest, KeepsTheSourcesOrderAndFocus)
{
    // Given as 7, 2, 5 but kept in list order 2, 5, 7, which is g, d, b. The focus 5 is a source
    // position; d stands there and becomes position 1 of the snapshot.
    source.setSelectionIndexes(indexes({7, 2, 5})); // g d b
    SelectionAssetCollection focused(&source, 5);
    EXPECT_EQ(fixture.letters(focused.assets()), "g d b");
    EXPECT_EQ(fixture.letterOf(*focused.asset(0)), "g");
    EXPECT_FALSE(focused.asset(3));
    EXPECT_EQ(describe(focused.selectionIndexes()), "{1}");
    EXPECT_EQ(fixture.letterOf(*focused.singleSelectedAsset()), "d");
    EXPECT_EQ(focused.index(*fixture.photo("b")), std::optional<int>(2));
    EXPECT_FALSE(focused.index(*fixture.photo("a")));
    EXPECT_EQ(focused.count(), 3);

    SelectionAssetCollection unfocused(&source, std::nullopt);
    EXPECT_EQ(describe(unfocused.selectionIndexes()), "{0}");
    SelectionAssetCollection outside(&source, 40);
    EXPECT_EQ(describe(outside.selectionIndexes()), "{0}");
    // Position 0 exists in the source, but i is not among the selected photos, so the focus falls
    // back to the first one.
    SelectionAssetCollection notInSnapshot(&source, 0);
    EXPECT_EQ(describe(notInSnapshot.selectionIndexes()), "{0}");

    // Stepping through the snapshot follows its own order.
    focused.selectSingleNext();
    EXPECT_EQ(fixture.letterOf(*focused.singleSelectedAsset()), "b");
}

TEST_F(SelectionAssetCollectionTest, EmptySnapshotsHaveNoSelection)
{
    source.setSelectionIndexes(IndexSet());
    SelectionAssetCollection empty(&source, 0);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(describe(empty.selectionIndexes()), "none");

    // Without a source both capabilities read true, whereas the shared album below makes its
    // snapshot answer false.
    SelectionAssetCollection sourceless(nullptr, 3);
    EXPECT_EQ(sourceless.count(), 0);
    EXPECT_EQ(describe(sourceless.selectionIndexes()), "none");
    EXPECT_TRUE(sourceless.acceptsAssetAttributes());
    EXPECT_TRUE(sourceless.canProvideCleanTitles());
}

TEST_F(SelectionAssetCollectionTest, SnapshotOfAnAlbumFetchesInsideItAndCopiesItsCapabilities)
{
    CollectionAssetCollection shared(fixture.album("Shared theirs"), {});
    shared.setSelectionIndexes(IndexSet::range(0, 2));
    SelectionAssetCollection snapshot(&shared, 1);
    EXPECT_EQ(fixture.letters(snapshot.assets()), "a c");
    EXPECT_EQ(fixture.letterOf(*snapshot.singleSelectedAsset()), "c");
    EXPECT_FALSE(snapshot.acceptsAssetAttributes());
    EXPECT_FALSE(snapshot.canProvideCleanTitles());
}

TEST_F(SelectionAssetCollectionTest, PhotosTheFetchNoLongerFindsLeave)
{
    source.setSelectionIndexes(indexes({0, 4, 8})); // i e a
    SelectionAssetCollection snapshot(&source, std::nullopt);
    snapshot.setSelectionIndexes(indexes({2}));
    // A fetch without e, in the library's order: the snapshot keeps its own order.
    snapshot.setFetchResult(fetchLetters(fixture, "a i"));
    EXPECT_EQ(fixture.letters(snapshot.assets()), "i a");
    // The photo a moved from position 2 to 1, yet the selection does not follow it: with two
    // photos left, it ends empty.
    EXPECT_EQ(describe(snapshot.selectionIndexes()), "none");
    // Its order now descends through the list: positions are still found both ways.
    EXPECT_EQ(snapshot.index(*fixture.photo("a")), std::optional<int>(1));
    EXPECT_EQ(fixture.letterOf(*snapshot.asset(0)), "i");
    EXPECT_FALSE(snapshot.index(*fixture.photo("e")));
}

TEST_F(SelectionAssetCollectionTest, RunsOfSelectedPhotosMapBothWays)
{
    // Three runs with gaps at 3 to 4 and at 7. Snapshot positions 0 to 2 map to source 0 to 2,
    // positions 3 and 4 to 5 and 6, and position 5 to 8, so the focus on 6 becomes position 4.
    source.setSelectionIndexes(indexes({0, 1, 2, 5, 6, 8})); // i h g, d c, a
    SelectionAssetCollection snapshot(&source, 6);            // c focused
    EXPECT_EQ(snapshot.count(), 6);
    EXPECT_EQ(fixture.letters(snapshot.assets()), "i h g d c a");
    EXPECT_EQ(describe(snapshot.selectionIndexes()), "{4}");
    const QStringList letters{"i", "h", "g", "d", "c", "a"};
    for (int position = 0; position < letters.size(); ++position) {
        EXPECT_EQ(fixture.letterOf(*snapshot.asset(position)), letters[position]) << position;
        EXPECT_EQ(snapshot.index(*fixture.photo(letters[position])), std::optional<int>(position)) << position;
    }
    // These photos fill the gaps between the runs: the source lists them, the snapshot must not.
    for (const char* outside : {"f", "e", "b"})
        EXPECT_FALSE(snapshot.index(*fixture.photo(QLatin1String(outside)))) << outside;
    EXPECT_FALSE(snapshot.asset(6));
    EXPECT_FALSE(snapshot.asset(-1));
}

} // namespace
