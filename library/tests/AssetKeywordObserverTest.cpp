/*
 * Checks that a view registered on a photo object hears of changes to that photo's keywords and of
 * nothing else. The first observer added to a photo object gives it a watcher, which further views
 * of the same object share, and one registry serves all the watchers. A test adds observers, makes
 * changes through the settler, and reads the calls the views recorded. A watcher lasts until its
 * last view is removed or its photo object is gone, and a removal must name the same photo object
 * that was used to add.
 */
#include "library/AssetKeywordLibraryChangeObserver.h"
#include "library/AssetKeywordObserver.h"
#include "library/AssetKeywordObserverRegistry.h"
#include "library/tests/CollectionTestSupport.h"

#include "platform/core/Dispatch.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHKeywordChangeRequest.h"

#include <gtest/gtest.h>

namespace {

// Records each call in reduced form: how many keywords were inserted, removed and changed, not
// which. The photo pointer is kept so a test can tell which of several objects of one photo was
// reported.
class KeywordView : public QObject, public AssetKeywordObserver {
public:
    struct Call {
        PHAssetPtr asset;
        int inserted, removed, changed;
        bool onMainThread;
    };
    std::vector<Call> calls;
    void assetKeywordsDidChange(const PHAssetPtr& asset, const PHFetchResultChangeDetails<PHKeyword>& details) override
    {
        calls.push_back({asset, int(details.insertedIndexes().size()), int(details.removedIndexes().size()),
                         int(details.changedIndexes().size()), Dispatch::isMainThread()});
    }
};

class AssetKeywordObserverTest : public ::testing::Test {
protected:
    LibraryFixture fixture;

    // Fetched by title at each call, so a renamed keyword is found only under its new title.
    PHKeywordPtr keyword(const QString& title) const
    {
        return PHKeyword::fetchKeywords(QStringList{title}, fixture.options()).firstObject();
    }
    // By now the test's local photo objects are gone, and their watchers must be gone with them.
    void TearDown() override { EXPECT_EQ(AssetKeywordObserverRegistry::watcherCount(), 0); }
};

TEST_F(AssetKeywordObserverTest, ToldOfAddsRemovesRenamesAndDeletions)
{
    const PHAssetPtr photo = fixture.photo("a"); // Beach, 3 Star
    KeywordView view;
    addKeywordObserver(*photo, &view);
    ChangeSettler settler(fixture.library);

    // The steps build on each other: each one starts from the keywords the one before left. A
    // rename counts as one change, not as a removal and an insertion, while deleting the keyword
    // from the library counts as a removal from the photo.
    const struct {
        const char* name;
        std::function<void()> change;
        int inserted, removed, changed;
        QStringList after;
    } steps[] = {
        {"add", [&] { PHAssetChangeRequest::changeRequest(*photo)->addKeywords({keyword("Cafe")}); }, 1, 0, 0,
         {"Beach", "Cafe", "3 Star"}},
        {"remove", [&] { PHAssetChangeRequest::changeRequest(*photo)->removeKeywords({keyword("Beach")}); }, 0, 1, 0,
         {"Cafe", "3 Star"}},
        {"rename", [&] { PHKeywordChangeRequest::changeRequest(*keyword("Cafe"))->setTitle(QStringLiteral("Coffee")); },
         0, 0, 1, {"Coffee", "3 Star"}},
        {"delete", [&] { PHKeywordChangeRequest::deleteKeywords({keyword("3 Star")}); }, 0, 1, 0, {"Coffee"}},
    };
    size_t expectedCalls = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(settler.change(step.change));
        // Exactly one call per step; stopping here on a mismatch also keeps back() from reading an
        // empty list.
        ASSERT_EQ(view.calls.size(), ++expectedCalls);
        const auto& call = view.calls.back();
        EXPECT_EQ(call.asset, photo);
        EXPECT_TRUE(call.onMainThread);
        EXPECT_EQ(call.inserted, step.inserted);
        EXPECT_EQ(call.removed, step.removed);
        EXPECT_EQ(call.changed, step.changed);
        QStringList titles;
        for (const auto& k : keywordLibraryChangeObserver(*photo)->keywordFetchResult())
            titles.append(k->title().value_or(QString()));
        titles.sort();
        QStringList after = step.after;
        after.sort();
        EXPECT_EQ(titles, after);
    }
    removeKeywordObserver(*photo, &view);
}

TEST_F(AssetKeywordObserverTest, ChangesElsewhereTellNobody)
{
    const PHAssetPtr photo = fixture.photo("a");
    KeywordView view;
    addKeywordObserver(*photo, &view);
    ChangeSettler settler(fixture.library);
    // Three near misses: a change to the watched photo that leaves its keywords alone, a keyword
    // added to another photo, and a rename of a keyword the watched photo does not carry.
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::changeRequest(*photo)->setFavorite(false); }));
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::changeRequest(*fixture.photo("b"))->addKeywords({keyword("Bench")}); }));
    ASSERT_TRUE(settler.change([&] { PHKeywordChangeRequest::changeRequest(*keyword("Bench"))->setTitle(QStringLiteral("Seat")); }));
    EXPECT_TRUE(view.calls.empty());
    removeKeywordObserver(*photo, &view);
}

TEST_F(AssetKeywordObserverTest, ViewsShareOneWatcherPerPhotoObject)
{
    const PHAssetPtr photo = fixture.photo("h");
    KeywordView grid, inspector;
    addKeywordObserver(*photo, &grid);
    addKeywordObserver(*photo, &inspector);
    addKeywordObserver(*photo, &grid);
    // Held here as well, so that the watcher can still be examined after it is taken off the
    // photo.
    const auto watcher = keywordLibraryChangeObserver(*photo);
    ASSERT_TRUE(watcher);
    // The second addition of grid is ignored: three calls, two observers.
    EXPECT_EQ(watcher->assetKeywordObservers().count(), 2);
    EXPECT_EQ(AssetKeywordObserverRegistry::registryCount(), 1);

    // Another object of the same photo has its own watcher.
    const PHAssetPtr again = fixture.photo("h");
    KeywordView list;
    addKeywordObserver(*again, &list);
    EXPECT_NE(keywordLibraryChangeObserver(*again), watcher);
    ChangeSettler settler(fixture.library);
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::changeRequest(*photo)->addKeywords({keyword("Cafe")}); }));
    ASSERT_EQ(grid.calls.size(), 1u);
    EXPECT_EQ(inspector.calls.size(), 1u);
    ASSERT_EQ(list.calls.size(), 1u);
    EXPECT_EQ(grid.calls[0].asset, photo);
    EXPECT_EQ(list.calls[0].asset, again);

    // One removal of the view added twice; the other view still hears.
    removeKeywordObserver(*photo, &grid);
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::changeRequest(*photo)->removeKeywords({keyword("Cafe")}); }));
    EXPECT_EQ(grid.calls.size(), 1u);
    EXPECT_EQ(inspector.calls.size(), 2u);
    EXPECT_EQ(keywordLibraryChangeObserver(*photo), watcher);

    // The last removal stops the watcher and takes it off the photo.
    removeKeywordObserver(*photo, &inspector);
    EXPECT_FALSE(keywordLibraryChangeObserver(*photo));
    EXPECT_TRUE(watcher->keywordFetchResult().isNull());
    removeKeywordObserver(*photo, &inspector); // nothing left: harmless
    removeKeywordObserver(*again, &list);
    EXPECT_EQ(AssetKeywordObserverRegistry::registryCount(), 0);
}

TEST_F(AssetKeywordObserverTest, NeverToldAfterThePhotoObjectIsGone)
{
    PHAssetPtr photo = fixture.photo("b");
    KeywordView view;
    addKeywordObserver(*photo, &view);
    const std::weak_ptr<AssetKeywordLibraryChangeObserver> watcher = keywordLibraryChangeObserver(*photo);
    EXPECT_EQ(AssetKeywordObserverRegistry::watcherCount(), 1);
    const QString identifier = photo->localIdentifier();
    // Drops the last reference. Neither the watcher nor the registry keeps the photo alive, and
    // the watcher goes with it.
    photo.reset();
    EXPECT_TRUE(watcher.expired());
    EXPECT_EQ(AssetKeywordObserverRegistry::watcherCount(), 0);
    EXPECT_EQ(AssetKeywordObserverRegistry::registryCount(), 0);

    KeywordView other;
    const PHAssetPtr kept = fixture.photo("c");
    // A second watched photo keeps a registry in place during the change, so that the silence of
    // the first view does not merely come from nothing listening.
    addKeywordObserver(*kept, &other);
    ChangeSettler settler(fixture.library);
    const auto fresh = PHAsset::fetchAssets(QStringList{identifier}, fixture.options()).firstObject();
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::changeRequest(*fresh)->addKeywords({keyword("Bench")}); }));
    EXPECT_TRUE(view.calls.empty());
    removeKeywordObserver(*kept, &other);
}

TEST_F(AssetKeywordObserverTest, AViewGoneWithoutRemovalDropsOut)
{
    const PHAssetPtr photo = fixture.photo("d");
    auto* cell = new KeywordView;
    KeywordView inspector;
    addKeywordObserver(*photo, cell);
    addKeywordObserver(*photo, &inspector);
    delete cell;
    ChangeSettler settler(fixture.library);
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::changeRequest(*photo)->addKeywords({keyword("Bench")}); }));
    EXPECT_EQ(inspector.calls.size(), 1u);
    EXPECT_EQ(keywordLibraryChangeObserver(*photo)->assetKeywordObservers().count(), 1);
    removeKeywordObserver(*photo, &inspector);
}

TEST_F(AssetKeywordObserverTest, ThousandsOfWatchedPhotosCostOneLibraryObserver)
{
    std::vector<PHAssetPtr> objects;
    KeywordView view;
    for (int round = 0; round < 300; ++round) {
        for (const PHAssetPtr& photo : PHAsset::fetchAssets(fixture.options())) {
            addKeywordObserver(*photo, &view);
            // The photo objects must be kept, since a watcher lasts no longer than its object.
            // Every round fetches new objects, so 300 rounds of nine photos give 2700 watchers.
            objects.push_back(photo);
        }
    }
    EXPECT_EQ(AssetKeywordObserverRegistry::watcherCount(), 2700);
    EXPECT_EQ(AssetKeywordObserverRegistry::registryCount(), 1);

    ChangeSettler settler(fixture.library);
    const PHAssetPtr e = fixture.photo("e");
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::changeRequest(*e)->addKeywords({keyword("Bench")}); }));
    // e was fetched once per round, so 300 of the watched objects stand for it and the view hears
    // once for each.
    EXPECT_EQ(view.calls.size(), 300u);
    for (const auto& call : view.calls)
        EXPECT_EQ(call.asset->localIdentifier(), e->localIdentifier());

    for (const PHAssetPtr& photo : objects)
        removeKeywordObserver(*photo, &view);
    EXPECT_EQ(AssetKeywordObserverRegistry::registryCount(), 0);
}

} // namespace
