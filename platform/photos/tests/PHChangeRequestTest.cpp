/*
 * Checks the writing side of the library: photos, keywords, albums and folders are changed through
 * request objects, and the outcome is read back with new fetches. A test asks for requests inside
 * a block, the library carries the block out as one transaction, and one request that cannot be
 * met undoes the whole block. Requests exist only inside such a block, though what one has changed
 * can be read from it afterwards. Later tests cover injected failures, the end of the process and
 * missing authorization.
 */
#include "ChangeRecorder.h"
#include "PhotoFixture.h"

#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHCollectionListChangeRequest.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHKeywordChangeRequest.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace {

// Gives each test its own library and short ways to reach its objects. Objects are fetched on each
// call, so a value read after a change comes from the library and not from an object obtained
// before it.
class PHChangeRequestTest : public ::testing::Test {
protected:
    PhotoFixture f;

    // Null for a photo in the trash, because the fetch does not find it.
    PHAssetPtr asset(int index) const { return PHAsset::fetchAssets({f.photo(index)}, f.options()).firstObject(); }
    PHKeywordPtr keyword(const QString& title) const
    {
        return PHKeyword::fetchKeywordsWithLocalIdentifiers({f.keywords.value(title)}, f.options()).firstObject();
    }
    PHCollectionListPtr folder(const QString& title) const
    {
        return PHCollectionList::fetchCollectionLists({f.collections.value(title)}, f.options()).firstObject();
    }
    // Titles in the order of the fetch; a keyword without a title shows as "-", which keeps its
    // place visible in a comparison.
    QStringList keywordTitlesOf(int index) const
    {
        QStringList titles;
        for (const auto& k : PHKeyword::fetchKeywordsForAsset(*asset(index), f.options()))
            titles.append(k->title().value_or("-"));
        return titles;
    }
    QStringList childTitles(const PHFetchResult<PHCollection>& result) const
    {
        QStringList titles;
        for (const auto& c : result)
            titles.append(c->localizedTitle().value_or("-"));
        return titles;
    }
    // Waits until the block is applied or refused and tells which. The block runs on another
    // thread, but this call outlasts it, so a block may capture local variables by reference.
    bool change(std::function<void()> block, PHError* error = nullptr)
    {
        return f.library->performChangesAndWait(std::move(block), error);
    }
};

TEST_F(PHChangeRequestTest, PhotoProperties)
{
    // Four photos are changed in one block, each by its own request, to show that the values do
    // not get mixed up between them.
    ASSERT_TRUE(change([&] {
        auto request = PHAssetChangeRequest::changeRequest(*asset(1));
        request->setTitle(QStringLiteral("New title"));
        request->setFavorite(true);
        PHLocation location(1.5, 2.5);
        location.altitude = 12;
        request->setLocation(location);
        // No value removes the title, while an empty string, as for photo 3 below, is kept as a
        // title.
        PHAssetChangeRequest::changeRequest(*asset(0))->setTitle(std::nullopt);
        PHAssetChangeRequest::changeRequest(*asset(2))->setLocation(std::nullopt);
        PHAssetChangeRequest::changeRequest(*asset(3))->setTitle(QString()); // empty stays empty, not absent
    }));
    auto p1 = asset(1);
    EXPECT_EQ(p1->title(), QStringLiteral("New title"));
    EXPECT_TRUE(p1->isFavorite());
    ASSERT_TRUE(p1->location());
    EXPECT_EQ(p1->location()->latitude, 1.5);
    EXPECT_EQ(p1->location()->altitude, 12);
    EXPECT_TRUE(p1->reverseLocation().isValid);
    EXPECT_EQ(p1->reverseLocation().placeNames, QStringList()) << "in the gulf, far from cities: named, without names";
    EXPECT_FALSE(asset(0)->title());
    EXPECT_FALSE(asset(2)->location());
    // A missing title would fail here, since an optional without a value equals no string. Qt
    // itself takes null and empty strings as equal, so the check is about the title being there.
    EXPECT_EQ(asset(3)->title(), QString(""));
}

// Writing a location names its place at once: the nearest bundled city and its country, the ocean far out at sea.
TEST_F(PHChangeRequestTest, WrittenLocationsArePlacedAtOnce)
{
    const struct {
        PHLocation location;
        QStringList names;
    } cases[] = {
        {PHLocation(48.857, 2.352), {QStringLiteral("Paris"), QStringLiteral("France")}},
        {PHLocation(47.37, 8.54), {QStringLiteral("Zürich"), QStringLiteral("Switzerland")}},
        {PHLocation(0, -140), {QStringLiteral("South Pacific Ocean")}},
    };
    for (const auto& c : cases) {
        // All cases write to the same photo, so each place has to replace the one before.
        ASSERT_TRUE(change([&] { PHAssetChangeRequest::changeRequest(*asset(1))->setLocation(c.location); }));
        const auto place = asset(1)->reverseLocation();
        EXPECT_TRUE(place.isValid);
        EXPECT_EQ(place.placeNames, c.names) << c.location.latitude;
    }
    // This relies on the order of the table: the photo still has the location of the last case,
    // out in the ocean.
    EXPECT_EQ(asset(1)->reverseLocation().postalAddress, std::nullopt) << "no city, no address";
    ASSERT_TRUE(change([&] { PHAssetChangeRequest::changeRequest(*asset(1))->setLocation(PHLocation(48.857, 2.352)); }));
    ASSERT_TRUE(asset(1)->reverseLocation().postalAddress);
    EXPECT_EQ(asset(1)->reverseLocation().postalAddress->isoCountryCode, QStringLiteral("FR"));
    ASSERT_TRUE(change([&] { PHAssetChangeRequest::changeRequest(*asset(1))->setLocation(std::nullopt); }));
    // Without a location there is no list of names at all. That differs from a location without
    // known names, which has an empty list.
    EXPECT_FALSE(asset(1)->reverseLocation().placeNames);
}

// Changes large enough to outgrow the write-ahead log's checkpoint length several times: the log is copied into the
// database beside the changes, and every change is read back as made, also a failed one in between.
TEST_F(PHChangeRequestTest, ChangesOutgrowingTheLogStayReadable)
{
    // 24 titles of 300,000 letters make about 7.2 million characters written in all. Even rounds
    // write to photo 0 and odd ones to photo 1, so each title is replaced two rounds later.
    for (int round = 0; round < 24; ++round) {
        // The letter runs from a to x without repeating, so a title left over from an earlier
        // round cannot pass for the new one.
        const QString title = QStringLiteral("round %1 ").arg(round) + QString(300000, QLatin1Char('a' + round % 26));
        ASSERT_TRUE(change([&] { PHAssetChangeRequest::changeRequest(*asset(round % 2))->setTitle(title); }));
        EXPECT_EQ(asset(round % 2)->title(), title);
        if (round == 12) {
            // Round 12 is even, so photo 0 has just received its long title when the failing
            // change aims at the same photo. Only the next transaction fails; round 13 has to
            // succeed again.
            f.library->failNextTransactionForTesting(PHError{QStringLiteral("test"), 1, QStringLiteral("failed")});
            EXPECT_FALSE(change([&] { PHAssetChangeRequest::changeRequest(*asset(0))->setTitle(QStringLiteral("lost")); }));
            EXPECT_NE(asset(0)->title(), QStringLiteral("lost"));
        }
    }
}

TEST_F(PHChangeRequestTest, KeywordsOnPhotosAndPlaceholders)
{
    ASSERT_TRUE(change([&] {
        auto create = PHKeywordChangeRequest::creationRequestForKeyword();
        create->setTitle(QStringLiteral("Holiday"));
        create->setShortcut(QStringLiteral("h"));
        // The keyword does not exist until the block is applied. The placeholder stands for it, so
        // other requests in the same block can already put it on photos.
        const PHObjectPtr placeholder = create->placeholderForCreatedKeyword();
        for (int i : {0, 1, 2})
            PHAssetChangeRequest::changeRequest(*asset(i))->addKeywords({placeholder});
        PHAssetChangeRequest::changeRequest(*asset(0))->removeKeywords({keyword("3 Star")});
        PHAssetChangeRequest::changeRequest(*asset(1))->addKeywords({}); // an empty list is allowed
    }));
    auto holiday = PHKeyword::fetchKeywords(QStringList{"Holiday"}, f.options());
    ASSERT_EQ(holiday.count(), 1);
    EXPECT_EQ(holiday.firstObject()->shortcut(), QStringLiteral("h"));
    // The photos come in the library's order, p1 p2 p0, and not in the order 0, 1, 2 in which they
    // received the keyword.
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssetsForKeywords({holiday.firstObject()}, f.options())), "p1 p2 p0");
    EXPECT_EQ(keywordTitlesOf(0), QStringList({"Beach", "Holiday"}));

    // Renaming, clearing the shortcut, and deleting a keyword takes it off every photo.
    ASSERT_TRUE(change([&] {
        auto request = PHKeywordChangeRequest::changeRequest(*holiday.firstObject());
        request->setTitle(QStringLiteral("Vacation"));
        request->setShortcut(std::nullopt);
        PHKeywordChangeRequest::deleteKeywords({keyword("Beach")});
        PHKeywordChangeRequest::deleteKeywords({});
    }));
    auto vacation = PHKeyword::fetchKeywords(QStringList{"Vacation"}, f.options());
    ASSERT_EQ(vacation.count(), 1);
    EXPECT_FALSE(vacation.firstObject()->shortcut());
    EXPECT_EQ(keywordTitlesOf(0), QStringList({"Vacation"}));
    // Only "Beach" was deleted. The fixture also has a keyword "beach", which must not be found
    // under this title, so the search minds the case.
    EXPECT_TRUE(PHKeyword::fetchKeywords(QStringList{"Beach"}, f.options()).isEmpty());
}

// A request about many photos changes them all with one statement per value and knows which of them it changed: a
// photo that had the value already does not count. Photos of the library's order, picked by position.
TEST_F(PHChangeRequestTest, ManyPhotosAtOnce)
{
    const PHFetchResult<PHAsset> all = PHAsset::fetchAssets(f.options());
    ASSERT_EQ(f.photoIndexes(all), "p6 p3 p1 p2 p0 p7 p8");
    // A range is a first position and the position after the last: {1, 5} picks 1 to 4 out of the
    // seven photos.
    const PHAssetSubset picked(all, {{1, 5}}); // p3 p1 p2 p0
    // Declared outside the block, because the changed photos are read from the requests after the
    // block has been applied.
    std::shared_ptr<PHAssetChangeRequest> favourite, beach, title, location;
    ASSERT_TRUE(change([&] {
        favourite = PHAssetChangeRequest::changeRequest(picked);
        favourite->setFavorite(true);
        // A request keeps one set of changed photos, so each value gets a request of its own; with
        // one request for all, the sets could not be told apart.
        beach = PHAssetChangeRequest::changeRequest(picked);
        beach->removeKeywords({keyword("Beach")});
        title = PHAssetChangeRequest::changeRequest(picked);
        title->setTitle(QStringLiteral("Coffee"));
        location = PHAssetChangeRequest::changeRequest(picked);
        location->setLocation(PHLocation(48.857, 2.352));
    }));
    // Turns a set of rows back into the fixture's names, in the order of their numbers and not of
    // the library. A photo that cannot be fetched is looked up as row 0, which belongs to no
    // photo.
    const auto indexes = [&](const PHAssetSubset& subset) {
        QStringList found;
        for (int i = 0; i < 9; ++i)
            if (subset.contains(asset(i) ? asset(i)->rowId() : 0))
                found.append(QStringLiteral("p%1").arg(i));
        return found.join(' ');
    };
    // Of the four picked, p0 and p3 were favourites before, so only p1 and p2 count. In the same
    // way p1 and p2 never had the keyword Beach, and p2 was already called "Coffee". None had this
    // exact location, so there all four count.
    EXPECT_EQ(indexes(favourite->changedAssets()), "p1 p2");
    EXPECT_EQ(indexes(beach->changedAssets()), "p0 p3");
    EXPECT_EQ(indexes(title->changedAssets()), "p0 p1 p3");
    EXPECT_EQ(indexes(location->changedAssets()), "p0 p1 p2 p3");
    for (int i : {0, 1, 2, 3}) {
        SCOPED_TRACE(i);
        const PHAssetPtr photo = asset(i);
        EXPECT_TRUE(photo->isFavorite());
        EXPECT_EQ(photo->title(), QStringLiteral("Coffee"));
        ASSERT_TRUE(photo->location());
        EXPECT_EQ(photo->reverseLocation().placeNames.value_or(QStringList()).value(0), QStringLiteral("Paris"));
        EXPECT_FALSE(keywordTitlesOf(i).contains(QStringLiteral("Beach")));
    }
    // The others are as they were.
    EXPECT_EQ(keywordTitlesOf(8), QStringList({"Beach", "beach"}));
    EXPECT_FALSE(asset(8)->isFavorite());
    EXPECT_EQ(asset(6)->title(), QStringLiteral("Zebra"));

    // A photo that is a favourite already does not count; outside a block, or for nothing, there is no request.
    std::shared_ptr<PHAssetChangeRequest> again;
    ASSERT_TRUE(change([&] {
        // Positions 5 to 8 are asked for, but the list of seven ends at 6. The two positions
        // without a photo are left out and do not make the request fail.
        again = PHAssetChangeRequest::changeRequest(PHAssetSubset(all, {{5, 9}})); // p7 p8, and past the end
        again->setFavorite(true);
        EXPECT_FALSE(PHAssetChangeRequest::changeRequest(PHAssetSubset()));
    }));
    // p7 was a favourite already, which leaves p8.
    EXPECT_EQ(indexes(again->changedAssets()), "p8");
    EXPECT_FALSE(PHAssetChangeRequest::changeRequest(picked));
}

// A change to many photos keeps what each changed photo had, compactly; giving it back is a change of its own that
// keeps, in turn, what it replaced: undo and redo as rows and values, every photo its own (duplicates, none).
TEST_F(PHChangeRequestTest, ManyPhotosGetTheirOwnValuesBack)
{
    const PHFetchResult<PHAsset> all = PHAsset::fetchAssets(f.options());
    const PHAssetSubset every(all, {{0, all.count()}});
    // The numbers of the seven photos the library lists. The readers below go through them in this
    // fixed order, so equal texts mean that each photo has its own value back.
    const std::vector<int> shown = {0, 1, 2, 3, 6, 7, 8};
    const auto titles = [&] {
        QStringList found;
        for (int i : shown)
            found.append(asset(i)->title().value_or(QStringLiteral("-")));
        return found.join(',');
    };
    // Includes the first place name beside the coordinates, so a restored location must bring its
    // place back too.
    const auto places = [&] {
        QStringList found;
        for (int i : shown) {
            const PHAssetPtr photo = asset(i);
            found.append(photo->location() ? QStringLiteral("%1 %2 %3")
                                                 .arg(photo->location()->latitude, 0, 'f', 3)
                                                 .arg(photo->location()->longitude, 0, 'f', 3)
                                                 .arg(photo->reverseLocation().placeNames.value_or(QStringList()).value(0))
                                           : QStringLiteral("-"));
        }
        return found.join(',');
    };
    const auto everyPhoto = [&](const QString& value) {
        QStringList values;
        for (size_t i = 0; i < shown.size(); ++i)
            values.append(value);
        return values.join(',');
    };
    const struct Case {
        const char* name;
        std::function<void(PHAssetChangeRequest&)> set;
        std::function<QString()> read;
        QString changed;
        // Seven photos less those that had the value already. One was called "Coffee", so 7 - 1 =
        // 6; two had no title, which gives 5; none had this location, so 7; and only 3 had a
        // location to lose. The numbers hold because each case ends with the library as it was at
        // the start.
        int replaced; // photos whose value changed
    } cases[] = {
        {"a title", [](PHAssetChangeRequest& r) { r.setTitle(QStringLiteral("Coffee")); }, titles,
         everyPhoto(QStringLiteral("Coffee")), 6},
        {"no title", [](PHAssetChangeRequest& r) { r.setTitle(std::nullopt); }, titles, everyPhoto(QStringLiteral("-")), 5},
        {"a location", [](PHAssetChangeRequest& r) { r.setLocation(PHLocation(48.857, 2.352)); }, places,
         everyPhoto(QStringLiteral("48.857 2.352 Paris")), 7},
        {"no location", [](PHAssetChangeRequest& r) { r.setLocation(std::nullopt); }, places,
         everyPhoto(QStringLiteral("-")), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = c.read();
        std::shared_ptr<PHAssetChangeRequest> done;
        ASSERT_TRUE(change([&] {
            done = PHAssetChangeRequest::changeRequest(every);
            c.set(*done);
        }));
        EXPECT_EQ(c.read(), c.changed);
        // Holds the earlier values of just the photos that were changed. A photo that had the new
        // value already is not in it and is left alone when the values are given back.
        const PHAssetValues old = done->replacedValues();
        EXPECT_EQ(old.count(), c.replaced);
        EXPECT_EQ(done->changedAssets().count(), c.replaced);

        // Asks for a request about exactly the photos the values belong to, gives the values back
        // and returns what was overwritten in doing so. That return value is what the next step in
        // the other direction needs.
        const auto restore = [&](const PHAssetValues& values) {
            std::shared_ptr<PHAssetChangeRequest> request;
            EXPECT_TRUE(change([&] {
                request = PHAssetChangeRequest::changeRequest(values.assets());
                request->restoreValues(values);
            }));
            return request ? request->replacedValues() : PHAssetValues();
        };
        // Undoing replaces the new values, so what comes back from it is the material for the
        // redo, with the same number of photos.
        const PHAssetValues redo = restore(old);
        EXPECT_EQ(c.read(), before) << "undone";
        EXPECT_EQ(redo.count(), c.replaced);
        const PHAssetValues undo = restore(redo);
        EXPECT_EQ(c.read(), c.changed) << "redone";
        // The third step uses values that were themselves kept by a redo, which shows that the
        // chain can go on. It also puts the library back for the next case.
        restore(undo);
        EXPECT_EQ(c.read(), before) << "undone again";
    }
}

TEST_F(PHChangeRequestTest, TrashAndRestore)
{
    // Kept from before the deletion: once the photo is in the trash a fetch no longer gives an
    // object to restore it with.
    auto p0 = asset(0);
    ASSERT_TRUE(change([&] { PHAssetChangeRequest::deleteAssets({p0}); }));
    EXPECT_EQ(PHAsset::fetchAssets({f.photo(0)}, f.options()).count(), 0);
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*f.album("Paris"), f.options())), "p7 p3");
    // The fixture starts with one photo in the trash, p4, and p0 joins it.
    EXPECT_EQ(f.library->trashedAssetCount(), 2);
    ASSERT_TRUE(change([&] { PHAssetChangeRequest::undeleteAssets({p0}); }));
    // p0 is back at the front of the album and not at its end: the place in the album is kept
    // while the photo is in the trash.
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*f.album("Paris"), f.options())), "p0 p7 p3");
    EXPECT_TRUE(QFile::exists(f.dir.path())); // originals are never touched; the fixture's are not even real
}

TEST_F(PHChangeRequestTest, AlbumEditsAndMovesAsRemoveThenInsert)
{
    auto paris = f.album("Paris"); // p0 p7 p3 (and trashed p4)
    auto parisPhotos = PHAsset::fetchAssets(*paris, f.options());
    // The target position counts in the list after the moved photos have been taken out. Moving
    // {0, 1} to 1 in "p0 p7 p3" first leaves "p3"; position 1 is then its end, giving "p3 p0 p7".
    // A position past the end, such as 99, means the end.
    const struct {
        const char* name;
        std::function<void(PHAssetCollectionChangeRequest&)> edit;
        const char* expected;
    } cases[] = {
        {"move first to end", [](auto& r) { r.moveAssets({0}, 2); }, "p7 p3 p0"},
        {"move two to the end", [](auto& r) { r.moveAssets({0, 1}, 1); }, "p3 p0 p7"},
        {"out of range is clamped", [](auto& r) { r.moveAssets({2}, 99); }, "p0 p7 p3"},
        {"move last to top", [](auto& r) { r.moveAssets({2}, 0); }, "p3 p0 p7"},
        {"move to the middle", [](auto& r) { r.moveAssets({0}, 1); }, "p7 p0 p3"},
    };
    for (const auto& c : cases) {
        // A new library for each case, so that each move starts from "p0 p7 p3".
        PhotoFixture fresh;
        auto album = fresh.album("Paris");
        auto photos = PHAsset::fetchAssets(*album, fresh.options());
        ASSERT_TRUE(fresh.library->performChangesAndWait([&] {
            // The photos are passed along because the positions refer to them; the trashed p4,
            // which the album also holds, is not among them.
            c.edit(*PHAssetCollectionChangeRequest::changeRequest(*album, photos));
        })) << c.name;
        EXPECT_EQ(fresh.photoIndexes(PHAsset::fetchAssets(*album, fresh.options())), c.expected) << c.name;
    }

    ASSERT_TRUE(change([&] {
        auto request = PHAssetCollectionChangeRequest::changeRequest(*paris, parisPhotos);
        // Each position counts with the earlier insertions already made: p1 goes to 0, giving "p1
        // p0 p7 p3", then p2 to 2, giving "p1 p0 p2 p7 p3". Removing p7 afterwards leaves "p1 p0
        // p2 p3".
        request->insertAssets({asset(1), asset(2)}, {0, 2});
        request->removeAssets({asset(7)});
        // p0 is in the album already and keeps its place; only p8 is added at the end.
        request->addAssets({asset(8), asset(0)});
        request->setTitle(QStringLiteral("Paris!"));
        request->setCustomSortKey(PHAlbumSortKey::Title);
        request->setCustomSortAscending(false);
    }));
    // The fixture still finds the album under its first name, although its title is now different.
    auto renamed = f.album("Paris");
    EXPECT_EQ(renamed->localizedTitle(), QStringLiteral("Paris!"));
    EXPECT_EQ(renamed->customSortKey(), PHAlbumSortKey::Title);
    EXPECT_FALSE(renamed->customSortAscending());
    // Shown by title, descending (literal comparison, untitled last); the manual order stays underneath.
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*renamed, f.options())), "p3 p0 p2 p8 p1");
    // Going back to the manual order brings out the result of the insertions and the removal, so
    // sorting by title did not overwrite it.
    ASSERT_TRUE(change([&] { PHAssetCollectionChangeRequest::changeRequest(*renamed)->setCustomSortKey(PHAlbumSortKey::Manual); }));
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*f.album("Paris"), f.options())), "p1 p0 p2 p3 p8");
}

TEST_F(PHChangeRequestTest, AlbumsThatCannotBeEditedGiveNoRequest)
{
    // An album that cannot be edited gives a null request at once, inside the block. Requests that
    // are given but receive no instructions do no harm, and the block as a whole succeeds.
    ASSERT_TRUE(change([&] {
        using Sub = PHAssetCollectionSubtype;
        auto recents = PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum, Sub::SmartAlbumUserLibrary, f.options());
        EXPECT_FALSE(PHAssetCollectionChangeRequest::changeRequest(*recents.firstObject()));
        EXPECT_FALSE(PHAssetCollectionChangeRequest::changeRequest(*f.album("Shared theirs")));
        EXPECT_TRUE(PHAssetCollectionChangeRequest::changeRequest(*f.album("Shared mine")));
        // A transient album only wraps a fetch result and is not stored in the library, so there
        // is nothing to edit.
        auto transient = PHAssetCollection::transientAssetCollection(PHAsset::fetchAssets(f.options()), "Library");
        EXPECT_FALSE(PHAssetCollectionChangeRequest::changeRequest(*transient));
        EXPECT_TRUE(PHAssetCollectionChangeRequest::changeRequest(*f.album("Favs")));
    }));
    // Outside a change block nothing can be requested.
    EXPECT_FALSE(PHAssetChangeRequest::changeRequest(*asset(0)));
    EXPECT_FALSE(PHKeywordChangeRequest::creationRequestForKeyword());
}

TEST_F(PHChangeRequestTest, NewAlbumWithPhotosIntoAFolder)
{
    auto trips = folder("Trips");
    auto children = PHCollection::fetchCollectionsInCollectionList(*trips, f.options());
    ASSERT_TRUE(change([&] {
        auto create = PHAssetCollectionChangeRequest::creationRequestForAssetCollection(QStringLiteral("Rome"));
        create->addAssets({asset(2), asset(0)});
        // The placeholder lets the album be put into the folder in the same block that creates it.
        PHCollectionListChangeRequest::changeRequest(*trips, children)->insertChildCollections({create->placeholderForCreatedAssetCollection()}, {0});
    }));
    auto after = PHCollection::fetchCollectionsInCollectionList(*trips, f.options());
    EXPECT_EQ(childTitles(after), QStringList({"Rome", "Paris", "Nested"}));
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*after.firstObject()->asAssetCollection(), f.options())), "p2 p0");
    // The new album is in the folder only. Without the insertion it would have been placed at the
    // top level.
    EXPECT_EQ(childTitles(PHCollectionList::fetchTopLevelUserCollections(f.options())), QStringList({"Trips", "Mixed"}));

    // Photos by their rows keep the order they were picked in: positions of a list, not the library's row order.
    const PHFetchResult<PHAsset> all = PHAsset::fetchAssets(f.options());
    ASSERT_EQ(f.photoIndexes(all), "p6 p3 p1 p2 p0 p7 p8");
    ASSERT_TRUE(change([&] {
        auto create = PHAssetCollectionChangeRequest::creationRequestForAssetCollection(QStringLiteral("Picked"));
        // The ranges pick positions 1 and 2, then 4 and 5: p3 p1 and p0 p7. The last range starts
        // beyond the seven photos and adds nothing.
        create->addAssets(PHOrderedAssets(all, {{1, 3}, {4, 6}, {9, 12}}));
        PHCollectionListChangeRequest::changeRequest(*trips)->insertChildCollections({create->placeholderForCreatedAssetCollection()}, {0});
    }));
    const auto picked = PHCollection::fetchCollectionsInCollectionList(*trips, f.options()).firstObject();
    ASSERT_EQ(picked->localizedTitle(), QStringLiteral("Picked"));
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*picked->asAssetCollection(), f.options())), "p3 p1 p0 p7");
}

TEST_F(PHChangeRequestTest, FoldersRearrangeAndRefuseCycles)
{
    PHFetchOptions withSmart = f.options();
    withSmart.setIncludeUserSmartAlbums(true);
    // The smart album is left out of the list handed to the request but included when the outcome
    // is read, to see what becomes of a child the request was not shown.
    auto top = PHCollectionList::fetchTopLevelUserCollections(f.options()); // Trips, Mixed (Favs left out)
    ASSERT_TRUE(change([&] {
        auto request = PHCollectionListChangeRequest::changeRequestForTopLevelCollectionListUserCollections(top);
        // A failed ASSERT leaves only the block here, not the test, because it returns from the
        // function it is written in.
        ASSERT_TRUE(request);
        // Position 1 is Mixed, which goes before Trips. Favs is not in this list and stays behind
        // both, and the new folder comes last.
        request->moveChildCollections({1}, 0);
        auto create = PHCollectionListChangeRequest::creationRequestForCollectionList(QStringLiteral("Empty"));
        ASSERT_TRUE(create);
    }));
    EXPECT_EQ(childTitles(PHCollectionList::fetchTopLevelUserCollections(withSmart)),
              QStringList({"Mixed", "Trips", "Favs", "Empty"}));

    // A folder into its own subfolder fails as a whole; nothing of the block happens.
    auto trips = folder("Trips");
    auto nested = folder("Nested");
    PHError error;
    EXPECT_FALSE(change([&] {
        PHCollectionListChangeRequest::changeRequest(*trips)->setTitle(QStringLiteral("Renamed"));
        // Nested lies inside Trips, so this would make Trips its own descendant. The new title
        // requested just before must be lost with it.
        PHCollectionListChangeRequest::changeRequest(*nested)->addChildCollections({trips});
    }, &error));
    EXPECT_EQ(error.code, PHErrorCode::InvalidHierarchy);
    EXPECT_EQ(folder("Trips")->localizedTitle(), QStringLiteral("Trips"));
    // A folder into itself is the shortest cycle and is refused as well.
    EXPECT_FALSE(change([&] { PHCollectionListChangeRequest::changeRequest(*trips)->addChildCollections({trips}); }));

    // Moving an album out of a folder to the top level, and deleting a folder with its contents.
    ASSERT_TRUE(change([&] {
        auto mixedTop = PHCollectionList::fetchTopLevelUserCollections(f.options());
        // The order matters: Deep lies inside Trips and has to be moved out before the next
        // request deletes the folder with its contents.
        PHCollectionListChangeRequest::changeRequestForTopLevelCollectionListUserCollections(mixedTop)->insertChildCollections({f.album("Deep")}, {0});
        PHCollectionListChangeRequest::deleteCollectionLists({folder("Trips")});
    }));
    EXPECT_EQ(childTitles(PHCollectionList::fetchTopLevelUserCollections(f.options())), QStringList({"Deep", "Mixed", "Empty"}));
    // Paris was left in the folder and went with it, but its photos belong to the library and are
    // still counted below.
    EXPECT_FALSE(f.album("Paris"));
    EXPECT_EQ(PHAsset::fetchAssets(f.options()).count(), 7); // photos stay
}

TEST_F(PHChangeRequestTest, FailedChangeChangesNothing)
{
    auto p0 = asset(0);
    PHError error;
    f.library->failNextTransactionForTesting({"TestDomain", 42, "injected"});
    EXPECT_FALSE(change([&] { PHAssetChangeRequest::changeRequest(*p0)->setTitle(QStringLiteral("Lost")); }, &error));
    // The injected error reaches the caller unchanged, with its own domain and code.
    EXPECT_EQ(error.domain, "TestDomain");
    EXPECT_EQ(error.code, 42);
    EXPECT_EQ(asset(0)->title(), QStringLiteral("Sunset"));

    // A request about an object that is gone fails the whole block.
    auto beach = keyword("Beach");
    // The object stays usable after its keyword is deleted, which makes it possible to ask for
    // something that can no longer be done.
    ASSERT_TRUE(change([&] { PHKeywordChangeRequest::deleteKeywords({beach}); }));
    EXPECT_FALSE(change([&] {
        // This request alone would be valid. It comes first, so the failure of the next one has to
        // take it back.
        PHAssetChangeRequest::changeRequest(*p0)->setTitle(QStringLiteral("Lost"));
        PHAssetChangeRequest::changeRequest(*p0)->addKeywords({beach});
    }, &error));
    EXPECT_EQ(error.code, PHErrorCode::InvalidRequest);
    EXPECT_EQ(asset(0)->title(), QStringLiteral("Sunset"));

    // An empty block succeeds and changes nothing.
    EXPECT_TRUE(change([] {}));
}

// At the end of the process the changes still under way are given up: the one being written is rolled back whole,
// those queued after it are not applied, and their completions say so.
TEST_F(PHChangeRequestTest, ChangesGivenUpAtTheEndAreRolledBackWholeAndNoneFollows)
{
    const PHFetchResult<PHAsset> all = PHAsset::fetchAssets(f.options());
    const PHAssetSubset everything(all, {{0, all.count()}});
    const auto favourites = [&] {
        int count = 0;
        for (const PHAssetPtr& photo : PHAsset::fetchAssets(f.options()))
            count += photo->isFavorite() ? 1 : 0;
        return count;
    };
    const int before = favourites();
    // At least one photo must not be a favourite yet; otherwise the change below would leave the
    // count as it is and a missing rollback would go unnoticed.
    ASSERT_LT(before, all.count());
    const PHAssetPtr p0 = asset(0);
    const PHAssetPtr p2 = asset(2);

    // The first change waits inside its transaction, its statements run, until the end gives up on it.
    std::atomic<bool> writing = false;
    // Holds the transaction open until the library gives up its changes. The limit of 20 seconds
    // keeps a failing test from hanging here.
    f.library->setTransactionHookForTesting([&] {
        writing = true;
        QDeadlineTimer guard(20000);
        while (!f.library->changesAbandoned() && !guard.hasExpired())
            QThread::msleep(1);
    });
    // Written on the library's thread and read by the test. The atomic flag is set last, so when
    // it is seen the other two values are complete. "ok" starts as true, so a completion that
    // never came could not pass as a failure.
    struct Outcome {
        std::atomic<bool> done = false;
        bool ok = true;
        PHError error;
    };
    Outcome first, second;
    // Makes a completion that writes into the given outcome, which therefore has to exist until
    // the completion has been called.
    const auto told = [](Outcome& outcome) {
        return [&outcome](bool ok, const PHError& error) {
            outcome.ok = ok;
            outcome.error = error;
            outcome.done = true;
        };
    };
    f.library->performChanges([&] {
        PHAssetChangeRequest::changeRequest(everything)->setFavorite(true);
        PHAssetChangeRequest::changeRequest(*p0)->setTitle(QStringLiteral("Lost"));
    }, told(first));
    // Queued while the first change is held up by the hook, so it has not begun when the end
    // comes.
    f.library->performChanges([&] { PHAssetChangeRequest::changeRequest(*p2)->setTitle(QStringLiteral("Lost too")); },
                              told(second));
    QDeadlineTimer guard(20000);
    // The end must come while the first change is in its transaction, so the test goes on only
    // when the hook reports that it was reached.
    while (!writing && !guard.hasExpired())
        QThread::msleep(1);
    ASSERT_TRUE(writing);

    // With no time allowed, the open changes are given up and the call returns false. Both
    // completions have been called by the time it returns, so the next line checks them without
    // waiting.
    EXPECT_FALSE(f.library->finishChanges(0));
    ASSERT_TRUE(first.done && second.done);
    EXPECT_FALSE(first.ok);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(first.error.code, PHErrorCode::Internal);
    EXPECT_EQ(favourites(), before);
    EXPECT_EQ(asset(0)->title(), QStringLiteral("Sunset"));
    EXPECT_EQ(asset(2)->title(), QStringLiteral("Coffee"));
    // Nor is any later change applied.
    EXPECT_FALSE(change([&] { PHAssetChangeRequest::changeRequest(*p2)->setTitle(QStringLiteral("Later")); }));
    EXPECT_EQ(asset(2)->title(), QStringLiteral("Coffee"));
}

// Changes that complete within the wait are all applied.
TEST_F(PHChangeRequestTest, ChangesFinishedAtTheEndAreKept)
{
    const PHAssetPtr p0 = asset(0);
    std::atomic<bool> done = false;
    // Returns at once, so the change may still be open when finishChanges() is called. That call
    // waits up to a minute and returns true only after the completion has run, which is why "done"
    // can be read right after it.
    f.library->performChanges([&] { PHAssetChangeRequest::changeRequest(*p0)->setTitle(QStringLiteral("Kept")); },
                              [&](bool ok, const PHError&) { done = ok; });
    EXPECT_TRUE(f.library->finishChanges(60000));
    EXPECT_TRUE(done);
    EXPECT_FALSE(f.library->changesAbandoned());
    EXPECT_EQ(asset(0)->title(), QStringLiteral("Kept"));
}

TEST_F(PHChangeRequestTest, ChangesNeedAuthorization)
{
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Denied);
    PHError error;
    EXPECT_FALSE(change([&] { PHAssetChangeRequest::changeRequest(*asset(0))->setFavorite(false); }, &error));
    EXPECT_EQ(error.code, PHErrorCode::NotAuthorized);
    // The override applies to the whole process and is taken back before the library is read
    // again. The checks above do not end the test when they fail, so this line is reached in that
    // case too.
    PHPhotoLibrary::setAuthorizationStatusForTesting(std::nullopt);
    // The photo is a favourite from the start, so it still being one shows that the refused change
    // was not applied.
    EXPECT_TRUE(asset(0)->isFavorite());
}

} // namespace
