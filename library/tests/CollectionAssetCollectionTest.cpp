/*
 * Checks which photos a collection fetches, in what order, and what it says may be done with it.
 * Filter options are edited in place and take effect at the next reload, so the fetch tests change
 * them, reload and compare the letters. An album keeps its own order and ignores sort keys, while
 * a fetch over the whole library obeys them. The last test covers the identifier that can be
 * pinned to one collection object.
 */
#include "library/CollectionAssetCollection.h"
#include "library/PHCollectionPersistentIdentifier.h"
#include "library/tests/CollectionTestSupport.h"

#include <gtest/gtest.h>

namespace {

class LibraryWideCollection : public FetchedAssetCollection {
public:
    // Passing no collection to the base makes the fetch cover the whole library.
    explicit LibraryWideCollection(CollectionFilterOptions options) : FetchedAssetCollection(std::nullopt, std::move(options)) { }
};

class CollectionAssetCollectionTest : public ::testing::Test {
protected:
    LibraryFixture fixture;
};

TEST_F(CollectionAssetCollectionTest, KeepsTheAlbumsOwnOrderUnderTheFilter)
{
    CollectionFilterOptions options;
    // Has no effect: the photos come back in the album's own order, d a h b.
    options.sortDescriptors = {{"title", true}};
    CollectionAssetCollection album(fixture.album("Trip"), options);
    EXPECT_EQ(fixture.letters(album.assets()), "d a h b");
    EXPECT_EQ(album.identifier(), std::optional<QString>(fixture.albumIds.value("Trip")));

    // Matches the keyword Beach whatever its case. Only d drops out, and the other three keep
    // their order despite the new sort key.
    album.filterOptions().filterKeywordTitles = QStringList{"BEACH"};
    album.filterOptions().sortDescriptors = {{"creationDate", true}};
    album.reload();
    EXPECT_EQ(fixture.letters(album.assets()), "a h b");
}

TEST_F(CollectionAssetCollectionTest, LibraryWideFetchSortsAndFilters)
{
    CollectionFilterOptions options;
    LibraryWideCollection library(options);
    library.reload();
    EXPECT_EQ(fixture.letters(library.assets()), "i h g f e d c b a");

    library.filterOptions().sortDescriptors = {{"creationDate", true}};
    library.filterOptions().mediaTypes = {PHAssetMediaType::Video};
    library.reload();
    EXPECT_EQ(fixture.letters(library.assets()), "c g");

    // A stored sort key outside the library's allow-list is ignored, never run.
    library.filterOptions().mediaTypes.clear();
    library.filterOptions().sortDescriptors = {{"title; DROP TABLE asset", true}};
    library.reload();
    // Nine, not two: the video filter was cleared above, and the rejected sort key does not make
    // the fetch fail.
    EXPECT_EQ(library.count(), 9);
}

TEST_F(CollectionAssetCollectionTest, WithoutACollection)
{
    CollectionAssetCollection none(nullptr, CollectionFilterOptions::defaultOptions());
    EXPECT_FALSE(none.identifier());
    EXPECT_TRUE(none.fetchResult().isNull());
    EXPECT_EQ(none.count(), 0);
    // A missing collection imposes no limits, so all three questions are answered with yes.
    EXPECT_TRUE(none.canProvideCleanTitles());
    EXPECT_TRUE(none.acceptsAssetAttributes());
    EXPECT_TRUE(none.canAddAssets());
}

TEST_F(CollectionAssetCollectionTest, CapabilitiesFollowTheKindOfCollection)
{
    // The three answers are independent: an album the user shares takes photos and gives clean
    // titles, yet accepts no attributes.
    const struct {
        const char* album;
        bool cleanTitles, attributes, canAdd;
    } cases[] = {
        {"Trip", true, true, true},
        {"Shared theirs", false, false, false},
        {"Shared mine", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.album);
        CollectionAssetCollection album(fixture.album(c.album), {});
        EXPECT_EQ(album.canProvideCleanTitles(), c.cleanTitles);
        EXPECT_EQ(album.acceptsAssetAttributes(), c.attributes);
        EXPECT_EQ(album.canAddAssets(), c.canAdd);
    }
    // The sidebar's transient collection of the whole library is a smart album that accepts edits.
    const auto library = PHAssetCollection::transientAssetCollection(PHAsset::fetchAssets(fixture.options()), "Library");
    setPersistentIdentifier(*library, QStringLiteral("Library"));
    CollectionAssetCollection all(library, {});
    EXPECT_EQ(all.identifier(), std::optional<QString>("Library"));
    EXPECT_TRUE(all.acceptsAssetAttributes());
    EXPECT_TRUE(all.canProvideCleanTitles());
    EXPECT_EQ(all.count(), 9);
}

TEST_F(CollectionAssetCollectionTest, ReloadClearsTheSelectionAndTellsObserversWithoutDetails)
{
    CollectionAssetCollection album(fixture.album("Trip"), {});
    RecordingObserver observer;
    album.assetCollectionObservers().addObject(&observer);
    // Gives the reload something to clear; the result is an absent selection, not an empty one.
    album.setSelectionIndexes(indexes({1, 2}));
    album.reload();
    EXPECT_EQ(describe(album.selectionIndexes()), "none");
    ASSERT_EQ(observer.calls.size(), 1u);
    EXPECT_FALSE(observer.calls[0].hadDetails);
    EXPECT_EQ(observer.calls[0].collection, &album);
}

TEST(PHCollectionPersistentIdentifierTest, BelongsToOneObject)
{
    LibraryFixture fixture;
    const auto album = fixture.album("Trip");
    EXPECT_FALSE(persistentIdentifier(*album));
    EXPECT_EQ(collectionKey(*album), fixture.albumIds.value("Trip"));
    setPersistentIdentifier(*album, QStringLiteral("Recents"));
    EXPECT_EQ(collectionKey(*album), "Recents");
    // Another object of the same album does not share the identifier and falls back to the album's
    // local one.
    EXPECT_EQ(collectionKey(*fixture.album("Trip")), fixture.albumIds.value("Trip"));
    setPersistentIdentifier(*album, std::nullopt);
    EXPECT_FALSE(persistentIdentifier(*album));
}

} // namespace
