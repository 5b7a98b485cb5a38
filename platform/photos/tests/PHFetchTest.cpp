/*
 * Pins down what fetches return for the photos, albums, folders and keywords of a small fixture
 * library. A test takes options bound to that library, may add a predicate or sort descriptors,
 * runs a fetch and compares photo names or identifiers as an ordered list, so both membership and
 * order count. Later tests turn to the results themselves: object identity, batches, index
 * look-ups, threads and injected failures. The expected strings lean on one another: "p6 p3 p1 p2
 * p0 p7 p8" is the library by creation date, and the rows of the predicate table are parts of it
 * in the same order.
 */
#include "PhotoFixture.h"

#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/internal/FetchQuery.h"

#include <atomic>
#include <thread>

namespace {

using Key = PHPredicate::Key;
using Op = PHPredicate::Operator;

// Flags and enumerated keys are both compared as integers, so a favourite is 1 and a photo that is
// none is 0.
PHPredicate eq(Key key, int value) { return PHPredicate::comparison(key, Op::Equal, value); }
PHPredicate keywordAny(const QString& title)
{
    // Counts the photo's keywords whose title equals the given one once case and accents are
    // folded, and asks for more than zero. A photo with two matching keywords therefore passes
    // just like a photo with one.
    return PHPredicate::keywordCount(Op::Equal, PHPredicate::CaseInsensitive | PHPredicate::DiacriticInsensitive, title,
                                     Op::Greater, 0);
}
PHPredicate keywordLikeOnce(const QString& pattern)
{
    // Here the title is a pattern in which * stands for any run of characters, and the count must
    // be exactly one. p8 shows the difference: it is found by keywordAny("BEACH") but not by
    // keywordLikeOnce("beach"), because more than one of its keywords matches.
    return PHPredicate::keywordCount(Op::Like, PHPredicate::CaseInsensitive | PHPredicate::DiacriticInsensitive,
                                     pattern, Op::Equal, 1);
}
// With no folding flags, case and accents matter: "beach" finds p1 and p8, while the folded test
// also finds p3 and p0.
PHPredicate keywordExact(const QString& title) { return PHPredicate::keywordCount(Op::Equal, 0, title, Op::Greater, 0); }

class PHFetchTest : public ::testing::Test {
protected:
    // GoogleTest makes a new test object for each test, so each one starts from a fresh fixture
    // and what one test adds to its library is not seen by the next.
    PhotoFixture f;
};

TEST_F(PHFetchTest, WholeLibraryInCreationOrderWithoutTrashOrSharedOnlyPhotos)
{
    auto result = PHAsset::fetchAssets(f.options());
    // p4 is in the trash and p5 is known only through a shared album, so seven of the nine photos
    // p0 to p8 remain. Other tests rely on this count of 7.
    EXPECT_EQ(f.photoIndexes(result), "p6 p3 p1 p2 p0 p7 p8");
}

TEST_F(PHFetchTest, PredicateTable)
{
    // The limit falls between p2 and p0 in creation order: the "created after" row starts at p0.
    const QDateTime jan4 = QDateTime(QDate(2020, 1, 4), QTime(12, 0), Qt::UTC);
    // Each row can be checked against the others. Cafe gives p1 p2 and beach gives p3 p1 p0 p8, so
    // excluding both leaves p6 p7. "Rating below 3" is the complement of the three star keywords,
    // so photos without any rating are in it too. An empty "and" holds for each photo and an empty
    // "or" for none. A comparison that the key does not support gives no photos rather than being
    // dropped, which would give the whole library.
    const struct {
        const char* name;
        PHPredicate predicate;
        const char* expected;
    } cases[] = {
        {"favourite", eq(Key::Favorite, 1), "p3 p0 p7"},
        {"not favourite", eq(Key::Favorite, 0), "p6 p1 p2 p8"},
        {"edited", PHPredicate::comparison(Key::AdjustmentsState, Op::NotEqual, 0), "p6 p3"},
        {"not edited (old key)", eq(Key::HasAdjustments, 0), "p1 p2 p0 p7 p8"},
        {"located", PHPredicate::isNotNil(Key::LocationData), "p6 p2 p0"},
        {"not located", PHPredicate::isNil(Key::LocationData), "p3 p1 p7 p8"},
        {"video", eq(Key::Kind, 1), "p2 p7"},
        {"video or image", PHPredicate::orPredicate({eq(Key::Kind, 1), eq(Key::Kind, 0)}), "p6 p3 p1 p2 p0 p7 p8"},
        {"media type", eq(Key::MediaType, 2), "p2 p7"},
        {"created after", PHPredicate::comparison(Key::CreationDate, Op::Greater, jan4), "p0 p7 p8"},
        {"keyword equal, folded, any", keywordAny("BEACH"), "p3 p1 p0 p8"},
        {"keyword diacritics folded", keywordAny("cafe"), "p1 p2"},
        {"keyword wildcard chars are literal", keywordAny("Be*ch"), "p6"},
        {"keyword like exactly once", keywordLikeOnce("beach"), "p3 p1 p0"},
        {"keyword like wildcard", keywordLikeOnce("b*"), "p6 p3 p1 p0"},
        {"keyword with quote and percent", keywordAny("50% \"off\""), "p7"},
        {"keyword exact only", keywordExact("beach"), "p1 p8"},
        {"include two", PHPredicate::andPredicate({keywordAny("beach"), keywordAny("3 star")}), "p0"},
        {"exclude", PHPredicate::notPredicate(PHPredicate::orPredicate({keywordAny("cafe"), keywordAny("beach")})),
         "p6 p7"},
        {"rating at least 3",
         PHPredicate::orPredicate({keywordExact("3 Star"), keywordExact("4 Star"), keywordExact("5 Star")}), "p3 p0"},
        {"rating below 3",
         PHPredicate::notPredicate(
             PHPredicate::orPredicate({keywordExact("3 Star"), keywordExact("4 Star"), keywordExact("5 Star")})),
         "p6 p1 p2 p7 p8"},
        {"favourite and keyword and not keyword",
         PHPredicate::andPredicate({eq(Key::Favorite, 1), keywordAny("beach"), PHPredicate::notPredicate(keywordAny("cafe"))}),
         "p3 p0"},
        {"empty and", PHPredicate::andPredicate({}), "p6 p3 p1 p2 p0 p7 p8"},
        {"empty or", PHPredicate::orPredicate({}), ""},
        {"unsupported: location compared with a number", PHPredicate::comparison(Key::LocationData, Op::Equal, 1), ""},
    };
    for (const auto& c : cases) {
        // Fresh options for each row keep the predicate of one case out of the next.
        PHFetchOptions options = f.options();
        options.setInternalPredicate(c.predicate);
        EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(options)), c.expected) << c.name;
    }
}

TEST_F(PHFetchTest, PublicIdentifierPredicateAndFetchByIdentifiersUseLibraryOrder)
{
    // The list is out of order on purpose and holds the trashed p4 and an identifier that matches
    // nothing. Both are left out without failing the fetch, and p7 p0 p3 comes back as p3 p0 p7,
    // in library order. The predicate form further down must give the same answer.
    const QStringList wanted{f.photo(7), f.photo(0), f.photo(4), QStringLiteral("bogus/L0/001"), f.photo(3)};
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(wanted, f.options())), "p3 p0 p7");
    PHFetchOptions options = f.options();
    options.setPredicate(PHPredicate::localIdentifierIn(wanted));
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(options)), "p3 p0 p7");
    // An empty list of identifiers means no photos; it is not read as "no restriction".
    EXPECT_TRUE(PHAsset::fetchAssets(QStringList(), f.options()).isEmpty());
}

TEST_F(PHFetchTest, SortDescriptorsComeFromTheAllowList)
{
    // The first descriptor decides and the next one breaks ties: favourites first gives p3 p0 p7,
    // then p6 p1 p2 p8, each group by creation date. A key that is not on the list is ignored, so
    // the last row falls back to the default order.
    const struct {
        QVector<PHSortDescriptor> sorts;
        const char* expected;
    } cases[] = {
        {{{"creationDate", false}}, "p8 p7 p0 p2 p1 p3 p6"},
        {{{"title", true}}, "p1 p7 p8 p2 p0 p6 p3"},
        {{{"favorite", false}, {"creationDate", true}}, "p3 p0 p7 p6 p1 p2 p8"},
        {{{"bogus; DROP TABLE asset", true}}, "p6 p3 p1 p2 p0 p7 p8"},
    };
    for (const auto& c : cases) {
        PHFetchOptions options = f.options();
        options.setSortDescriptors(c.sorts);
        EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(options)), c.expected) << c.sorts.first().key.toStdString();
    }
}

TEST_F(PHFetchTest, CollectionsKeepTheirOwnOrder)
{
    auto paris = f.album("Paris");
    ASSERT_TRUE(paris);
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*paris, f.options())), "p0 p7 p3"); // manual, without trash

    auto mixed = f.album("Mixed");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->customSortKey(), PHAlbumSortKey::CreationDate);
    EXPECT_FALSE(mixed->customSortAscending());
    // The album's own key and direction apply when the options carry no sort: its photos are p3 p1
    // p2 p0 by creation date, and descending turns that round.
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*mixed, f.options())), "p0 p2 p1 p3");

    // Own-order options ignore sort descriptors and still filter.
    PHFetchOptions sorted = f.options();
    sorted.setSortDescriptors({{"title", true}});
    // The helper derives options from the sorted ones but makes the album's order win. Paris holds
    // three favourites, so the filter removes nothing and the order alone tells the two fetches
    // apart: p0 p7 p3 is the manual order, p7 p0 p3 the order by title.
    PHFetchOptions own = PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(*paris, sorted);
    own.setInternalPredicate(eq(Key::Favorite, 1));
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*paris, own)), "p0 p7 p3");
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*paris, sorted)), "p7 p0 p3");

    auto favs = f.album("Favs");
    ASSERT_TRUE(favs);
    EXPECT_EQ(favs->assetCollectionSubtype(), PHAssetCollectionSubtype::SmartAlbumUserSmartAlbum);
    // A user smart album has no manual order here; its photos come in creation order, the same
    // answer as the favourite predicate gives.
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*favs, f.options())), "p3 p0 p7");

    auto shared = f.album("Shared mine");
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->isOwnedCloudSharedAlbum());
    // p5 is missing from a fetch of the whole library but appears when its shared album is asked
    // for.
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*shared, f.options())), "p5 p0");
}

TEST_F(PHFetchTest, SmartAlbumsOfTheLibrary)
{
    using Sub = PHAssetCollectionSubtype;
    auto recents = PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum, Sub::SmartAlbumUserLibrary,
                                                            f.options());
    ASSERT_EQ(recents.count(), 1);
    EXPECT_FALSE(recents.firstObject()->canPerformEditOperation(PHCollectionEditOperation::RearrangeContent));
    // This album holds the same seven photos as the whole library but in an order of its own, with
    // p6 after p2 instead of first. The recently added album below keeps that order and leaves out
    // p3.
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*recents.firstObject(), f.options())), "p3 p0 p1 p2 p6 p7 p8");

    auto added = PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum, Sub::SmartAlbumRecentlyAdded,
                                                          f.options());
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*added.firstObject(), f.options())), "p0 p1 p2 p6 p7 p8");

    auto shared = PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::Album, Sub::AlbumCloudShared, f.options());
    EXPECT_EQ(PhotoFixture::identifiersOf(shared),
              QStringList({f.collections["Shared mine"], f.collections["Shared theirs"]}));
    // The second shared album belongs to someone else, so adding content to it must be refused.
    // Ownership is what separates it from "Shared mine", since both come from the same subtype
    // fetch.
    EXPECT_FALSE(shared.objectAt(1)->isOwnedCloudSharedAlbum());
    EXPECT_FALSE(shared.objectAt(1)->canPerformEditOperation(PHCollectionEditOperation::AddContent));

    PHFetchOptions withSmart = f.options();
    withSmart.setIncludeUserSmartAlbums(true);
    // Smart albums made by the user are counted only on request: two built-in ones come without
    // the option, and Favs makes three with it.
    EXPECT_EQ(PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum, Sub::Any, f.options()).count(), 2);
    EXPECT_EQ(PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum, Sub::Any, withSmart).count(), 3);
}

TEST_F(PHFetchTest, FoldersAndTopLevel)
{
    PHFetchOptions withSmart = f.options();
    withSmart.setIncludeUserSmartAlbums(true);
    auto top = PHCollectionList::fetchTopLevelUserCollections(f.options());
    // Paris is absent because it sits inside the Trips folder; the top level lists just what has
    // no parent folder. Shared albums do not appear here either.
    EXPECT_EQ(PhotoFixture::identifiersOf(top), QStringList({f.collections["Trips"], f.collections["Mixed"]}));
    auto topWithSmart = PHCollectionList::fetchTopLevelUserCollections(withSmart);
    EXPECT_EQ(PhotoFixture::identifiersOf(topWithSmart),
              QStringList({f.collections["Trips"], f.collections["Mixed"], f.collections["Favs"]}));
    // A top-level result mixes folders and albums, so callers must ask each object which one it
    // is. The cast to the wrong kind gives null rather than an object to misuse.
    ASSERT_TRUE(top.firstObject()->asCollectionList());
    EXPECT_FALSE(top.firstObject()->asAssetCollection());
    EXPECT_TRUE(top.objectAt(1)->asAssetCollection());

    auto trips = top.firstObject()->asCollectionList();
    EXPECT_EQ(trips->collectionListType(), PHCollectionListType::Folder);
    EXPECT_TRUE(trips->canPerformEditOperation(PHCollectionEditOperation::Rename));
    auto children = PHCollection::fetchCollectionsInCollectionList(*trips, f.options());
    EXPECT_EQ(PhotoFixture::identifiersOf(children), QStringList({f.collections["Paris"], f.collections["Nested"]}));

    auto nested = PHCollectionList::fetchCollectionLists({f.collections["Nested"]}, f.options());
    ASSERT_EQ(nested.count(), 1);
    // Goes two folders down, from Trips to Nested to Deep. Fetching the children of Trips stops at
    // Nested, so each level needs a fetch of its own.
    auto deep = PHCollection::fetchCollectionsInCollectionList(*nested.firstObject(), f.options()).firstObject();
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->localizedTitle(), QStringLiteral("Deep"));
    auto parent = PHCollectionList::fetchCollectionListsContainingCollection(*deep, f.options());
    EXPECT_EQ(PhotoFixture::identifiersOf(parent), QStringList({f.collections["Nested"]}));
    // Trips is at the top, so the look-up of its parent answers with an empty result and not with
    // a root folder.
    EXPECT_TRUE(PHCollectionList::fetchCollectionListsContainingCollection(*trips, f.options()).isEmpty());
}

TEST_F(PHFetchTest, CollectionsContainingAPhotoAndKeyPhotos)
{
    auto p0 = PHAsset::fetchAssets({f.photo(0)}, f.options()).firstObject();
    ASSERT_TRUE(p0);
    // Favs shows p0 as well, but it is a smart album and so is not part of an answer for the type
    // Album.
    auto albums = PHAssetCollection::fetchAssetCollectionsContainingAsset(*p0, PHAssetCollectionType::Album, f.options());
    EXPECT_EQ(PhotoFixture::identifiersOf(albums),
              QStringList({f.collections["Paris"], f.collections["Mixed"], f.collections["Shared mine"]}));

    PHFetchOptions byDate = f.options();
    byDate.setSortDescriptors({{"creationDate", true}});
    // The key photo is the first one in the order that the options ask for. By date Paris runs p3
    // p0 p7, which gives p3; without a sort the manual order p0 p7 p3 gives p0. A predicate that
    // matches nothing leaves no key photo.
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchKeyAssets(*f.album("Paris"), byDate)), "p3");
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchKeyAssets(*f.album("Paris"), f.options())), "p0");
    PHFetchOptions none = f.options();
    none.setInternalPredicate(PHPredicate::orPredicate({}));
    EXPECT_TRUE(PHAsset::fetchKeyAssets(*f.album("Paris"), none).isEmpty());
}

TEST_F(PHFetchTest, KeywordLookUps)
{
    auto exact = PHKeyword::fetchKeywords(QStringList{"Beach"}, f.options());
    EXPECT_EQ(PhotoFixture::identifiersOf(exact), QStringList({f.keywords["Beach"]}));
    EXPECT_EQ(exact.firstObject()->shortcut(), QStringLiteral("b"));
    // Look-up by title is exact, unlike the folded predicates: "cafe" finds neither "Cafe" nor
    // "Café", and the * in "Be*ch" is an ordinary character.
    EXPECT_EQ(PhotoFixture::identifiersOf(PHKeyword::fetchKeywords(QStringList{"cafe"}, f.options())), QStringList());
    EXPECT_EQ(PHKeyword::fetchKeywords(QStringList{"Be*ch", "Café"}, f.options()).count(), 2);
    EXPECT_EQ(PHKeyword::fetchKeywords(f.options()).count(), 9);
    EXPECT_EQ(PHKeyword::fetchKeywordsWithLocalIdentifiers({f.keywords["Cafe"]}, f.options()).count(), 1);

    auto p0 = PHAsset::fetchAssets({f.photo(0)}, f.options()).firstObject();
    auto ofP0 = PHKeyword::fetchKeywordsForAsset(*p0, f.options());
    EXPECT_EQ(PhotoFixture::identifiersOf(ofP0), QStringList({f.keywords["Beach"], f.keywords["3 Star"]}));

    // Kept in a variable so that both iterators passed below belong to the same vector. A photo
    // needs just one of the keywords to be found.
    auto cafes = PHKeyword::fetchKeywords(QStringList{"Cafe", "Café"}, f.options()).allObjects();
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssetsForKeywords({cafes.begin(), cafes.end()}, f.options())), "p1 p2");
}

TEST_F(PHFetchTest, KeywordsOfManyPhotosInOneReadAreEachPhotosOwnFetch)
{
    const auto photos = PHAsset::fetchAssets(f.options()).allObjects();
    ASSERT_GE(photos.size(), 3u);
    // Every photo, one of them twice, and a missing one: each result is what the photo's own fetch gives.
    std::vector<std::shared_ptr<const PHAsset>> asked(photos.begin(), photos.end());
    // The repeated photo and the null check that results are matched to the request by position: a
    // duplicate gets its own full answer and a null keeps an empty place, so later entries do not
    // shift.
    asked.push_back(photos[0]);
    asked.push_back(nullptr);
    const auto results = PHKeyword::fetchKeywordsForAssets(asked, f.options());
    ASSERT_EQ(results.size(), asked.size());
    int withKeywords = 0;
    // Stops one short of the end because the last entry is the null pointer, which the body would
    // dereference.
    for (size_t i = 0; i + 1 < asked.size(); ++i) {
        SCOPED_TRACE(asked[i]->localIdentifier().toStdString());
        const auto own = PHKeyword::fetchKeywordsForAsset(*asked[i], f.options());
        EXPECT_EQ(PhotoFixture::identifiersOf(results[i]), PhotoFixture::identifiersOf(own));
        EXPECT_FALSE(results[i].isFailed());
        withKeywords += !own.isEmpty();
    }
    // Guards against a comparison of empty lists: without at least two photos that have keywords,
    // the loop above would prove little.
    EXPECT_GT(withKeywords, 1);
    EXPECT_TRUE(results.back().isEmpty());
}

TEST_F(PHFetchTest, TransientCollectionKeepsItsQuery)
{
    PHFetchOptions favourites = f.options();
    favourites.setInternalPredicate(eq(Key::Favorite, 1));
    // The collection is built from a result but keeps the query behind it, not the photos found.
    // Fetching from it applies that query again, which is why the photo added further down shows
    // up.
    auto transient = PHAssetCollection::transientAssetCollection(PHAsset::fetchAssets(favourites), "Library");
    EXPECT_EQ(transient->assetCollectionType(), PHAssetCollectionType::SmartAlbum);
    EXPECT_EQ(transient->assetCollectionSubtype(), PHAssetCollectionSubtype::SmartAlbumGeneric);
    EXPECT_EQ(transient->localizedTitle(), QStringLiteral("Library"));
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*transient, f.options())), "p3 p0 p7");
    PHFetchOptions videos = PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(*transient, f.options());
    // The new filter is combined with the stored one. Videos are p2 and p7, but p2 is no
    // favourite, so p7 alone is left.
    videos.setInternalPredicate(eq(Key::Kind, 1));
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(*transient, videos)), "p7");

    // A new favourite shows in the next fetch of the collection.
    PHLibraryBuilder builder(f.library);
    PHAssetRecord record;
    record.favorite = true;
    // A date after those of the other favourites puts the new photo last, so both the count of
    // four and the last position can be checked.
    record.creationDate = QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    auto added = builder.addAsset(record);
    ASSERT_TRUE(builder.commit());
    auto again = PHAsset::fetchAssets(*transient, f.options());
    EXPECT_EQ(again.count(), 4);
    EXPECT_EQ(again.lastObject()->localIdentifier(), added->localIdentifier());
}

TEST_F(PHFetchTest, FetchResultAccess)
{
    auto result = PHAsset::fetchAssets(f.options());
    ASSERT_EQ(result.count(), 7);
    auto third = result.objectAt(2);
    ASSERT_TRUE(third);
    EXPECT_EQ(result.indexOf(*third), 2);
    // A refetched object is a new object, equal to the old one and found at the same index.
    auto refetched = PHAsset::fetchAssets({third->localIdentifier()}, f.options()).firstObject();
    // Equality goes by the photo, not by the address: the two fetches make separate objects, yet
    // either one can be used to look up the index.
    EXPECT_NE(refetched.get(), third.get());
    EXPECT_TRUE(refetched->isEqual(*third));
    EXPECT_EQ(result.indexOf(*refetched), 2);
    // Not found: a trashed photo, a detached object, an object of another kind.
    EXPECT_EQ(result.indexOf(*PHAsset::make(PHAssetRecord())), PHNotFound);
    EXPECT_EQ(result.indexOf(*f.album("Paris")), PHNotFound);
    // Valid positions run from 0 to 6, so 7 is the first one past the end. Out of range gives null
    // on both sides.
    EXPECT_EQ(result.objectAt(7), nullptr);
    EXPECT_EQ(result.objectAt(-1), nullptr);

    int visited = 0;
    result.enumerateObjects([&](const PHAssetPtr&, int index, bool& stop) {
        ++visited;
        // The flag is read after the visit, so positions 0, 1, 2 and 3 are visited and the count
        // is four, not three.
        stop = index == 3;
    });
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(result.allObjects().size(), 7u);
    EXPECT_TRUE(PHFetchResult<PHAsset>().isNull());
    EXPECT_EQ(PHFetchResult<PHAsset>().count(), 0);
}

TEST_F(PHFetchTest, ObjectsAtMakesOnlyWhatIsAskedAndKeepsOneObjectPerPosition)
{
    const auto result = PHAsset::fetchAssets(f.options());
    const auto sameResultElsewhere = PHAsset::fetchAssets(f.options());
    ASSERT_EQ(result.count(), 7);
    // The answer has one entry for each position asked, in the order asked. Position 5 is asked
    // twice and must give the same object; -1 and 7 lie outside the result and give null without
    // shortening the answer.
    const auto picked = result.objectsAt({5, 1, 5, -1, 7});
    ASSERT_EQ(picked.size(), 5u);
    EXPECT_EQ(picked[0], picked[2]);
    EXPECT_EQ(picked[3], nullptr);
    EXPECT_EQ(picked[4], nullptr);
    ASSERT_TRUE(picked[0] && picked[1]);
    // The mark is left on the object itself. Finding it again in allObjects shows that filling in
    // the rest did not replace an object already handed out.
    picked[0]->setAttachedValue("mark", 5);
    // The rest of the batch is made around the objects made already.
    EXPECT_EQ(result.objectAt(5), picked[0]);
    EXPECT_EQ(result.objectAt(1), picked[1]);
    const auto all = result.allObjects();
    EXPECT_EQ(std::any_cast<int>(all[5]->attachedValue("mark")), 5);
    EXPECT_EQ(result.objectsAt({0, 6}), (std::vector<PHAssetPtr>{all[0], all[6]}));
    EXPECT_EQ(PhotoFixture::identifiersOf(all), PhotoFixture::identifiersOf(sameResultElsewhere.allObjects()));
    // A null result still answers with one null for each position.
    EXPECT_EQ(PHFetchResult<PHAsset>().objectsAt({0, 1}), (std::vector<PHAssetPtr>{nullptr, nullptr}));
}

TEST(PHFetchLargeResultTest, ObjectsMadeSinglyAcrossBatchesAreTheOnesTheBatchesKeep)
{
    // Declared before the library so that it is destroyed after it; the directory is removed when
    // this object goes.
    QTemporaryDir dir;
    QString error;
    const auto library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Large.photolibrary")), &error);
    ASSERT_TRUE(library) << error.toStdString();
    constexpr int photos = 700; // three batches, the last one short
    {
        PHLibraryBuilder builder(library);
        for (int i = 0; i < photos; ++i) {
            PHAssetRecord record;
            // One second between photos gives each a date of its own, so the default order is
            // definite across all 700.
            record.creationDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i);
            ASSERT_TRUE(builder.addAsset(record)) << builder.lastError().toStdString();
        }
        ASSERT_TRUE(builder.commit(&error)) << error.toStdString();
    }
    const PHFetchOptions options(library);
    const auto result = PHAsset::fetchAssets(options);
    ASSERT_EQ(result.count(), photos);
    // The pairs 255 and 256, and 511 and 512, sit on either side of a batch edge: 700 photos split
    // into 256, 256 and 188. 0 and 699 are the outer ends, and the repeated 300 must give one
    // object twice.
    const std::vector<int> picked{699, 0, 255, 256, 511, 512, 300, 300};
    const auto singly = result.objectsAt(picked);
    // Touching a photo next to them makes the rest of its batch around them.
    ASSERT_TRUE(result.objectAt(257));
    const auto all = result.allObjects();
    for (size_t i = 0; i < picked.size(); ++i)
        EXPECT_EQ(singly[i], all[size_t(picked[i])]) << picked[i];
    EXPECT_EQ(PhotoFixture::identifiersOf(all), PhotoFixture::identifiersOf(PHAsset::fetchAssets(options).allObjects()));
    // Every third photo, found by row in every batch.
    std::vector<int> everyThird;
    QStringList identifiers;
    for (int i = 0; i < photos; i += 3) {
        everyThird.push_back(i);
        identifiers.append(all[size_t(i)]->localIdentifier());
    }
    // The positions are 0, 3, 6 and so on up to 699, 234 in all. The second fetch returns library
    // order, so its photos match the rising list of positions one for one.
    EXPECT_EQ(result.indexesOf(PHAsset::fetchAssets(identifiers, options)), everyThird);
}

TEST_F(PHFetchTest, IndexesOfAnotherResultMatchIndexOfTheirObjects)
{
    const auto whole = PHAsset::fetchAssets(f.options());
    QString error;
    // A second opening of the same library gives objects that do not come from the first, so the
    // case using it shows that photos are matched by identity across openings.
    const auto reopened = PHPhotoLibrary::open(f.library->path(), &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    // Mixes photos of the library with the trashed p4, the shared-only p5, a repeated p0 and an
    // unknown identifier.
    const QStringList named{f.photo(8), f.photo(4), f.photo(0), f.photo(0), QStringLiteral("nothing/L0/001"), f.photo(5)};
    const struct {
        const char* name;
        PHFetchResult<PHAsset> list;
        PHFetchResult<PHAsset> photos;
    } cases[] = {
        {"named photos in the whole library", whole, PHAsset::fetchAssets(named, f.options())},
        {"named photos in an album", PHAsset::fetchAssets(*f.album("Paris"), f.options()),
         PHAsset::fetchAssets(named, f.options())},
        {"an album's photos in the whole library", whole, PHAsset::fetchAssets(*f.album("Mixed"), f.options())},
        {"photos of another opening", whole, PHAsset::fetchAssets(named, PHFetchOptions(reopened))},
        {"nothing named", whole, PHAsset::fetchAssets(QStringList(), f.options())},
        {"no list", PHFetchResult<PHAsset>(), PHAsset::fetchAssets(named, f.options())},
    };
    for (const auto& c : cases) {
        std::vector<int> expected;
        // indexOf on single objects serves as the reference for the bulk look-up. For the photos
        // of Mixed, p0 p2 p1 p3, in the whole library this gives 4, 3, 2, 1: the answer follows
        // the order of the photos asked about, not that of the list. A photo outside the list,
        // such as p8 for Paris, keeps its place as PHNotFound.
        for (const PHAssetPtr& photo : c.photos)
            expected.push_back(photo ? c.list.indexOf(*photo) : PHNotFound);
        EXPECT_EQ(c.list.indexesOf(c.photos), expected) << c.name;
    }
    // With no photos to look up the answer is an empty vector, while a null list in the table
    // gives PHNotFound for each photo.
    EXPECT_TRUE(whole.indexesOf(PHFetchResult<PHAsset>()).empty());
}

TEST_F(PHFetchTest, AttachedValuesStayWithOneObject)
{
    auto first = PHAsset::fetchAssets({f.photo(0)}, f.options()).firstObject();
    first->setAttachedValue("modifiedTitle", QString("New"));
    EXPECT_EQ(std::any_cast<QString>(first->attachedValue("modifiedTitle")), "New");
    auto refetched = PHAsset::fetchAssets({f.photo(0)}, f.options()).firstObject();
    // Values belong to the object in memory and not to the photo, so a second fetch of p0 starts
    // without them.
    EXPECT_FALSE(refetched->attachedValue("modifiedTitle").has_value());
    int made = 0;
    // The maker runs when no value is stored under the key. Its result is kept, so the second call
    // returns 42 without running it again and the counter stays at 1.
    auto make = [&] {
        ++made;
        return std::any(42);
    };
    EXPECT_EQ(std::any_cast<int>(refetched->attachedValue("cache", make)), 42);
    EXPECT_EQ(std::any_cast<int>(refetched->attachedValue("cache", make)), 42);
    EXPECT_EQ(made, 1);
}

TEST_F(PHFetchTest, UnboundOptionsReadTheLibraryOpenedLast)
{
    // The options name no library, so the fixture's must be the one opened last in this process;
    // opening another before this fetch would change which one is read.
    EXPECT_EQ(PHAsset::fetchAssets(PHFetchOptions()).count(), 7);
}

TEST_F(PHFetchTest, SqlTextNeverHoldsACallersValue)
{
    const QString hostile = QStringLiteral("x' OR 1=1; DROP TABLE asset; --");
    PhotosInternal::FetchQuery query;
    query.kind = PhotosInternal::FetchKind::KeywordsWithTitles;
    query.strings = QStringList{hostile};
    // The SQL is only built here, not run. The title must be passed as a bound value, so no part
    // of it may show up in the text.
    EXPECT_EQ(PhotosInternal::querySql(query).find("DROP"), std::string::npos);

    query.kind = PhotosInternal::FetchKind::AssetsAll;
    query.options.setInternalPredicate(PHPredicate::andPredicate(
        {keywordAny(hostile), keywordLikeOnce(hostile), PHPredicate::localIdentifierIn({hostile + "/L0/001"})}));
    // A column name cannot be bound as a parameter, so a sort key is the one input here that could
    // end up in the text. It has to be matched against known keys and dropped when it is not among
    // them.
    query.options.setSortDescriptors({{hostile, true}});
    const std::string sql = PhotosInternal::querySql(query);
    EXPECT_EQ(sql.find("DROP"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("1=1"), std::string::npos) << sql;

    PHFetchOptions options = f.options();
    options.setInternalPredicate(keywordAny(hostile));
    // Now the same value goes through real fetches, where it is just a title that no keyword has.
    // The full count of 7 at the end shows that the asset table is still there and complete.
    EXPECT_EQ(PHAsset::fetchAssets(options).count(), 0);
    EXPECT_EQ(PHKeyword::fetchKeywords(QStringList{hostile}, f.options()).count(), 0);
    EXPECT_EQ(PHAsset::fetchAssets(f.options()).count(), 7);
}

} // namespace

namespace {

TEST_F(PHFetchTest, ReadsFromManyThreadsAtOnce)
{
    // The threads count mismatches instead of asserting, and the counter is atomic because eight
    // of them may raise it at once.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                auto result = PHAsset::fetchAssets(f.options());
                // i % 7 walks through the valid positions 0 to 6. Each pass makes its own result,
                // so what the threads share is the library and its reading, not a result object.
                if (result.count() != 7 || !result.objectAt(i % 7) || result.indexOf(*result.objectAt(i % 7)) != i % 7)
                    ++wrong;
            }
        });
    }
    // Joining comes before the check, so the count is final, and before the end of the test, since
    // the threads hold references to its locals.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace

// Every fetch tells a failure apart from an empty answer: a failed fetch is empty, says it failed and why, and the
// next fetch of the same kind answers normally again.
TEST_F(PHFetchTest, AFailedFetchIsToldApartFromAnEmptyOne)
{
    // These are fetched before any failure is set up. A fetch of the same kind inside run would
    // otherwise take the failure meant for the fetch under test.
    const auto paris = f.album(QStringLiteral("Paris"));
    const auto asset = PHAsset::fetchAssets({f.photo(0)}, f.options()).firstObject();
    const auto beach = PHKeyword::fetchKeywordsWithLocalIdentifiers({f.keywords.value("Beach")}, f.options()).firstObject();
    ASSERT_TRUE(paris && asset && beach);
    struct Fetch {
        const char* name;
        // The kind whose next fetch is made to fail. It follows the fetch and not the caller's
        // view: top-level collections fail as CollectionList although the result mixes folders and
        // albums.
        PHObjectKind kind;
        std::function<std::pair<int, PHError>()> run; // count and error
    };
    auto outcome = [](const auto& result) { return std::make_pair(result.count(), result.error()); };
    const Fetch fetches[] = {
        {"assets", PHObjectKind::Asset, [&] { return outcome(PHAsset::fetchAssets(f.options())); }},
        {"assets by id", PHObjectKind::Asset, [&] { return outcome(PHAsset::fetchAssets({f.photo(0)}, f.options())); }},
        {"assets in album", PHObjectKind::Asset, [&] { return outcome(PHAsset::fetchAssets(*paris, f.options())); }},
        {"assets for keyword", PHObjectKind::Asset,
         [&] { return outcome(PHAsset::fetchAssetsForKeywords({beach}, f.options())); }},
        {"key assets", PHObjectKind::Asset, [&] { return outcome(PHAsset::fetchKeyAssets(*paris, f.options())); }},
        {"albums by id", PHObjectKind::AssetCollection,
         [&] { return outcome(PHAssetCollection::fetchAssetCollections({paris->localIdentifier()}, f.options())); }},
        {"albums of a photo", PHObjectKind::AssetCollection,
         [&] { return outcome(PHAssetCollection::fetchAssetCollectionsContainingAsset(*asset, PHAssetCollectionType::Album, f.options())); }},
        {"top level", PHObjectKind::CollectionList,
         [&] { return outcome(PHCollectionList::fetchTopLevelUserCollections(f.options())); }},
        {"keywords", PHObjectKind::Keyword, [&] { return outcome(PHKeyword::fetchKeywords(f.options())); }},
        {"keywords by title", PHObjectKind::Keyword,
         [&] { return outcome(PHKeyword::fetchKeywords(QStringList{"Beach"}, f.options())); }},
        {"keywords of a photo", PHObjectKind::Keyword,
         [&] { return outcome(PHKeyword::fetchKeywordsForAsset(*asset, f.options())); }},
        {"keywords of photos", PHObjectKind::Keyword, [&] {
             const auto results = PHKeyword::fetchKeywordsForAssets({asset}, f.options());
             return std::make_pair(results.at(0).count(), results.at(0).error());
         }},
        {"keyword titles of photos", PHObjectKind::Keyword, [&] {
             PHError error;
             // This variant returns plain lists of titles, which have no place for an error, so it
             // reports through the last argument. The {0} picks the first photo of the given
             // result. The inner fetch is of kind Asset and so leaves the keyword failure for the
             // outer one.
             const auto titles = PHKeyword::fetchKeywordTitlesForAssets(PHAsset::fetchAssets({f.photo(0)}, f.options()),
                                                                        {0}, f.options(), &error);
             return std::make_pair(int(titles.at(0).size()), error);
         }},
    };
    const PHError injected{QStringLiteral("PHPhotosErrorDomain"), -1, QStringLiteral("disk I/O error")};
    for (const Fetch& fetch : fetches) {
        SCOPED_TRACE(fetch.name);
        const auto [count, error] = fetch.run();
        // The first run must find something; otherwise a count of 0 after the failure could not be
        // told from a normal answer.
        EXPECT_GT(count, 0);
        EXPECT_TRUE(error.isNull());
        f.library->failNextFetchForTesting(fetch.kind, injected);
        // Captures stderr around the failing run alone, so the message looked for below comes from
        // that fetch.
        testing::internal::CaptureStderr();
        const auto [failedCount, failure] = fetch.run();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failedCount, 0);
        EXPECT_EQ(failure.description, injected.description);
        EXPECT_NE(log.find("Photo library fetch failed: disk I/O error"), std::string::npos) << log;
        // A third run must give the count of the first: the failure is used up, and the empty
        // answer has not been kept for later fetches.
        EXPECT_EQ(fetch.run().first, count) << "the failure was for one fetch only";
    }
}

TEST_F(PHFetchTest, AnInjectedFailureWaitsForAFetchOfItsKindOnItsThread)
{
    const PHError injected{QStringLiteral("PHPhotosErrorDomain"), -1, QStringLiteral("locked")};
    // The failure stays set through the next two fetches, which differ in kind or in thread, and
    // is taken by the asset fetch on this thread after them. The order matters, since that fetch
    // uses it up.
    f.library->failNextFetchForTesting(PHObjectKind::Asset, injected);
    EXPECT_FALSE(PHKeyword::fetchKeywords(f.options()).isFailed()) << "another kind";
    // Starts as true so that the check passes only if the thread really ran and stored its answer.
    // The join comes before the read.
    bool failedElsewhere = true;
    std::thread([&] { failedElsewhere = PHAsset::fetchAssets(f.options()).isFailed(); }).join();
    EXPECT_FALSE(failedElsewhere) << "another thread";
    // Keeps the expected failure message out of the test output; its text is checked in the test
    // above.
    testing::internal::CaptureStderr();
    const auto failed = PHAsset::fetchAssets(f.options());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed.isFailed());
    // Three states must stay apart: a failed result is empty but not null, a null result has not
    // failed, and the next good fetch is neither failed nor affected by the one before.
    EXPECT_FALSE(failed.isNull());
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_FALSE(PHAsset::fetchAssets(f.options()).isFailed());
    EXPECT_FALSE(PHFetchResult<PHAsset>().isFailed()) << "a null result is no failed fetch";
}
