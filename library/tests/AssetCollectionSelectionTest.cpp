/*
 * Checks how a collection keeps its selection as positions in its photo list. A selection has two
 * distinct states without positions, absent ("none") and empty ("{}"), and the tests assert which
 * one follows an operation. A test starts from nine photos, a to i, sets a selection by position
 * or by photo, changes the list or steps the selection, and reads it back as positions or letters.
 * Setting a list from outside drops the selection, so the list has to be set first and the
 * selection after it. The last test covers the observer table instead of the selection.
 */
#include "library/SelectionAssetCollection.h"
#include "library/tests/CollectionTestSupport.h"

#include <gtest/gtest.h>

namespace {

class AssetCollectionSelectionTest : public ::testing::Test {
protected:
    LibraryFixture fixture;
    TestCollection collection;

    void SetUp() override { collection.setFetchResult(fetchLetters(fixture, "*")); } // a … i at 0 … 8

    QString selected() const { return fixture.letters(collection.selectedAssets()); }
    void select(const QString& letters)
    {
        std::vector<PHAssetPtr> photos;
        for (const QString& letter : letters.split(QLatin1Char(' ')))
            photos.push_back(fixture.photo(letter));
        collection.setSelectedAssets(photos);
    }
};

TEST_F(AssetCollectionSelectionTest, AbsentDiffersFromEmpty)
{
    EXPECT_EQ(describe(collection.selectionIndexes()), "none");
    EXPECT_TRUE(collection.selectedAssets().empty());
    EXPECT_FALSE(collection.singleSelectedAsset());

    // Photos that are not in the list give an empty selection, not an absent one.
    TestCollection few;
    few.setFetchResult(fetchLetters(fixture, "a b"));
    // Neither entry can be placed: e is outside this two-photo list and the other is null. Both
    // are skipped, but the call still counts as making a selection.
    few.setSelectedAssets({fixture.photo("e"), nullptr});
    EXPECT_EQ(describe(few.selectionIndexes()), "{}");

    collection.setSelectionIndexes(indexes({7, 4}));
    // With several positions selected, the single photo is the one at the lowest position, here 4.
    EXPECT_EQ(fixture.letterOf(*collection.singleSelectedAsset()), "e");
    EXPECT_EQ(selected(), "e h");

    // Out-of-range positions give no photo.
    collection.setSelectionIndexes(indexes({8, 30}));
    EXPECT_EQ(selected(), "i");
    EXPECT_FALSE(collection.asset(-1));
    EXPECT_FALSE(collection.asset(9));
    EXPECT_EQ(collection.index(*fixture.photo("c")), std::optional<int>(2));
}

TEST_F(AssetCollectionSelectionTest, SettingTheListFromOutsideClearsTheSelection)
{
    int notifications = 0;
    QObject::connect(&collection, &AssetCollection::selectionIndexesChanged, [&] { ++notifications; });
    select("b c");
    EXPECT_EQ(describe(collection.selectionIndexes()), "{1,2}");
    collection.setFetchResult(fetchLetters(fixture, "*"));
    EXPECT_EQ(describe(collection.selectionIndexes()), "none");
    // One notification for selecting, one for the clearing. The list set in SetUp is not counted,
    // as it came before the connection.
    EXPECT_EQ(notifications, 2);
}

TEST_F(AssetCollectionSelectionTest, SetSelectedAssetsFindsMovedAndKeptPhotos)
{
    select("i a e a");
    // i, a and e sit at 8, 0 and 4. The repeated a adds nothing, and the positions come out
    // ascending.
    EXPECT_EQ(describe(collection.selectionIndexes()), "{0,4,8}");
    // Photos at a selected position are found there; others by search.
    collection.setFetchResult(fetchLetters(fixture, "*", false)); // i … a
    select("e b");
    EXPECT_EQ(describe(collection.selectionIndexes()), "{4,7}");
    EXPECT_EQ(selected(), "e b");
}

TEST_F(AssetCollectionSelectionTest, CollapsingTheSelection)
{
    // Each operation leaves at most one position. Previous and next step from the lowest selected
    // position, so {3,6} gives 2 and 4, and both stop at the ends of the list. An empty selection
    // gains a position, but an absent one is left alone.
    const struct {
        const char* name;
        std::optional<IndexSet> selection;
        void (*operation)(AssetCollection&);
        const char* expected;
    } cases[] = {
        {"first of several", indexes({3, 6}), [](AssetCollection& c) { c.selectSingleWithFirst(true); }, "{3}"},
        {"last of several", indexes({3, 6}), [](AssetCollection& c) { c.selectSingleWithFirst(false); }, "{6}"},
        {"first of empty", IndexSet(), [](AssetCollection& c) { c.selectSingleWithFirst(false); }, "{0}"},
        {"previous", indexes({3, 6}), [](AssetCollection& c) { c.selectSinglePrevious(); }, "{2}"},
        {"previous at the start", indexes({0, 6}), [](AssetCollection& c) { c.selectSinglePrevious(); }, "{0}"},
        {"previous of empty", IndexSet(), [](AssetCollection& c) { c.selectSinglePrevious(); }, "{0}"},
        {"next", indexes({3, 6}), [](AssetCollection& c) { c.selectSingleNext(); }, "{4}"},
        {"next at the end", indexes({8}), [](AssetCollection& c) { c.selectSingleNext(); }, "{8}"},
        {"next of empty: the last", IndexSet(), [](AssetCollection& c) { c.selectSingleNext(); }, "{8}"},
        {"absent stays absent", std::nullopt, [](AssetCollection& c) { c.selectSingleNext(); }, "none"},
        {"absent stays absent too", std::nullopt, [](AssetCollection& c) { c.selectSinglePrevious(); }, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        collection.setSelectionIndexes(c.selection);
        c.operation(collection);
        EXPECT_EQ(describe(collection.selectionIndexes()), c.expected);
    }
    // With no photos there is no last position to fall back on, so an empty selection stays empty
    // instead of gaining a position.
    TestCollection empty;
    empty.setFetchResult(fetchLetters(fixture, ""));
    empty.setSelectionIndexes(IndexSet());
    empty.selectSingleNext();
    EXPECT_EQ(describe(empty.selectionIndexes()), "{}");
}

TEST_F(AssetCollectionSelectionTest, SelectingAFetchResultsPhotosMatchesSelectingTheirObjects)
{
    // Builds a fetch result from letters. The word gone becomes an identifier that matches no
    // photo, and an empty string becomes an empty identifier list.
    const auto named = [&](const QString& letters) {
        QStringList identifiers;
        for (const QString& letter : letters.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            identifiers.append(letter == QLatin1String("gone") ? QStringLiteral("nothing/L0/001")
                                                                : fixture.photoIds.value(letter));
        return PHAsset::fetchAssets(identifiers, fixture.options());
    };
    // The expected selection is not written here, because selecting the same photos as objects
    // supplies it. For b, d, f, h with a, b, c, d selected, only b and d are placed, at 0 and 1.
    const struct {
        const char* name;
        PHFetchResult<PHAsset> list;
        std::optional<IndexSet> before;
        PHFetchResult<PHAsset> photos;
    } cases[] = {
        {"spread, with a repeat", fetchLetters(fixture, "*"), std::nullopt, named("i a e a")},
        {"in a reversed list", fetchLetters(fixture, "*", false), std::nullopt, named("b c h")},
        {"some not in the list", fetchLetters(fixture, "b d f h"), std::nullopt, named("a b c d")},
        {"none in the list", fetchLetters(fixture, "b d"), std::nullopt, named("a c")},
        {"gone photos dropped", fetchLetters(fixture, "*"), std::nullopt, named("gone c gone")},
        {"nothing named", fetchLetters(fixture, "*"), std::nullopt, named("")},
        {"no photos at all", fetchLetters(fixture, "*"), std::nullopt, PHFetchResult<PHAsset>()},
        {"no list", PHFetchResult<PHAsset>(), std::nullopt, named("a b")},
        {"empty selection before", fetchLetters(fixture, "*"), IndexSet(), named("d")},
        {"selection before", fetchLetters(fixture, "*"), indexes({1, 4}), named("e g")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestCollection byObjects;
        TestCollection byResult;
        int notifications = 0;
        QObject::connect(&byResult, &AssetCollection::selectionIndexesChanged, [&] { ++notifications; });
        // Both start from the same list and selection, so a difference afterwards can only come
        // from how the photos were handed over.
        for (TestCollection* collection : {&byObjects, &byResult}) {
            collection->setFetchResult(c.list);
            collection->setSelectionIndexes(c.before);
        }
        // Setting the list and the earlier selection may already have notified; only the call
        // under test should count.
        notifications = 0;
        byObjects.setSelectedAssets(c.photos.allObjects());
        byResult.setSelectedAssetsOf(c.photos);
        EXPECT_EQ(describe(byResult.selectionIndexes()), describe(byObjects.selectionIndexes()));
        EXPECT_EQ(fixture.letters(byResult.selectedAssets()), fixture.letters(byObjects.selectedAssets()));
        EXPECT_EQ(notifications, 1);
    }

    // A snapshot's positions are its own: its photos are placed through their objects.
    collection.setSelectionIndexes(indexes({0, 2, 5, 7}));
    // The snapshot holds a, c, f and h at 0 to 3. So c and h land at 1 and 3, not at their
    // positions 2 and 7 in the source list.
    SelectionAssetCollection snapshot(&collection, std::nullopt);
    snapshot.setSelectedAssetsOf(named("h c gone"));
    EXPECT_EQ(describe(snapshot.selectionIndexes()), "{1,3}");
    EXPECT_EQ(fixture.letters(snapshot.selectedAssets()), "c h");
}

struct CarryCase {
    const char* name;
    const char* before; // letters of the list before, ascending
    const char* select; // selected letters
    const char* after;  // letters after
    bool afterAscending;
    const char* incremental; // selection after an incremental change
    const char* replaced;    // selection after a replacement
};

TEST_F(AssetCollectionSelectionTest, CarryingTheSelectionOverAChange)
{
    // Traced for the removal of d and e at 3 and 4: with five photos left, position 3 is still
    // valid and becomes the selection. With two left, the incremental path clamps 3 to 1, while a
    // replacement gives an empty selection. A replacement also turns an absent selection into an
    // empty one.
    const CarryCase cases[] = {
        {"moved photos stay selected", "a b c d e", "a b c", "a b c d e", false, "{2,3,4}", "{2,3,4}"},
        {"inserts before the selection", "b d", "d", "a b c d", true, "{3}", "{3}"},
        {"one of two removed", "a b c d e", "b d", "a c d e", true, "{2}", "{2}"},
        {"all removed: old lowest", "a b c d e f g", "d e", "a b c f g", true, "{3}", "{3}"},
        {"all removed: clamped or lost", "a b c d e f g", "d e", "a b", true, "{1}", "{}"},
        {"everything gone", "a b c", "b", "", true, "none", "{}"},
        {"absent stays absent", "a b c", "", "a b c d", true, "none", "{}"},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool incremental : {true, false}) {
            TestCollection carried;
            carried.setFetchResult(fetchLetters(fixture, c.before));
            // An empty letter string leaves the selection absent, which selecting zero photos
            // would not do.
            if (*c.select) {
                std::vector<PHAssetPtr> photos;
                for (const QString& letter : QString(c.select).split(QLatin1Char(' ')))
                    photos.push_back(fixture.photo(letter));
                carried.setSelectedAssets(photos);
            }
            const auto after = fetchLetters(fixture, c.after, c.afterAscending);
            if (incremental)
                carried.carrySelectionIncrementally(after);
            else
                carried.replaceFetchResult(after);
            EXPECT_EQ(describe(carried.selectionIndexes()), incremental ? c.incremental : c.replaced)
                << (incremental ? "incremental" : "replaced");
            EXPECT_EQ(carried.fetchResult(), after);
            EXPECT_FALSE(carried.isInternalUpdate());
        }
    }
}

TEST_F(AssetCollectionSelectionTest, ObserverTableHoldsWeaklyAndSkipsNonAdopters)
{
    // On the heap so that it can be destroyed halfway, while the table still lists it.
    auto* first = new RecordingObserver;
    RecordingObserver second;
    QObject bystander;
    collection.assetCollectionObservers().addObject(first);
    collection.assetCollectionObservers().addObject(&bystander);
    collection.assetCollectionObservers().addObject(&second);
    collection.assetCollectionObservers().addObject(first);
    // Four additions make three entries: the repeated one is ignored, and the object that is no
    // observer is still counted.
    EXPECT_EQ(collection.assetCollectionObservers().count(), 3);
    collection.notifyObservers(nullptr);
    ASSERT_EQ(first->calls.size(), 1u);
    EXPECT_EQ(first->calls[0].collection, &collection);
    EXPECT_FALSE(first->calls[0].hadDetails);
    delete first;
    EXPECT_EQ(collection.assetCollectionObservers().count(), 2);
    collection.assetCollectionObservers().removeObject(&second);
    collection.notifyObservers(nullptr);
    // Only the bystander is left in the table, so the second notification reaches nobody and the
    // count stays at one.
    EXPECT_EQ(second.calls.size(), 1u);
}

} // namespace
