/*
 * Checks what observers are told after a library change, on which thread, in which order and how
 * often. The fixture registers a recorder; apply() performs a change, waits until the recorder has
 * heard of it and returns it, and the tests ask that change for details about a fetch result. The
 * result has to be fetched before the change, because details lead from the old list to the new
 * one. Changes within a test build on each other, so expected positions depend on the steps
 * before. The last test reads the authorization status from a settings file.
 */
#include "ChangeRecorder.h"
#include "PhotoFixture.h"

#include "platform/core/Dispatch.h"
#include "platform/testing/EventPump.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHCollectionListChangeRequest.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHKeywordChangeRequest.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/plist/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <future>

namespace {

using Op = PHPredicate::Operator;

// An empty list gives an empty string, which describe() shows as "[]".
QString indexes(const std::vector<int>& list)
{
    QStringList parts;
    for (int i : list)
        parts.append(QString::number(i));
    return parts.join(' ');
}

// Puts details into one line of text, so that a test compares all four lists at once and a failure
// shows them side by side. "none" means that the change has no details for the result, which
// differs from details whose lists are empty. A move from position 0 to 2 reads "0>2".
template <class T> QString describe(const std::optional<PHFetchResultChangeDetails<T>>& details)
{
    if (!details)
        return QStringLiteral("none");
    QStringList moves;
    details->enumerateMoves([&](int from, int to) { moves.append(QStringLiteral("%1>%2").arg(from).arg(to)); });
    return QStringLiteral("removed [%1] inserted [%2] changed [%3] moves [%4]")
        .arg(indexes(details->removedIndexes()), indexes(details->insertedIndexes()), indexes(details->changedIndexes()),
             moves.join(' '));
}

// Sets up a library and a registered recorder for each test, so no test sees another's changes or
// notifications.
class PHChangeDetailsTest : public ::testing::Test {
protected:
    PhotoFixture f;
    // The library holds observers weakly, so this pointer is what keeps the recorder alive during
    // the test.
    std::shared_ptr<ChangeRecorder> recorder = std::make_shared<ChangeRecorder>();

    void SetUp() override { f.library->registerChangeObserver(recorder); }

    // Fetches anew on each call, so the object shows the photo as it is at that moment. An object
    // obtained earlier keeps its old values.
    PHAssetPtr asset(int index) const { return PHAsset::fetchAssets({f.photo(index)}, f.options()).firstObject(); }
    // The title is a key into the fixture's own table of identifiers, not a search in the library.
    // That is why a keyword renamed by a test is still found under its first title, as "Cafe" is
    // below.
    PHKeywordPtr keyword(const QString& title) const
    {
        return PHKeyword::fetchKeywordsWithLocalIdentifiers({f.keywords.value(title)}, f.options()).firstObject();
    }
    PHCollectionListPtr folder(const QString& title) const
    {
        return PHCollectionList::fetchCollectionLists({f.collections.value(title)}, f.options()).firstObject();
    }

    // Applies the change and gives the change the observer heard.
    PHChange apply(std::function<void()> block)
    {
        // Counted before the change is made: the notification comes on another thread and may
        // arrive before the wait begins.
        const size_t before = recorder->count();
        EXPECT_TRUE(f.library->performChangesAndWait(std::move(block)));
        EXPECT_TRUE(recorder->waitFor(before + 1));
        return recorder->last();
    }
};

// One change against each kind of live fetch result the application keeps.
TEST_F(PHChangeDetailsTest, DetailsForEveryKindOfFetchResult)
{
    // The album's own query narrowed to favourites, so a photo can enter or leave the result
    // through its favourite flag while the album's contents stay the same.
    PHFetchOptions favourites = PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(*f.album("Paris"), f.options());
    favourites.setInternalPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, Op::Equal, 1));
    PHFetchOptions withSmart = f.options();
    withSmart.setIncludeUserSmartAlbums(true);

    struct Case {
        const char* name;
        std::function<QString(PHChangeDetailsTest&)> fetchThenDescribe;
    };
    // Each case makes its fetch result, applies a change and describes the details.
    auto photosOfFilteredAlbum = [&](std::function<void()> change) {
        // Fetched again for each case, so positions refer to the list as the previous case left
        // it.
        auto result = PHAsset::fetchAssets(*f.album("Paris"), favourites); // p0 p3 (p7 is a favourite too)
        return describe(apply(change).changeDetails(result));
    };
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*f.album("Paris"), favourites)), "p0 p7 p3");
    // p7 stands at 1 in "p0 p7 p3" and no longer matches the predicate, so it is removed although
    // it is still in the album. Made a favourite again, it comes back at 1, its place in the
    // album's order.
    EXPECT_EQ(photosOfFilteredAlbum([&] { PHAssetChangeRequest::changeRequest(*asset(7))->setFavorite(false); }),
              "removed [1] inserted [] changed [] moves []");
    EXPECT_EQ(photosOfFilteredAlbum([&] { PHAssetChangeRequest::changeRequest(*asset(7))->setFavorite(true); }),
              "removed [] inserted [1] changed [] moves []");
    // p3 stays in the list at position 2 and only its content differs, which makes it changed,
    // neither removed nor inserted.
    EXPECT_EQ(photosOfFilteredAlbum([&] { PHAssetChangeRequest::changeRequest(*asset(3))->setTitle(QStringLiteral("t")); }),
              "removed [] inserted [] changed [2] moves []");
    // p0 is taken out and put behind the others, giving "p7 p3 p0". Only p0 is reported as moved,
    // from 0 in the old list to 2 in the new one; p7 and p3 merely shift up.
    EXPECT_EQ(photosOfFilteredAlbum([&] {
                  PHAssetCollectionChangeRequest::changeRequest(*f.album("Paris"))->moveAssets({0}, 3);
              }),
              "removed [] inserted [] changed [] moves [0>2]");
    // p1 is not in the result, so the change has no details for it at all, rather than details
    // with empty lists.
    EXPECT_EQ(photosOfFilteredAlbum([&] { PHAssetChangeRequest::changeRequest(*asset(1))->setTitle(QStringLiteral("x")); }),
              "none");

    // A photo's keywords: added, removed, renamed.
    auto keywordsOf0 = [&](std::function<void()> change) {
        auto result = PHKeyword::fetchKeywordsForAsset(*asset(0), f.options());
        return describe(apply(change).changeDetails(result));
    };
    // Beach stands at 0 and Cafe enters at 1. Once Beach is removed, Cafe has moved up to 0, which
    // is where the rename reports it.
    EXPECT_EQ(keywordsOf0([&] { PHAssetChangeRequest::changeRequest(*asset(0))->addKeywords({keyword("Cafe")}); }),
              "removed [] inserted [1] changed [] moves []");
    EXPECT_EQ(keywordsOf0([&] { PHAssetChangeRequest::changeRequest(*asset(0))->removeKeywords({keyword("Beach")}); }),
              "removed [0] inserted [] changed [] moves []");
    EXPECT_EQ(keywordsOf0([&] { PHKeywordChangeRequest::changeRequest(*keyword("Cafe"))->setTitle(QStringLiteral("Coffee")); }),
              "removed [] inserted [] changed [0] moves []");
    EXPECT_EQ(keywordsOf0([&] { PHAssetChangeRequest::changeRequest(*asset(1))->addKeywords({keyword("3 Star")}); }), "none");
    // The same list read together with other photos' lists is described alike.
    auto keywordsOf0ReadWithOthers = [&](std::function<void()> change) {
        // The lists come in the order of the photos asked for, so position 1 is the list of photo
        // 0.
        auto result = PHKeyword::fetchKeywordsForAssets({asset(1), asset(0)}, f.options()).at(1);
        return describe(apply(change).changeDetails(result));
    };
    // Beach comes in at 0, before the renamed Cafe that was added earlier: the list is not in the
    // order of adding.
    EXPECT_EQ(keywordsOf0ReadWithOthers([&] { PHAssetChangeRequest::changeRequest(*asset(0))->addKeywords({keyword("Beach")}); }),
              "removed [] inserted [0] changed [] moves []");
    EXPECT_EQ(keywordsOf0ReadWithOthers([&] { PHAssetChangeRequest::changeRequest(*asset(1))->addKeywords({keyword("Beach")}); }),
              "none");

    // Keywords by title: a new keyword with the title, then deleting one.
    auto byTitle = [&](std::function<void()> change) {
        // Titles match by exact case, so the keyword "Beach" is not in this result. There is no
        // "Party" at first; a title without a keyword simply adds nothing to the list, and the
        // result still takes in a keyword that gets the title later.
        auto result = PHKeyword::fetchKeywords(QStringList{"beach", "Party"}, f.options());
        return describe(apply(change).changeDetails(result));
    };
    EXPECT_EQ(byTitle([] { PHKeywordChangeRequest::creationRequestForKeyword()->setTitle(QStringLiteral("Party")); }),
              "removed [] inserted [1] changed [] moves []");
    EXPECT_EQ(byTitle([&] { PHKeywordChangeRequest::deleteKeywords({keyword("beach")}); }),
              "removed [0] inserted [] changed [] moves []");

    // Top-level collections: a rename, a new album, a move.
    auto topLevel = [&](std::function<void()> change) {
        auto result = PHCollectionList::fetchTopLevelUserCollections(withSmart); // Trips Mixed Favs
        return describe(apply(change).changeDetails(result));
    };
    // Mixed is at 1 of the three. The new album then goes to the end, at 3, and the last case
    // moves it from there to the front.
    EXPECT_EQ(topLevel([&] { PHAssetCollectionChangeRequest::changeRequest(*f.album("Mixed"))->setTitle(QStringLiteral("M")); }),
              "removed [] inserted [] changed [1] moves []");
    EXPECT_EQ(topLevel([] { PHAssetCollectionChangeRequest::creationRequestForAssetCollection(QStringLiteral("New")); }),
              "removed [] inserted [3] changed [] moves []");
    EXPECT_EQ(topLevel([&] {
                  // The positions of the move count in the result handed to the request. With the
                  // smart album included the list is Trips, Mixed, Favs, New, so the new album is
                  // 3; without Favs it would be 2.
                  auto top = PHCollectionList::fetchTopLevelUserCollections(withSmart);
                  PHCollectionListChangeRequest::changeRequestForTopLevelCollectionListUserCollections(top)->moveChildCollections({3}, 0);
              }),
              "removed [] inserted [] changed [] moves [3>0]");

    // Folder children: an album moved out to the top level.
    auto childrenOfTrips = PHCollection::fetchCollectionsInCollectionList(*folder("Trips"), f.options()); // Paris Nested
    // A collection has one parent, so adding Paris to the top level takes it out of Trips. Nested
    // moves up from 1 to 0, and this shift is not reported as a move.
    auto change = apply([&] {
        auto top = PHCollectionList::fetchTopLevelUserCollections(f.options());
        PHCollectionListChangeRequest::changeRequestForTopLevelCollectionListUserCollections(top)->addChildCollections({f.album("Paris")});
    });
    EXPECT_EQ(describe(change.changeDetails(childrenOfTrips)), "removed [0] inserted [] changed [] moves []");

    // Shared albums: adding a photo to the owned one changes it.
    auto shared = PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::Album,
                                                           PHAssetCollectionSubtype::AlbumCloudShared, f.options());
    change = apply([&] { PHAssetCollectionChangeRequest::changeRequest(*f.album("Shared mine"))->addAssets({asset(2)}); });
    EXPECT_EQ(describe(change.changeDetails(shared)), "removed [] inserted [] changed [0] moves []");
}

TEST_F(PHChangeDetailsTest, BeforeAndAfterResultsAndObjectDetails)
{
    auto library = PHAsset::fetchAssets(f.options()); // p6 p3 p1 p2 p0 p7 p8
    auto beach = keyword("Beach");
    auto p0 = asset(0);
    // Both requests are made in one block and therefore reach the observer as a single change,
    // which is then asked about the list, the keyword and the photo in turn.
    auto change = apply([&] {
        PHAssetChangeRequest::deleteAssets({p0});
        PHKeywordChangeRequest::changeRequest(*beach)->setShortcut(QStringLiteral("x"));
    });
    auto details = change.changeDetails(library);
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->hasIncrementalChanges());
    // The result passed in is itself the "before" side; the "after" side is a new result with six
    // of the seven photos.
    EXPECT_EQ(details->fetchResultBeforeChanges(), library);
    EXPECT_EQ(details->fetchResultAfterChanges().count(), 6);
    ASSERT_EQ(details->removedObjects().size(), 1u);
    // The two objects come from separate fetches, so they are compared by isEqual and not by
    // pointer.
    EXPECT_TRUE(details->removedObjects().front()->isEqual(*p0));

    auto keywordDetails = change.changeDetailsForObject(beach);
    ASSERT_TRUE(keywordDetails);
    EXPECT_FALSE(keywordDetails->objectWasDeleted());
    EXPECT_EQ(keywordDetails->objectAfterChanges()->shortcut(), QStringLiteral("x"));
    // Details for an object carry both states: the shortcut was "b" before the block set it to
    // "x".
    EXPECT_EQ(keywordDetails->objectBeforeChanges()->shortcut(), QStringLiteral("b"));
    auto photoDetails = change.changeDetailsForObject(p0);
    ASSERT_TRUE(photoDetails);
    EXPECT_TRUE(photoDetails->objectWasDeleted());
    // An object the change did not touch has no details.
    EXPECT_FALSE(change.changeDetailsForObject(keyword("Cafe")));

    // The same details for every observer that asks.
    EXPECT_EQ(change.changeDetails(library)->fetchResultAfterChanges(), details->fetchResultAfterChanges());
}

TEST_F(PHChangeDetailsTest, TestHooksForTheReplacementPath)
{
    // With incremental changes off, details are still given but without positions to apply, so
    // whoever shows the list has to take the new result as a whole.
    f.library->setIncrementalChangesForTesting(false);
    auto library = PHAsset::fetchAssets(f.options());
    auto change = apply([&] { PHAssetChangeRequest::changeRequest(*asset(0))->setTitle(QStringLiteral("A")); });
    ASSERT_TRUE(change.changeDetails(library));
    EXPECT_FALSE(change.changeDetails(library)->hasIncrementalChanges());
    // The attribute list names photos by the UUID taken from their local identifier, not by the
    // identifier itself.
    EXPECT_EQ(change.updatedAssetAttributeUUIDs(), QStringList({PHAsset::uuidFromLocalIdentifier(f.photo(0))}));
    f.library->setIncrementalChangesForTesting(true);

    // A change of additional attributes only: no details for any fetch result.
    const size_t before = recorder->count();
    f.library->postAttributeChangeForTesting({PHAsset::uuidFromLocalIdentifier(f.photo(3))});
    ASSERT_TRUE(recorder->waitFor(before + 1));
    // The result still dates from before the title change, and yet there are no details: the
    // answer concerns the change that is asked, not the difference between the result and the
    // library of today.
    EXPECT_FALSE(recorder->last().changeDetails(library));
    EXPECT_EQ(recorder->last().updatedAssetAttributeUUIDs(), QStringList({PHAsset::uuidFromLocalIdentifier(f.photo(3))}));
}

// The block, the completion and the observer all run away from the main thread, and the completion
// is called before the observers are told. Both count up the same counter, so the completion must
// find 1 and the notification 2. The variables are atomic because other threads write them.
TEST_F(PHChangeDetailsTest, ThreadsAndOrder)
{
    std::atomic<QThread*> blockThread{nullptr};
    std::atomic<QThread*> completionThread{nullptr};
    std::atomic<int> order{0};
    std::atomic<int> completionOrder{0};
    std::atomic<int> notificationOrder{0};
    std::atomic<bool> sawOldTitle{false};
    recorder->onChange = [&](const PHChange&) { notificationOrder = ++order; };
    f.library->performChanges(
        [&] {
            blockThread = QThread::currentThread();
            // Reads inside the block see the library before the change.
            PHAssetChangeRequest::changeRequest(*asset(0))->setTitle(QStringLiteral("New"));
            sawOldTitle = asset(0)->title() == QStringLiteral("Sunset");
        },
        [&](bool ok, const PHError&) {
            EXPECT_TRUE(ok);
            completionThread = QThread::currentThread();
            completionOrder = ++order;
        });
    // performChanges() returns without waiting. The notification comes last, so once it has
    // arrived the block and the completion have run as well.
    ASSERT_TRUE(recorder->waitFor(1));
    EXPECT_TRUE(sawOldTitle);
    EXPECT_NE(blockThread.load(), QCoreApplication::instance()->thread());
    EXPECT_NE(completionThread.load(), QCoreApplication::instance()->thread());
    EXPECT_NE(recorder->threads.front(), QCoreApplication::instance()->thread());
    EXPECT_EQ(completionOrder, 1);
    EXPECT_EQ(notificationOrder, 2);
}

TEST_F(PHChangeDetailsTest, ObserverMayWaitForTheMainThread)
{
    // The application hands the notification to the main thread and waits there; the main thread, meanwhile,
    // waits for the next change to complete. Neither may block the other.
    std::atomic<int> handled{0};
    // Holds the notifying thread until the main thread's event loop has run the inner function.
    recorder->onChange = [&](const PHChange&) { Dispatch::runOnMainSync([&] { ++handled; }); };
    // The main thread runs no events in this loop, so no notification can finish here.
    // performChangesAndWait() must therefore return without waiting for observers; otherwise the
    // two threads would wait for each other for good.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(f.library->performChangesAndWait(
            [&, i] { PHAssetChangeRequest::changeRequest(*asset(0))->setTitle(QString::number(i)); }));
    // Only now does the main thread serve the functions handed to it, one for each of the three
    // changes, for at most ten seconds.
    pumpUntil([&] { return handled >= 3; }, 10000);
    EXPECT_EQ(handled, 3);
}

TEST_F(PHChangeDetailsTest, ObserversAreHeldWeaklyAndRegisteredOnce)
{
    auto twice = std::make_shared<ChangeRecorder>();
    f.library->registerChangeObserver(twice);
    f.library->registerChangeObserver(twice);
    auto gone = std::make_shared<ChangeRecorder>();
    std::atomic<bool> goneCalled{false};
    gone->onChange = [&](const PHChange&) { goneCalled = true; };
    f.library->registerChangeObserver(gone);
    // This was the last owner, so the weak reference in the library no longer leads anywhere and
    // the observer must be passed over.
    gone.reset(); // destroyed without unregistering
    ChangeRecorder unknown;
    // Unregistering an observer that was never registered has no effect on the others.
    f.library->unregisterChangeObserver(&unknown);

    apply([&] { PHAssetChangeRequest::changeRequest(*asset(0))->setFavorite(false); });
    // Observers hear of a change one after the other; the fixture's recorder may be told first.
    EXPECT_TRUE(twice->waitFor(1));
    EXPECT_FALSE(goneCalled);

    f.library->unregisterChangeObserver(twice.get());
    apply([&] { PHAssetChangeRequest::changeRequest(*asset(0))->setFavorite(true); });
    // The first change reached every observer before the second was told: still exactly one call.
    EXPECT_EQ(twice->count(), 1u);
}

TEST_F(PHChangeDetailsTest, FailedAndEmptyChangesTellNobody)
{
    f.library->failNextTransactionForTesting({"TestDomain", 1, "no"});
    EXPECT_FALSE(f.library->performChangesAndWait([&] { PHAssetChangeRequest::changeRequest(*asset(0))->setFavorite(false); }));
    // An empty block counts as a success, unlike the failed one before it, but there is still
    // nothing to tell.
    EXPECT_TRUE(f.library->performChangesAndWait([] {}));
    apply([&] { PHAssetChangeRequest::changeRequest(*asset(1))->setFavorite(true); });
    // Changes are told in order, so a notification from the failed or the empty change would have
    // come before this last one and raised the count above one.
    EXPECT_EQ(recorder->count(), 1u);
}

// The answer comes from the library tool's settings; nothing a user sets in the environment changes it.
TEST(PHAuthorizationTest, StatusesAndRequests)
{
    const QString preferences = PHPhotosPreferences::path();
    // The settings file can only be written once its folder exists.
    QDir().mkpath(QFileInfo(preferences).absolutePath());
    // The setting is text: a name or the status as a number, so "2" means denied. Text that is
    // neither counts as no setting and gives authorized.
    const struct {
        const char* setting;   // nullptr: no setting
        PHAuthorizationStatus status;
    } cases[] = {
        {nullptr, PHAuthorizationStatus::Authorized},
        {"denied", PHAuthorizationStatus::Denied},
        {"limited", PHAuthorizationStatus::Limited},
        {"restricted", PHAuthorizationStatus::Restricted},
        {"notDetermined", PHAuthorizationStatus::NotDetermined},
        {"2", PHAuthorizationStatus::Denied},
        {"nonsense", PHAuthorizationStatus::Authorized},
    };
    // If the environment were read, the case without a setting would come out as restricted.
    qputenv("PHOTOS_AUTHORIZATION", "restricted");
    for (const auto& c : cases) {
        // Removed before each case, so the first one finds no file and none inherits the setting
        // of the one before.
        QFile::remove(preferences);
        if (c.setting) {
            ASSERT_TRUE(PropertyList::write(preferences, QVariantMap{{QStringLiteral("authorizationStatus"),
                                                                      QString::fromLatin1(c.setting)}}));
        }
        EXPECT_EQ(PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite), c.status)
            << (c.setting ? c.setting : "no setting");
    }
    qunsetenv("PHOTOS_AUTHORIZATION");

    const auto request = [] {
        // The answer comes on another thread and is handed over through a promise. The callback
        // shares its ownership, so the promise exists until the answer is set, and an answer given
        // before get_future() is kept for it.
        auto answer = std::make_shared<std::promise<std::pair<PHAuthorizationStatus, QThread*>>>();
        PHPhotoLibrary::requestAuthorization(PHAccessLevel::ReadWrite, [answer](PHAuthorizationStatus status) {
            answer->set_value({status, QThread::currentThread()});
        });
        auto future = answer->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        return future.get();
    };
    // Asking does not turn a refusal into a grant: with "denied" in the settings the request
    // answers denied.
    ASSERT_TRUE(PropertyList::write(preferences, QVariantMap{{QStringLiteral("authorizationStatus"),
                                                              QStringLiteral("denied")}}));
    const auto [denied, thread] = request();
    EXPECT_EQ(denied, PHAuthorizationStatus::Denied);
    EXPECT_NE(thread, QCoreApplication::instance()->thread());
    QFile::remove(preferences);

    // Not determined: asking grants access.
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::NotDetermined);
    EXPECT_EQ(request().first, PHAuthorizationStatus::Authorized);
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite), PHAuthorizationStatus::Authorized);
    // The override belongs to the whole process, so it is taken back here; left in place, it would
    // hide the settings from the tests that follow.
    PHPhotoLibrary::setAuthorizationStatusForTesting(std::nullopt);
}

} // namespace
