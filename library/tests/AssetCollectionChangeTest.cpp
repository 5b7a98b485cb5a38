/*
 * Drives photo library changes through live collections and checks what their observers hear,
 * which photos are shown and what stays selected. Most tests make the collection, add a recording
 * observer and then create a ChangeSettler, whose change() runs the edit and waits for its
 * delivery. That order matters: the settler is registered behind the collection, so the collection
 * has handled the change by the time the wait ends. Letters name fixture photos, and the album
 * Trip holds d a h b, so expected indexes are positions in that order unless a filter or a
 * snapshot changes it.
 */
#include "library/CollectionAssetCollection.h"
#include "library/SelectionAssetCollection.h"
#include "library/tests/CollectionTestSupport.h"

#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/photos/PHKeywordChangeRequest.h"

#include <QGuiApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <utility>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the letters, which sets the order in which the photos are inserted.
std::vector<PHAssetPtr> photos(const LibraryFixture& fixture, const QString& letters)
{
    std::vector<PHAssetPtr> list;
    for (const QString& letter : letters.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.push_back(fixture.photo(letter));
    return list;
}

// Every caller runs this inside a change block, because the request has to belong to a change in
// progress.
void setFavorite(const PHAssetPtr& photo)
{
    PHAssetChangeRequest::changeRequest(*photo)->setFavorite(true);
}

TEST(AssetCollectionChangeTest, ObserversAreToldOnTheMainQueueWithTheDetails)
{
    LibraryFixture fixture;
    CollectionAssetCollection album(fixture.album("Trip"), {}); // d a h b
    RecordingObserver observer;
    // A plain object with no handler for collection changes, added ahead of the recorder: it must
    // be passed over without stopping the delivery to the next observer.
    QObject bystander;
    album.assetCollectionObservers().addObject(&bystander);
    album.assetCollectionObservers().addObject(&observer);
    album.setSelectedAssets(photos(fixture, "a h"));
    ChangeSettler settler(fixture.library);

    const auto h = fixture.photo("h");
    ASSERT_TRUE(settler.change([&] { setFavorite(h); }));
    ASSERT_EQ(observer.calls.size(), 1u);
    EXPECT_TRUE(observer.calls[0].hadDetails);
    EXPECT_TRUE(observer.calls[0].onMainThread);
    EXPECT_EQ(observer.calls[0].collection, &album);
    EXPECT_EQ(describe(album.selectionIndexes()), "{1,2}");
    // Position 2 is h. Reading the flag through the album shows that it now holds the photo as it
    // is after the change.
    EXPECT_TRUE(album.asset(2)->isFavorite());

    // A change that does not touch the album tells nobody.
    ASSERT_TRUE(settler.change([&] { setFavorite(fixture.photo("i")); }));
    EXPECT_EQ(observer.calls.size(), 1u);
}

// One edit, the selection before it and the selections expected after it. The two can differ: when
// h and b are removed from d a h b, the incremental run ends with {1} selected and the replacement
// run with nothing.
struct ChangeCase {
    const char* name;
    const char* select;
    std::function<void(const LibraryFixture&)> change;
    const char* after;         // the album afterwards
    const char* incremental;   // selection after an incremental change
    const char* replacement;   // selection when the library gives no incremental changes
};

TEST(AssetCollectionChangeTest, SelectionIsKeptAcrossInsertsRemovalsMovesAndReplacement)
{
    // Each case calls this from inside the running change block, so the request is made for the
    // fixture of that run.
    auto albumRequest = [](const LibraryFixture& fixture) {
        return PHAssetCollectionChangeRequest::changeRequest(*fixture.album("Trip"));
    };
    // Worked through for the move: h goes from position 2 to the front, giving h d a b, so the
    // selected h and b go from {2,3} to {0,3}. For the insert, c arrives at 0 and pushes h from 2
    // to 3.
    const ChangeCase cases[] = {
        {"insert before", "h", [&](const LibraryFixture& f) { albumRequest(f)->insertAssets(photos(f, "c"), {0}); },
         "c d a h b", "{3}", "{3}"},
        {"removal before", "h", [&](const LibraryFixture& f) { albumRequest(f)->removeAssets(photos(f, "d")); },
         "a h b", "{1}", "{1}"},
        {"move", "h b", [&](const LibraryFixture& f) { albumRequest(f)->moveAssets({2}, 0); }, "h d a b", "{0,3}", "{0,3}"},
        {"every selected photo removed", "h b", [&](const LibraryFixture& f) { albumRequest(f)->removeAssets(photos(f, "h b")); },
         "d a", "{1}", "{}"},
        {"selected photo deleted", "a", [&](const LibraryFixture& f) { PHAssetChangeRequest::deleteAssets(photos(f, "a")); },
         "d h b", "{1}", "{1}"},
        {"all deleted", "a", [&](const LibraryFixture& f) { PHAssetChangeRequest::deleteAssets(photos(f, "d a h b")); },
         "", "none", "{}"},
    };
    for (const ChangeCase& c : cases) {
        for (bool incremental : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (incremental ? ", incremental" : ", replacement"));
            // Each run needs its own fixture, since the edits would otherwise carry over: after
            // "all deleted" the album would have nothing left to select.
            LibraryFixture fixture;
            fixture.library->setIncrementalChangesForTesting(incremental);
            CollectionAssetCollection album(fixture.album("Trip"), {});
            RecordingObserver observer;
            album.assetCollectionObservers().addObject(&observer);
            album.setSelectedAssets(photos(fixture, c.select));
            ChangeSettler settler(fixture.library);
            ASSERT_TRUE(settler.change([&] { c.change(fixture); }));
            EXPECT_EQ(fixture.letters(album.assets()), c.after);
            EXPECT_EQ(describe(album.selectionIndexes()), incremental ? c.incremental : c.replacement);
            // Exactly one call in both modes, even when the album ends up empty.
            EXPECT_EQ(observer.calls.size(), 1u);
            EXPECT_FALSE(album.isInternalUpdate());
        }
    }
}

TEST(AssetCollectionChangeTest, BaseCollectionIgnoresChangesWithoutDetails)
{
    LibraryFixture fixture;
    TestCollection collection;
    const auto list = fetchLetters(fixture, "a b");
    collection.setFetchResult(list);
    collection.setSelectionIndexes(indexes({1}));
    RecordingObserver observer;
    collection.assetCollectionObservers().addObject(&observer);
    ChangeSettler settler(fixture.library);
    ASSERT_TRUE(settler.change([&] { setFavorite(fixture.photo("c")); }));
    // Photo a is in the list, yet the base collection keeps its fetch result. The album in the
    // next test refetches after the same kind of change.
    fixture.library->postAttributeChangeForTesting({fixture.photo("a")->uuid()});
    // Posting does not wait by itself, so without this the checks would run before the change had
    // been delivered.
    settler.waitForNextChange();
    EXPECT_TRUE(observer.calls.empty());
    EXPECT_EQ(collection.fetchResult(), list);
    EXPECT_EQ(describe(collection.selectionIndexes()), "{1}");
}

TEST(AssetCollectionChangeTest, TitleRecordOfAShownPhotoRefetches)
{
    LibraryFixture fixture;
    CollectionAssetCollection album(fixture.album("Trip"), {});
    RecordingObserver observer;
    album.assetCollectionObservers().addObject(&observer);
    album.setSelectedAssets(photos(fixture, "h"));
    // Kept so that the end of the test can tell a new fetch from the old one, even though the
    // album shows the same photos.
    const auto before = album.fetchResult();
    ChangeSettler settler(fixture.library);

    fixture.library->postAttributeChangeForTesting({fixture.photo("c")->uuid()}); // not in the album
    settler.waitForNextChange();
    EXPECT_TRUE(observer.calls.empty());

    // One shown photo among the identifiers is enough: c is still outside the album, but a is in
    // it.
    fixture.library->postAttributeChangeForTesting({fixture.photo("c")->uuid(), fixture.photo("a")->uuid()});
    settler.waitForNextChange();
    ASSERT_EQ(observer.calls.size(), 1u);
    // A refetch has no details to pass on, so observers must cope with a call that carries none.
    EXPECT_FALSE(observer.calls[0].hadDetails);
    EXPECT_NE(album.fetchResult(), before);
    EXPECT_EQ(describe(album.selectionIndexes()), "{2}");
}

TEST(AssetCollectionChangeTest, KeywordTheFilterNamesRefetches)
{
    LibraryFixture fixture;
    // Three views of the same album: one filter names a keyword, one asks for a star rating and
    // one is empty. Each gets its own observer, so a refetch can be traced to the filter that
    // caused it.
    CollectionFilterOptions excluding;
    excluding.excludeKeywordTitles = QStringList{"Bench"};
    CollectionAssetCollection filtered(fixture.album("Trip"), excluding);
    CollectionFilterOptions rated;
    rated.starRating = 2;
    CollectionAssetCollection byRating(fixture.album("Trip"), rated);
    CollectionAssetCollection plain(fixture.album("Trip"), {});
    RecordingObserver filteredObserver, ratingObserver, plainObserver;
    filtered.assetCollectionObservers().addObject(&filteredObserver);
    byRating.assetCollectionObservers().addObject(&ratingObserver);
    plain.assetCollectionObservers().addObject(&plainObserver);
    ChangeSettler settler(fixture.library);

    const auto bench = PHKeyword::fetchKeywords(QStringList{"Bench"}, fixture.options()).firstObject();
    // Only the keyword's shortcut changes and no photo is edited, so the refetch can come only
    // from the filter naming this keyword.
    ASSERT_TRUE(settler.change([&] { PHKeywordChangeRequest::changeRequest(*bench)->setShortcut(QStringLiteral("n")); }));
    ASSERT_EQ(filteredObserver.calls.size(), 1u);
    EXPECT_FALSE(filteredObserver.calls[0].hadDetails);
    EXPECT_TRUE(ratingObserver.calls.empty());
    EXPECT_TRUE(plainObserver.calls.empty());

    // The rating filter names no keyword in its options, but a rating of 2 depends on the keyword
    // titled "2 Star", so a change to that one must refetch it. The other filter's count stays at
    // the 1 from the first change.
    const auto twoStars = PHKeyword::fetchKeywords(QStringList{"2 Star"}, fixture.options()).firstObject();
    ASSERT_TRUE(settler.change([&] { PHKeywordChangeRequest::changeRequest(*twoStars)->setShortcut(QStringLiteral("2")); }));
    EXPECT_EQ(ratingObserver.calls.size(), 1u);
    EXPECT_EQ(filteredObserver.calls.size(), 1u);
    EXPECT_TRUE(plainObserver.calls.empty());
}

// Keeps every thread of the shared pool busy until released: work queued there meanwhile waits.
class PoolBlocker {
public:
    // Returns only when every task is running: each releases m_started once and the acquire
    // collects m_threads of them. If the pool is busy with other work, this waits for that work to
    // finish first.
    PoolBlocker()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        m_threads = pool->maxThreadCount();
        for (int i = 0; i < m_threads; ++i)
            pool->start([this] {
                m_started.release();
                m_release.acquire();
            });
        m_started.acquire(m_threads);
    }
    // Also lets the tasks go when a failed assertion leaves the test early; otherwise the pool's
    // threads would stay blocked.
    ~PoolBlocker() { release(); }
    void release()
    {
        // The exchange makes a second call harmless. With 4 threads the first call releases 4 - 0
        // = 4 and later ones 4 - 4 = 0, so the destructor can follow an explicit release.
        m_release.release(m_threads - std::exchange(m_released, m_threads));
    }

private:
    int m_threads = 0;
    int m_released = 0;
    QSemaphore m_started;
    QSemaphore m_release;
};

TEST(AssetCollectionChangeTest, AChangeRightAfterTheCollectionIsMadeReachesIt)
{
    // A busy pool (thumbnails being decoded) must not delay the collection's observation past the user's first
    // change: the collection is registered before it reads its photos.
    LibraryFixture fixture;
    PoolBlocker busy;
    CollectionAssetCollection album(fixture.album("Trip"), {}); // d a h b
    RecordingObserver observer;
    album.assetCollectionObservers().addObject(&observer);
    auto later = std::make_shared<CountingLibraryObserver>(); // registered after the collection
    fixture.library->registerChangeObserver(later);
    ASSERT_TRUE(fixture.library->performChangesAndWait([&] { setFavorite(fixture.photo("h")); }));
    // The change has been handed to every observer registered by now, before the pool runs anything again.
    ASSERT_TRUE(waitUntil([&] { return later->heard.load() == 1; }));
    busy.release();
    ChangeSettler settler(fixture.library); // its main-queue step comes after the collection's
    // Photo i is not in the album, so this change only waits for the main queue to catch up. The
    // single call counted below comes from the earlier change to h.
    ASSERT_TRUE(settler.change([&] { setFavorite(fixture.photo("i")); }));
    ASSERT_EQ(observer.calls.size(), 1u) << "the favourite reached the collection";
    EXPECT_TRUE(observer.calls[0].hadDetails);
    EXPECT_TRUE(album.asset(2)->isFavorite());
}

TEST(AssetCollectionChangeTest, ObservesOnlyWithFullAccessFromTheNextActivation)
{
    LibraryFixture fixture;
    // Access is limited while the collection is made, so it does not start observing then.
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Limited);
    CollectionAssetCollection album(fixture.album("Trip"), {});
    RecordingObserver observer;
    album.assetCollectionObservers().addObject(&observer);
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Authorized);
    ChangeSettler settler(fixture.library);
    ASSERT_TRUE(settler.change([&] { setFavorite(fixture.photo("a")); }));
    // Gaining full access is not enough by itself: the collection looks again only when the
    // application becomes active.
    EXPECT_TRUE(observer.calls.empty());

    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // The registration has to be complete before the next settler is made, or that settler could
    // end up ahead of the collection and stop waiting too early.
    waitForRegistrations();
    ChangeSettler after(fixture.library); // registered behind the collection
    ASSERT_TRUE(after.change([&] { setFavorite(fixture.photo("h")); }));
    EXPECT_EQ(observer.calls.size(), 1u);
    // The status is set for the whole process, so the override is removed before other tests run.
    PHPhotoLibrary::setAuthorizationStatusForTesting(std::nullopt);
}

TEST(AssetCollectionChangeTest, LimitedAccessNeverObserves)
{
    LibraryFixture fixture;
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Limited);
    CollectionAssetCollection album(fixture.album("Trip"), {});
    RecordingObserver observer;
    album.assetCollectionObservers().addObject(&observer);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // Access becomes full only after the activation, and no second activation follows, so the
    // collection still hears nothing.
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Authorized);
    ChangeSettler settler(fixture.library);
    ASSERT_TRUE(settler.change([&] { setFavorite(fixture.photo("a")); }));
    EXPECT_TRUE(observer.calls.empty());
    PHPhotoLibrary::setAuthorizationStatusForTesting(std::nullopt);
}

TEST(AssetCollectionChangeTest, ACollectionGoneBeforeItsChangeArrivesIsSkipped)
{
    LibraryFixture fixture;
    auto* album = new CollectionAssetCollection(fixture.album("Trip"), {});
    ChangeSettler settler(fixture.library);
    // This waits for the change itself but not for its delivery on the main thread, which leaves
    // room to delete the album in between. The settler's change() would have delivered it first.
    fixture.library->performChangesAndWait([&] { setFavorite(fixture.photo("a")); });
    delete album;
    // Runs the pending delivery with the album gone; the test passes if that finishes without
    // touching it.
    settler.waitForNextChange();
}

TEST(AssetCollectionChangeTest, SnapshotCarriesItsSelectionByItsOwnPositions)
{
    LibraryFixture fixture;
    TestCollection source;
    source.setFetchResult(fetchLetters(fixture, "*", false)); // i h g f e d c b a
    source.setSelectionIndexes(indexes({2, 5, 7}));           // g d b
    // The focus is given as a position in the source: 7 is b, which becomes position 2 of the
    // snapshot g d b.
    SelectionAssetCollection snapshot(&source, 7);            // b focused
    ASSERT_EQ(fixture.letters(snapshot.assets()), "g d b");
    ASSERT_EQ(describe(snapshot.selectionIndexes()), "{2}");
    RecordingObserver observer;
    snapshot.assetCollectionObservers().addObject(&observer);
    ChangeSettler settler(fixture.library);

    // The fetch holds b d g in the library's order; after g leaves, b is still the photo selected.
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::deleteAssets(photos(fixture, "g")); }));
    EXPECT_EQ(fixture.letters(snapshot.assets()), "d b");
    // The two orders give different answers here: b is at 0 in the fetch, but position 0 of the
    // snapshot d b is d. Only the snapshot's own position, 1, still means b.
    EXPECT_EQ(describe(snapshot.selectionIndexes()), "{1}");
    EXPECT_EQ(fixture.letterOf(*snapshot.singleSelectedAsset()), "b");
    EXPECT_EQ(observer.calls.size(), 1u);

    // Without incremental changes the snapshot finds its photos the same way.
    fixture.library->setIncrementalChangesForTesting(false);
    snapshot.setSelectedAssets(photos(fixture, "d"));
    ASSERT_TRUE(settler.change([&] { setFavorite(fixture.photo("b")); }));
    EXPECT_EQ(fixture.letterOf(*snapshot.singleSelectedAsset()), "d");
    EXPECT_EQ(describe(snapshot.selectionIndexes()), "{0}");
}

TEST(AssetCollectionChangeTest, SnapshotOfAFilteredAlbumKeepsPhotosEditedOutOfTheFilter)
{
    LibraryFixture fixture;
    CollectionFilterOptions notFavorite;
    // Photo a is already a favourite in the fixture, so this filter leaves it out and the album
    // shows d h b.
    notFavorite.isFavorite = false;
    CollectionAssetCollection album(fixture.album("Trip"), notFavorite); // d h b
    album.setSelectionIndexes(IndexSet::range(0, 3));
    SelectionAssetCollection snapshot(&album, 1); // h focused
    ASSERT_EQ(fixture.letters(snapshot.assets()), "d h b");
    ChangeSettler settler(fixture.library);

    // h leaves the filtered album but stays in the snapshot, still selected.
    ASSERT_TRUE(settler.change([&] { setFavorite(fixture.photo("h")); }));
    // The same edit has two outcomes: the album applies its filter again and loses h, while the
    // snapshot holds on to the photos it was made from.
    EXPECT_EQ(fixture.letters(album.assets()), "d b");
    EXPECT_EQ(fixture.letters(snapshot.assets()), "d h b");
    EXPECT_EQ(fixture.letterOf(*snapshot.singleSelectedAsset()), "h");

    // Photos deleted from the library leave it.
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::deleteAssets(photos(fixture, "d")); }));
    EXPECT_EQ(fixture.letters(snapshot.assets()), "h b");
    // With d gone, h moves from 1 to 0 and stays selected.
    EXPECT_EQ(describe(snapshot.selectionIndexes()), "{0}");
    EXPECT_EQ(snapshot.index(*fixture.photo("b")), std::optional<int>(1));
}

} // namespace
