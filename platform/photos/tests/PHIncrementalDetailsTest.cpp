// Change details worked out from the touched rows alone must say exactly what running the query again and comparing
// the two lists says.

#include "ChangeRecorder.h"
#include "PhotoFixture.h"

#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/internal/ChangeData.h"
#include "platform/photos/internal/FetchResultData.h"

#include <functional>

namespace {

using Op = PHPredicate::Operator;

// A fetch that can be repeated on a changed library. The test runs it before a change and again
// after it on the same fixture, so the function builds its options and looks up its album anew on
// each call. The name goes into the failure trace.
struct Query {
    const char* name;
    std::function<PHFetchResult<PHAsset>(const PhotoFixture&)> fetch;
};

// An edit to be made inside performChangesAndWait. The second argument turns a fixture photo index
// into its asset, so photos are looked up while the block runs. The table itself is built before
// the fixture for that change exists.
struct Change {
    const char* name;
    std::function<void(const PhotoFixture&, const std::function<PHAssetPtr(int)>&)> block;
};

// The queries read different values: one sorts by title, others filter by a flag, a keyword, a
// location or an album. One change can therefore reorder one list, add or drop rows in another and
// merely mark rows in a third. Results are paired with queries by position, so repeated calls must
// return the same order.
std::vector<Query> queries()
{
    return {
        {"whole library", [](const PhotoFixture& f) { return PHAsset::fetchAssets(f.options()); }},
        {"favourites",
         [](const PhotoFixture& f) {
             PHFetchOptions options = f.options();
             options.setInternalPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, Op::Equal, 1));
             return PHAsset::fetchAssets(options);
         }},
        {"with Beach",
         [](const PhotoFixture& f) {
             PHFetchOptions options = f.options();
             // A photo passes when more than 0 of its keywords equal "Beach" with case and accents
             // ignored, so it can enter or leave this list when its keywords change, with no edit
             // to its title or flags.
             options.setInternalPredicate(PHPredicate::keywordCount(
                 Op::Equal, PHPredicate::CaseInsensitive | PHPredicate::DiacriticInsensitive, QStringLiteral("Beach"),
                 Op::Greater, 0));
             return PHAsset::fetchAssets(options);
         }},
        {"by title, descending",
         [](const PhotoFixture& f) {
             PHFetchOptions options = f.options();
             // False asks for descending order. Titles decide places here but not membership, so a
             // new title can move a photo without removing or inserting it.
             options.setSortDescriptors({{QStringLiteral("title"), false}});
             return PHAsset::fetchAssets(options);
         }},
        {"album Paris",
         [](const PhotoFixture& f) {
             const auto album = PHAssetCollection::fetchAssetCollections({f.collections.value("Paris")}, f.options()).firstObject();
             return PHAsset::fetchAssets(*album, f.options());
         }},
        {"located",
         [](const PhotoFixture& f) {
             PHFetchOptions options = f.options();
             options.setInternalPredicate(PHPredicate::isNotNil(PHPredicate::Key::LocationData));
             return PHAsset::fetchAssets(options);
         }},
        {"smart album Favs",
         [](const PhotoFixture& f) {
             const auto album = PHAssetCollection::fetchAssetCollections({f.collections.value("Favs")}, f.options()).firstObject();
             return PHAsset::fetchAssets(*album, f.options());
         }},
    };
}

// Every photo of the library (some of them: the positions from `from` on) as one subset, for requests about many.
PHAssetSubset libraryPhotos(const PhotoFixture& f, int from = 0)
{
    // Positions count along the order of this fetch: a `from` of 2 skips the first two rows of the
    // result, which need not be fixture photos 0 and 1.
    const PHFetchResult<PHAsset> all = PHAsset::fetchAssets(f.options());
    return PHAssetSubset(all, {{from, all.count()}});
}

std::vector<Change> changes()
{
    // Makes a block that sets the flag on the given fixture photos. The list and the value are
    // captured by copy because the block runs after changes() has returned.
    const auto favourite = [](std::vector<int> photos, bool value) {
        return [photos, value](const PhotoFixture&, const std::function<PHAssetPtr(int)>& asset) {
            for (int photo : photos)
                PHAssetChangeRequest::changeRequest(*asset(photo))->setFavorite(value);
        };
    };
    // A function rather than a stored keyword, because the identifier comes from the fixture, and
    // each change gets a new one.
    const auto beach = [](const PhotoFixture& f) {
        return PHKeyword::fetchKeywordsWithLocalIdentifiers({f.keywords.value("Beach")}, f.options()).firstObject();
    };
    return {
        {"many photos: every one a favourite",
         [](const PhotoFixture& f, const std::function<PHAssetPtr(int)>&) {
             PHAssetChangeRequest::changeRequest(libraryPhotos(f))->setFavorite(true);
         }},
        {"many photos: a keyword on and another off",
         [beach](const PhotoFixture& f, const std::function<PHAssetPtr(int)>&) {
             const auto request = PHAssetChangeRequest::changeRequest(libraryPhotos(f, 2));
             request->addKeywords({beach(f)});
             const auto cafe = PHKeyword::fetchKeywordsWithLocalIdentifiers({f.keywords.value("Café")}, f.options());
             request->removeKeywords({cafe.firstObject()});
         }},
        {"many photos: one title",
         [](const PhotoFixture& f, const std::function<PHAssetPtr(int)>&) {
             // Many equal titles leave the order by title to the tie-break, so the details must
             // place these photos exactly as the query does.
             PHAssetChangeRequest::changeRequest(libraryPhotos(f, 3))->setTitle(QStringLiteral("Same"));
         }},
        {"many photos: no location",
         [](const PhotoFixture& f, const std::function<PHAssetPtr(int)>&) {
             PHAssetChangeRequest::changeRequest(libraryPhotos(f, 1))->setLocation(std::nullopt);
         }},
        {"favourites added", favourite({1, 2, 8}, true)},
        {"favourites removed", favourite({0, 3}, false)},
        {"every favourite replaced",
         [](const PhotoFixture&, const std::function<PHAssetPtr(int)>& asset) {
             // The favourites are photos 0, 3 and 7, so that list loses all its rows and gains
             // photos 1 and 5: removed 0,1,2 and inserted 0,1, with no row carried over to anchor
             // the comparison.
             for (int photo : {0, 3, 7})
                 PHAssetChangeRequest::changeRequest(*asset(photo))->setFavorite(false);
             for (int photo : {1, 5})
                 PHAssetChangeRequest::changeRequest(*asset(photo))->setFavorite(true);
         }},
        {"titles that reorder",
         [](const PhotoFixture&, const std::function<PHAssetPtr(int)>& asset) {
             // In descending order "Zzz" pulls its photo towards the front and "Aaa" pushes its
             // photo towards the end, so rows between them shift as well.
             PHAssetChangeRequest::changeRequest(*asset(1))->setTitle(QStringLiteral("Zzz"));
             PHAssetChangeRequest::changeRequest(*asset(6))->setTitle(QStringLiteral("Aaa"));
             PHAssetChangeRequest::changeRequest(*asset(0))->setTitle(QStringLiteral("Sunset"));
         }},
        {"trashed and restored",
         [](const PhotoFixture&, const std::function<PHAssetPtr(int)>& asset) {
             PHAssetChangeRequest::deleteAssets({asset(0), asset(7)});
             PHAssetChangeRequest::undeleteAssets({asset(4)});
         }},
        {"keyword added and removed",
         [](const PhotoFixture& f, const std::function<PHAssetPtr(int)>& asset) {
             const auto beach = PHKeyword::fetchKeywordsWithLocalIdentifiers({f.keywords.value("Beach")}, f.options()).firstObject();
             PHAssetChangeRequest::changeRequest(*asset(2))->addKeywords({beach});
             PHAssetChangeRequest::changeRequest(*asset(0))->removeKeywords({beach});
         }},
    };
}

// Writes the four parts as one string, so that a failed comparison shows them together. Removed
// {2}, inserted {0, 3}, nothing changed and a move from 1 to 4 give "2 | 0,3 |  | 1>4". Order
// within each part counts: equal sets listed differently do not match.
QString describe(const std::vector<int>& removed, const std::vector<int>& inserted, const std::vector<int>& changed,
                 const std::vector<std::pair<int, int>>& moves)
{
    QStringList parts;
    for (const auto* list : {&removed, &inserted, &changed}) {
        QStringList numbers;
        for (int index : *list)
            numbers.append(QString::number(index));
        parts.append(numbers.join(','));
    }
    QStringList moved;
    for (const auto& [from, to] : moves)
        moved.append(QStringLiteral("%1>%2").arg(from).arg(to));
    parts.append(moved.join(','));
    return parts.join(QStringLiteral(" | "));
}

TEST(PHIncrementalDetailsTest, DetailsMatchARunOfTheWholeQuery)
{
    for (const Change& change : changes()) {
        // A new library for each change, so that no edit builds on the one before it and all start
        // from the same photos.
        PhotoFixture f;
        auto recorder = std::make_shared<ChangeRecorder>();
        f.library->registerChangeObserver(recorder);
        std::vector<PHFetchResult<PHAsset>> before;
        for (const Query& query : queries())
            before.push_back(query.fetch(f));
        // Half of the results have their position index already, as results the views searched have.
        for (size_t i = 0; i < before.size(); i += 2)
            if (auto first = before[i].firstObject())
                before[i].indexOf(*first);
        // Fetches at the moment of the call. Blocks that dereference the result need an index
        // whose photo this fetch finds.
        const auto asset = [&](int index) { return PHAsset::fetchAssets({f.photo(index)}, f.options()).firstObject(); };
        ASSERT_TRUE(f.library->performChangesAndWait([&] { change.block(f, asset); })) << change.name;
        // The recorder must have heard the change before last() is read.
        ASSERT_TRUE(recorder->waitFor(1)) << change.name;
        const PHChange heard = recorder->last();

        for (size_t q = 0; q < before.size(); ++q) {
            SCOPED_TRACE(std::string(change.name) + " / " + queries()[q].name);
            const PHFetchResult<PHAsset> again = queries()[q].fetch(f);
            PhotosInternal::ChangeDetailsData expected;
            std::vector<char> afterWasBefore;
            // Comparing row ids yields the removed, inserted and moved rows, and marks each row of
            // the new list that was in the old one. It cannot see that a photo kept in the list
            // has new values.
            PhotosInternal::diffRows(before[q].data()->ids(), again.data()->ids(), expected, &afterWasBefore);
            // Adds the changed rows: those in both lists whose photo the change touched, by their
            // index in the new list. With ids 5,7,9 before, 7,5,8 after and 7 and 8 touched, index
            // 0 is changed; index 2 is touched too, but counts as inserted.
            for (size_t i = 0; i < afterWasBefore.size(); ++i)
                if (afterWasBefore[i] && heard.data()->touched.assets.count(again.data()->ids()[i]))
                    expected.changed.push_back(int(i));
            // Details must be absent exactly when all four parts are empty, as when the edited
            // photos are in neither list.
            const bool nothing = expected.removed.empty() && expected.inserted.empty() && expected.changed.empty()
                && expected.moves.empty();

            const auto details = heard.changeDetails(before[q]);
            ASSERT_EQ(details.has_value(), !nothing);
            if (!details)
                continue;
            EXPECT_EQ(describe(details->removedIndexes(), details->insertedIndexes(), details->changedIndexes(),
                               details->moves()),
                      describe(expected.removed, expected.inserted, expected.changed, expected.moves));
            const PHFetchResult<PHAsset> after = details->fetchResultAfterChanges();
            EXPECT_EQ(PhotoFixture::identifiersOf(after), PhotoFixture::identifiersOf(again));
            // Looks up each photo by position in the updated result, which covers results that had
            // a position index before the change and those that did not.
            for (int i = 0; i < after.count(); ++i)
                EXPECT_EQ(after.indexOf(*again.objectAt(i)), i);
        }
    }
}

// A result read before several changes is brought up to date over all of them, and one read before the library
// was filled by a builder (which tells nobody) is run again.
TEST(PHIncrementalDetailsTest, ResultsOlderThanTheChangeCatchUp)
{
    PhotoFixture f;
    auto recorder = std::make_shared<ChangeRecorder>();
    f.library->registerChangeObserver(recorder);
    PHFetchOptions favouritesOptions = f.options();
    favouritesOptions.setInternalPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, Op::Equal, 1));
    const auto old = PHAsset::fetchAssets(favouritesOptions);
    const auto asset = [&](int index) { return PHAsset::fetchAssets({f.photo(index)}, f.options()).firstObject(); };
    ASSERT_TRUE(f.library->performChangesAndWait([&] { PHAssetChangeRequest::changeRequest(*asset(1))->setFavorite(true); }));
    // A separate commit, so `old` is now two changes behind. The favourites go from 0, 3, 7 to 1,
    // 3, 7; applying the last change alone would leave out photo 1.
    ASSERT_TRUE(f.library->performChangesAndWait([&] { PHAssetChangeRequest::changeRequest(*asset(0))->setFavorite(false); }));
    // Waits for both, or last() could still be the first change.
    ASSERT_TRUE(recorder->waitFor(2));
    const auto details = recorder->last().changeDetails(old);
    ASSERT_TRUE(details);
    EXPECT_EQ(PhotoFixture::identifiersOf(details->fetchResultAfterChanges()),
              PhotoFixture::identifiersOf(PHAsset::fetchAssets(favouritesOptions)));

    // Read after the two changes, so what it misses next is the builder's photo and the edit that
    // follows.
    const auto beforeBuilder = PHAsset::fetchAssets(f.options());
    PHLibraryBuilder builder(f.library);
    PHAssetRecord record;
    record.originalPath = QStringLiteral("/nonexistent/added.jpg");
    record.creationDate = QDateTime(QDate(2020, 1, 2), QTime(12, 0), Qt::UTC);
    ASSERT_TRUE(builder.addAsset(record));
    ASSERT_TRUE(builder.commit());
    // This edit touches photo 2 and not the added one, so details drawn from its touched rows
    // alone would lack the new photo.
    ASSERT_TRUE(f.library->performChangesAndWait([&] { PHAssetChangeRequest::changeRequest(*asset(2))->setFavorite(true); }));
    ASSERT_TRUE(recorder->waitFor(3));
    const auto afterBuilder = recorder->last().changeDetails(beforeBuilder);
    ASSERT_TRUE(afterBuilder);
    EXPECT_EQ(PhotoFixture::identifiersOf(afterBuilder->fetchResultAfterChanges()),
              PhotoFixture::identifiersOf(PHAsset::fetchAssets(f.options())));
}

// A change to values a list does not sort or filter by keeps the list itself: however many photos changed, the
// details only mark them, and the list after is the list before.
TEST(PHIncrementalDetailsTest, AChangeToUnreadValuesKeepsTheList)
{
    PhotoFixture f;
    auto recorder = std::make_shared<ChangeRecorder>();
    f.library->registerChangeObserver(recorder);
    const auto whole = PHAsset::fetchAssets(f.options());
    PHFetchOptions favouritesOptions = f.options();
    favouritesOptions.setInternalPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, Op::Equal, 1));
    const auto favourites = PHAsset::fetchAssets(favouritesOptions);
    const auto beach = PHKeyword::fetchKeywordsWithLocalIdentifiers({f.keywords.value("Beach")}, f.options()).firstObject();
    ASSERT_TRUE(f.library->performChangesAndWait([&] {
        // One request edits both values on every fetched photo. The whole-library list reads
        // neither; the favourites list reads the flag.
        const auto request = PHAssetChangeRequest::changeRequest(libraryPhotos(f));
        request->addKeywords({beach});
        request->setFavorite(true);
    }));
    ASSERT_TRUE(recorder->waitFor(1));
    const auto kept = recorder->last().changeDetails(whole);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->insertedIndexes().empty() && kept->removedIndexes().empty() && !kept->hasMoves());
    // Compares the shared lists themselves, not just their contents: an equal copy would not do.
    EXPECT_EQ(kept->fetchResultAfterChanges().data()->sharedIds(), whole.data()->sharedIds());
    // The favourites list filters by the flag: its photos are looked up again.
    const auto refetched = recorder->last().changeDetails(favourites);
    ASSERT_TRUE(refetched);
    // Every fetched photo is a favourite now, so the list grows from 3 rows to the 7 of the whole
    // library.
    EXPECT_EQ(refetched->fetchResultAfterChanges().count(), whole.count());
    // Its rows differ, so it needs a list of its own and must leave the old result's list as it
    // was.
    EXPECT_NE(refetched->fetchResultAfterChanges().data()->sharedIds(), favourites.data()->sharedIds());
}

} // namespace
