// The library's date-ordered list of photos: read once, shared by every fetch over the whole library, kept current
// from change details; its filters find what the same query run as SQL finds.

#include "ChangeRecorder.h"
#include "PhotoFixture.h"

#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/photos/internal/FetchQuery.h"
#include "platform/photos/internal/FetchResultData.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/LibraryCore.h"
#include "platform/photos/internal/Sql.h"

#include <functional>

namespace {

using Key = PHPredicate::Key;
using Op = PHPredicate::Operator;

PHFetchOptions byDate(const PhotoFixture& f)
{
    PHFetchOptions options = f.options();
    options.setSortDescriptors({{QStringLiteral("creationDate"), true}});
    return options;
}

PhotosInternal::LibraryOrder& orderOf(const PhotoFixture& f) { return f.library->core()->libraryOrder(); }

// The rows the query finds when it runs as SQL, as before the shared list.
std::vector<qint64> rowsBySql(const PhotoFixture& f, const PHFetchResult<PHAsset>& result)
{
    auto db = f.library->core()->connection();
    QString error;
    std::vector<qint64> rows = PhotosInternal::runQuery(*db, *result.data()->query(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return rows;
}

struct Change {
    const char* name;
    // Makes the change and waits until the recorder heard it.
    std::function<void(PhotoFixture&, ChangeRecorder&)> make;
};

void ownChange(PhotoFixture& f, ChangeRecorder& recorder, const std::function<void()>& block)
{
    const size_t before = recorder.count();
    ASSERT_TRUE(f.library->performChangesAndWait(block));
    ASSERT_TRUE(recorder.waitFor(before + 1));
}

PHAssetPtr photo(const PhotoFixture& f, int index)
{
    return PHAsset::fetchAssets({f.photo(index)}, f.options()).firstObject();
}

std::vector<Change> changes()
{
    return {
        {"a photo back from the trash (inserted)",
         [](PhotoFixture& f, ChangeRecorder& r) {
             const auto trashed = PHAsset::fetchAssets({f.photo(4)}, f.options());
             ASSERT_TRUE(trashed.isEmpty());
             // Trashed photos are not fetched; the change request finds it by identifier.
             auto db = f.library->core()->connection();
             auto q = db->prepare("SELECT id FROM asset WHERE uuid = ?");
             q.bind(1, PhotosInternal::uuidOf(f.photo(4)));
             ASSERT_TRUE(q.next());
             const qint64 row = q.int64(0);
             q = {};
             const auto ghost = f.library->core()->loadAssets(*db, &row, 1).front();
             ASSERT_TRUE(ghost);
             ownChange(f, r, [ghost] { PHAssetChangeRequest::undeleteAssets({ghost}); });
         }},
        {"photos deleted",
         [](PhotoFixture& f, ChangeRecorder& r) {
             const auto a = photo(f, 0), b = photo(f, 6);
             ownChange(f, r, [a, b] { PHAssetChangeRequest::deleteAssets({a, b}); });
         }},
        // No change request sets a capture date; another program's write is counted as the library counts one it
        // heard of (the file watch that hears it is the foreign-change tests' subject).
        {"a capture date changed by another program",
         [](PhotoFixture& f, ChangeRecorder&) {
             const auto moved = photo(f, 3);
             auto db = PhotosInternal::SqlConnection::open(f.library->core()->databasePath(), false, false, nullptr);
             ASSERT_TRUE(db);
             auto update = db->prepare("UPDATE asset SET creation_date = ?, version = version + 1 WHERE id = ?");
             update.bind(1, QDateTime(QDate(2020, 1, 9), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch()).bind(2, moved->rowId());
             ASSERT_TRUE(update.exec());
             PhotosInternal::TouchedSets touched;
             touched.assets.insert(moved->rowId());
             f.library->core()->commits().begin();
             f.library->core()->commits().end(touched);
         }},
        {"flags of shown photos (their places kept)",
         [](PhotoFixture& f, ChangeRecorder& r) {
             const auto a = photo(f, 1), b = photo(f, 8);
             ownChange(f, r, [a, b] {
                 PHAssetChangeRequest::changeRequest(*a)->setFavorite(true);
                 PHAssetChangeRequest::changeRequest(*b)->setFavorite(true);
             });
         }},
        {"album membership",
         [](PhotoFixture& f, ChangeRecorder& r) {
             const auto paris = f.album(QStringLiteral("Paris"));
             const auto a = photo(f, 1), b = photo(f, 7);
             ownChange(f, r, [paris, a, b] {
                 auto request = PHAssetCollectionChangeRequest::changeRequest(*paris);
                 request->addAssets({a});
                 request->removeAssets({b});
             });
         }},
    };
}

// At start the sidebar and the viewer both fetch the whole library: one read. A change is brought into the list
// from the change details an observer asked for (the viewer's), and the next fetch finds the list as it is now
// without reading it again.
TEST(PHLibraryOrderTest, TheListIsReadOnceAndKeptCurrentFromChangeDetails)
{
    // Worked out with the viewer's position index (as a shown list has it) and without.
    for (const bool indexed : {false, true})
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.name);
        SCOPED_TRACE(indexed ? "with the position index" : "without the position index");
        PhotoFixture f;
        auto recorder = std::make_shared<ChangeRecorder>();
        f.library->registerChangeObserver(recorder);
        const PHFetchResult<PHAsset> sidebar = PHAsset::fetchAssets(byDate(f));
        const auto library = PHAssetCollection::transientAssetCollection(sidebar, QStringLiteral("Library"));
        const PHFetchResult<PHAsset> viewer =
            PHAsset::fetchAssets(*library, PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(*library, f.options()));
        EXPECT_EQ(orderOf(f).wholeReads(), 1);
        EXPECT_EQ(viewer.data()->sharedIds(), sidebar.data()->sharedIds()); // one list, not a copy

        if (indexed) {
            EXPECT_EQ(viewer.indexOf(viewer.lastObject()), viewer.count() - 1);
        }
        change.make(f, *recorder);
        const auto details = recorder->count() ? recorder->last().changeDetails(viewer) : std::nullopt;
        if (details) {
            EXPECT_EQ(details->fetchResultAfterChanges().data()->ids(), rowsBySql(f, viewer));
        }
        const PHFetchResult<PHAsset> again = PHAsset::fetchAssets(byDate(f));
        EXPECT_EQ(again.data()->ids(), rowsBySql(f, again));
        EXPECT_EQ(f.photoIndexes(again), f.photoIndexes(PHAsset::fetchAssets(*library, f.options())));
        if (details) {
            EXPECT_EQ(again.data()->sharedIds(), details->fetchResultAfterChanges().data()->sharedIds());
        }
        EXPECT_EQ(orderOf(f).wholeReads(), 1);
    }
}

// A filter set and cleared reads no list: set, it keeps the list's rows the indexes name; cleared, it is the list.
TEST(PHLibraryOrderTest, SettingAndClearingAFilterReadsNoList)
{
    PhotoFixture f;
    const PHFetchResult<PHAsset> whole = PHAsset::fetchAssets(byDate(f));
    PHFetchOptions favourites = byDate(f);
    favourites.setInternalPredicate(PHPredicate::comparison(Key::Favorite, Op::Equal, 1));
    EXPECT_EQ(f.photoIndexes(PHAsset::fetchAssets(favourites)), QStringLiteral("p3 p0 p7"));
    const PHFetchResult<PHAsset> cleared = PHAsset::fetchAssets(byDate(f));
    EXPECT_EQ(cleared.data()->sharedIds(), whole.data()->sharedIds());
    EXPECT_EQ(orderOf(f).wholeReads(), 1);
}

PHPredicate keyword(const char* title)
{
    return PHPredicate::keywordCount(Op::Equal, PHPredicate::CaseInsensitive | PHPredicate::DiacriticInsensitive,
                                     QString::fromUtf8(title), Op::Greater, 0);
}

PHPredicate stars(int minimum)
{
    QVector<PHPredicate> ratings;
    for (int r = minimum; r <= 5; ++r)
        ratings.append(keyword(QStringLiteral("%1 Star").arg(r).toUtf8().constData()));
    return PHPredicate::orPredicate(ratings);
}

// Every filter the viewer offers, alone and combined, and conditions the viewer never sets but a fetch may carry:
// each finds what the same query run as SQL finds, in the same order.
TEST(PHLibraryOrderTest, FiltersFindWhatTheirSqlFinds)
{
    const QDateTime third(QDate(2020, 1, 3), QTime(0, 0), Qt::UTC);
    const struct {
        const char* name;
        PHPredicate predicate;
    } filters[] = {
        {"favourites", PHPredicate::comparison(Key::Favorite, Op::Equal, 1)},
        {"no favourites", PHPredicate::comparison(Key::Favorite, Op::Equal, 0)},
        {"edited", PHPredicate::comparison(Key::AdjustmentsState, Op::NotEqual, 0)},
        {"edited, older systems", PHPredicate::comparison(Key::HasAdjustments, Op::Equal, 1)},
        {"located", PHPredicate::isNotNil(Key::LocationData)},
        {"not located", PHPredicate::isNil(Key::LocationData)},
        {"images", PHPredicate::orPredicate({PHPredicate::comparison(Key::Kind, Op::Equal, 0)})},
        {"videos", PHPredicate::comparison(Key::MediaType, Op::Equal, 2)},
        {"with Beach", keyword("Beach")},
        {"with Cafe (accents ignored)", keyword("Cafe")},
        {"without Beach", PHPredicate::notPredicate(PHPredicate::orPredicate({keyword("Beach")}))},
        {"Beach and Café", PHPredicate::andPredicate({keyword("Beach"), keyword("Café")})},
        {"at least 3 stars", stars(3)},
        {"below 3 stars", PHPredicate::notPredicate(stars(3))},
        {"a keyword nobody has", keyword("Nowhere")},
        {"favourites with Beach, without Café, images",
         PHPredicate::andPredicate({PHPredicate::comparison(Key::Favorite, Op::Equal, 1), keyword("Beach"),
                                    PHPredicate::notPredicate(PHPredicate::orPredicate({keyword("Café")})),
                                    PHPredicate::comparison(Key::Kind, Op::Equal, 0)})},
        {"favourites or videos", PHPredicate::orPredicate({PHPredicate::comparison(Key::Favorite, Op::Equal, 1),
                                                           PHPredicate::comparison(Key::MediaType, Op::Equal, 2)})},
        {"exactly two keywords titled beach",
         PHPredicate::keywordCount(Op::Equal, PHPredicate::CaseInsensitive, QStringLiteral("beach"), Op::Equal, 2)},
        {"taken before the 3rd", PHPredicate::comparison(Key::CreationDate, Op::Less, third)},
        // A photo without a date is neither before nor not before: NOT leaves it out as SQL does.
        {"not taken before the 3rd",
         PHPredicate::notPredicate(PHPredicate::comparison(Key::CreationDate, Op::Less, third))},
        {"one photo by identifier", PHPredicate()},
        {"empty and", PHPredicate::andPredicate({})},
        {"empty or", PHPredicate::orPredicate({})},
    };
    PhotoFixture f;
    for (const auto& filter : filters) {
        SCOPED_TRACE(filter.name);
        PHFetchOptions options = byDate(f);
        if (QLatin1String(filter.name) == QLatin1String("one photo by identifier"))
            options.setPredicate(PHPredicate::localIdentifierIn({f.photo(2), f.photo(4)}));
        else
            options.setInternalPredicate(filter.predicate);
        const PHFetchResult<PHAsset> listed = PHAsset::fetchAssets(options);
        const std::vector<qint64> sql = rowsBySql(f, listed);
        EXPECT_EQ(listed.data()->ids(), sql);
        // The viewer's form: the sidebar's library collection under the filter, in its own order.
        const auto library = PHAssetCollection::transientAssetCollection(PHAsset::fetchAssets(byDate(f)), QStringLiteral("Library"));
        PHFetchOptions own = PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(*library, f.options());
        own.setPredicate(options.predicate());
        own.setInternalPredicate(options.internalPredicate());
        const PHFetchResult<PHAsset> shown = PHAsset::fetchAssets(*library, own);
        EXPECT_EQ(shown.data()->ids(), rowsBySql(f, shown));
        EXPECT_EQ(shown.data()->ids(), sql);
    }
    EXPECT_EQ(orderOf(f).wholeReads(), 1);
}

// A large library's list is read in parts at once (undated photos, then ranges of capture dates split at dates
// many photos share); put together they are the list the query finds as SQL, in a small library made to be read
// that way too.
TEST(PHLibraryOrderTest, AListReadInPartsIsTheListSqlFinds)
{
    struct PartedReads {
        explicit PartedReads(qint64 from) { PhotosInternal::LibraryOrder::setPartedReadFromForTesting(from); }
        ~PartedReads() { PhotosInternal::LibraryOrder::setPartedReadFromForTesting(0); }
    };
    for (const qint64 partedFrom : {qint64(1), qint64(0)}) {
        SCOPED_TRACE(partedFrom == 1 ? "in parts" : "whole");
        const PartedReads parted(partedFrom);
        PhotoFixture f;
        {
            PHLibraryBuilder builder(f.library);
            for (int i = 0; i < 120; ++i) {
                PHAssetRecord record;
                record.originalPath = QStringLiteral("/nonexistent/%1.jpg").arg(i);
                // Five dates shared by many photos, some photos without one, some in the trash.
                if (i % 9 != 4)
                    record.creationDate = QDateTime(QDate(2021, 3, 1 + (i * 7) % 5), QTime(10, 0), Qt::UTC);
                record.trashed = i % 11 == 3;
                ASSERT_TRUE(builder.addAsset(record)) << builder.lastError().toStdString();
            }
            ASSERT_TRUE(builder.commit());
        }
        const PHFetchResult<PHAsset> listed = PHAsset::fetchAssets(byDate(f));
        EXPECT_EQ(listed.count(), 9 - 2 + 120 - 11);
        EXPECT_EQ(listed.data()->ids(), rowsBySql(f, listed));
        PHFetchOptions favourites = byDate(f);
        favourites.setInternalPredicate(PHPredicate::comparison(Key::Favorite, Op::Equal, true));
        const PHFetchResult<PHAsset> filtered = PHAsset::fetchAssets(favourites);
        EXPECT_EQ(filtered.data()->ids(), rowsBySql(f, filtered));
        EXPECT_EQ(orderOf(f).wholeReads(), 1);
    }
}

// An album's key photo is its first photo by capture date that is not in the trash, found through the album's date
// index; it follows members added and removed and a changed capture date.
TEST(PHLibraryOrderTest, AnAlbumsKeyPhotoIsItsFirstPhotoByDate)
{
    PhotoFixture f;
    const auto firstByDate = [&](const QString& title) {
        const auto album = f.album(title);
        const PHAssetPtr key = PHAsset::fetchKeyAssets(*album, byDate(f)).firstObject();
        PHFetchOptions sorted = byDate(f);
        const PHAssetPtr expected = PHAsset::fetchAssets(*album, sorted).firstObject();
        EXPECT_EQ(key ? key->localIdentifier() : QString(), expected ? expected->localIdentifier() : QString());
        return key ? QStringLiteral("p%1").arg(f.indexOfPhoto(key->localIdentifier())) : QStringLiteral("none");
    };
    EXPECT_EQ(firstByDate(QStringLiteral("Paris")), QStringLiteral("p3"));
    EXPECT_EQ(firstByDate(QStringLiteral("Mixed")), QStringLiteral("p3"));
    EXPECT_EQ(firstByDate(QStringLiteral("Deep")), QStringLiteral("p1"));

    const auto paris = f.album(QStringLiteral("Paris"));
    const auto p3 = photo(f, 3), p6 = photo(f, 6);
    ASSERT_TRUE(f.library->performChangesAndWait([&] {
        PHAssetCollectionChangeRequest::changeRequest(*paris)->removeAssets({p3});
    }));
    EXPECT_EQ(firstByDate(QStringLiteral("Paris")), QStringLiteral("p0")); // p4 is in the trash
    ASSERT_TRUE(f.library->performChangesAndWait([&] {
        PHAssetCollectionChangeRequest::changeRequest(*paris)->addAssets({p6});
    }));
    EXPECT_EQ(firstByDate(QStringLiteral("Paris")), QStringLiteral("p6")); // no date comes first

    auto db = f.library->core()->connection();
    auto update = db->prepare("UPDATE asset SET creation_date = ? WHERE id = ?");
    update.bind(1, QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()).bind(2, p6->rowId());
    ASSERT_TRUE(update.exec());
    update = {};
    EXPECT_EQ(firstByDate(QStringLiteral("Paris")), QStringLiteral("p0"));
}

} // namespace
