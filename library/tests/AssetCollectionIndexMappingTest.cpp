/*
 * Checks the arithmetic that carries indexes across an album change, first on removals, inserts
 * and moves written by hand, then against the library's own change details over 40 pseudo-random
 * edits. In the second test an observer catches the details for the result fetched before the
 * edit. Each old index must then map to the place where the same photo now sits, or to nothing if
 * it has left.
 */
#include "library/AssetCollectionIndexMapping.h"
#include "library/tests/CollectionTestSupport.h"

#include "platform/photos/PHAssetCollectionChangeRequest.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

TEST(AssetCollectionIndexMappingTest, FollowsRemovalsInsertsAndMoves)
{
    // [A B C D E] → remove B, insert X at 0, move E (4) to 1: [X E A C D].
    const IndexSet after = indexesAfterChange(IndexSet::range(0, 5), {1}, {0}, {{4, 1}});
    EXPECT_EQ(after.toVector(), (std::vector<int>{1, 2, 3, 4})); // A→2, C→3, D→4, E→1
    // A starts at 0 and has nothing removed ahead of it, but X and E land before it, so it ends at
    // 2. D starts at 3, loses B ahead of it and gains the same two: 3 - 1 + 2 = 4.
    EXPECT_EQ(indexesAfterChange(IndexSet{0}, {1}, {0}, {{4, 1}}).toVector(), std::vector<int>{2});
    EXPECT_EQ(indexesAfterChange(IndexSet{3}, {1}, {0}, {{4, 1}}).toVector(), std::vector<int>{4});
    EXPECT_TRUE(indexesAfterChange(IndexSet{1}, {1}, {0}, {{4, 1}}).isEmpty());
    EXPECT_EQ(indexesAfterChange(IndexSet::range(0, 100000), {}, {}, {}), IndexSet::range(0, 100000));
}

TEST(AssetCollectionIndexMappingTest, AgreesWithTheLibrarysOwnDiffs)
{
    LibraryFixture fixture;
    {
        PHLibraryBuilder builder(fixture.library);
        QStringList some;
        for (const char* letter : {"a", "b", "c", "d", "e", "f"})
            some.append(fixture.photoIds.value(letter));
        fixture.albumIds["Some"] = builder.addAlbum(QStringLiteral("Some"), some);
        ASSERT_TRUE(builder.commit());
    }
    // The fixed seed repeats the same edits on every run, so a failing round can be reproduced.
    QRandomGenerator random(11);
    // Fetched once, since the rounds only change what the album holds and never delete a photo.
    const auto all = PHAsset::fetchAssets(fixture.options()).allObjects();
    for (int round = 0; round < 40; ++round) {
        const auto album = fixture.album("Some");
        const auto before = PHAsset::fetchAssets(*album, fixture.options());
        std::optional<PHFetchResultChangeDetails<PHAsset>> details;
        class Catch : public PHPhotoLibraryChangeObserver {
        public:
            PHFetchResult<PHAsset> watched;
            std::optional<PHFetchResultChangeDetails<PHAsset>>* out;
            std::atomic<bool> done{false};
            void photoLibraryDidChange(const PHChange& change) override
            {
                *out = change.changeDetails(watched);
                // Set last, because the test reads the details only after it has seen this flag.
                done = true;
            }
        };
        // Both fields are filled in before registration, as a change may arrive from then on. The
        // details belong to this round, so the catcher is unregistered before the round ends.
        auto catcher = std::make_shared<Catch>();
        catcher->watched = before;
        catcher->out = &details;
        fixture.library->registerChangeObserver(catcher);
        // Every round changes the album: a removal, an insertion, or a move to another place.
        const int n = before.count();
        PHAssetPtr outside;
        for (const auto& photo : all)
            if (!before.contains(*photo))
                outside = photo;
        int kind = int(random.bounded(3));
        // An insertion with no photo left outside becomes a removal, and a removal or move with
        // fewer than two photos becomes an insertion, so the album never runs empty.
        if ((kind == 1 && !outside) || (kind != 1 && n < 2))
            kind = n < 2 ? 1 : 0;
        ASSERT_TRUE(fixture.library->performChangesAndWait([&] {
            auto request = PHAssetCollectionChangeRequest::changeRequest(*album);
            if (kind == 0) {
                request->removeAssets({before.objectAt(int(random.bounded(n)))});
            } else if (kind == 1) {
                request->insertAssets({outside}, {int(random.bounded(n + 1))});
            } else {
                const int from = int(random.bounded(n));
                // The offset runs from 1 to n - 1, so the target always differs from the source.
                // With n = 4, from = 3 and a draw of 2, it is (3 + 1 + 2) % 4 = 2.
                const int to = (from + 1 + int(random.bounded(n - 1))) % n;
                request->moveAssets({from}, to);
            }
        }));
        ASSERT_TRUE(waitUntil([&] { return catcher->done.load(); }));
        fixture.library->unregisterChangeObserver(catcher.get());
        if (!details)
            continue;
        const auto after = details->fetchResultAfterChanges();
        for (int i = 0; i < before.count(); ++i) {
            const int identity = after.indexOf(*before.objectAt(i));
            const IndexSet mapped = indexesAfterChange(IndexSet{i}, *details);
            EXPECT_EQ(mapped.isEmpty() ? PHNotFound : mapped.first(), identity) << "round " << round << " index " << i;
        }
    }
}

} // namespace
