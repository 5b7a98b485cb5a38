/*
 * Checks that the item model shows an asset collection row by row and keeps up with it. Most tests
 * attach a model to a collection, start a signal log, change the library and then compare both the
 * announced row steps and the rows themselves. A change is either followed step by step or
 * answered with a full reset, and the log makes the two distinguishable. The remaining tests cover
 * the data carried by a drag and the type-to-select search, whose answer arrives through a
 * callback. Photos are named by single letters throughout, which the fixture maps to library
 * identifiers.
 */
#include "itemviews/AssetCollectionItemModel.h"

#include "library/AssetPasteboard.h"
#include "library/CollectionAssetCollection.h"
#include "library/tests/CollectionTestSupport.h"

#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/photos/PHFetchResultChangeDetails.h"
#include "platform/photos/PHKeywordChangeRequest.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/testing/EventPump.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSize>

#include <gtest/gtest.h>

namespace {

using Model = AssetCollectionItemModel;

// Turns a string such as "c e" into the photos of those letters, in the order written. That order
// matters for insertions, where the first photo goes with the first index.
std::vector<PHAssetPtr> photos(const LibraryFixture& fixture, const QString& letters)
{
    std::vector<PHAssetPtr> list;
    for (const QString& letter : letters.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.push_back(fixture.photo(letter));
    return list;
}

// The model's rows as letters, read through the model only.
QString rowLetters(const LibraryFixture& fixture, const Model& model)
{
    QStringList parts;
    // Looks the letter up backwards, from identifier to key. A row with an unknown identifier
    // becomes "?", so it shows in the comparison instead of vanishing from it.
    for (int row = 0; row < model.rowCount(); ++row)
        parts.append(fixture.photoIds.key(model.index(row).data(Model::LocalIdentifierRole).toString(), QStringLiteral("?")));
    return parts.join(QLatin1Char(' '));
}

// What the model announced, in order: "reset", "remove 1-2", "insert 0-0", "change 3-3".
class SignalLog : public QObject {
public:
    // Create the log after the collection is set, otherwise the reset of that first assignment
    // could end up among the entries under test.
    explicit SignalLog(Model& model)
    {
        connect(&model, &Model::modelReset, this, [this] { entries.append(QStringLiteral("reset")); });
        connect(&model, &Model::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            entries.append(QStringLiteral("remove %1-%2").arg(first).arg(last));
        });
        connect(&model, &Model::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            entries.append(QStringLiteral("insert %1-%2").arg(first).arg(last));
        });
        connect(&model, &Model::dataChanged, this, [this](const QModelIndex& top, const QModelIndex& bottom) {
            entries.append(QStringLiteral("change %1-%2").arg(top.row()).arg(bottom.row()));
        });
        // This entry closes a sequence: "followed" after row steps or data changes, "reloaded"
        // after a reset. Its place in the log also proves that the rows were announced first.
        connect(&model, &Model::collectionChanged, this, [this](bool incremental) {
            entries.append(incremental ? QStringLiteral("followed") : QStringLiteral("reloaded"));
        });
    }
    // Empties the log as it reads it, so in a loop each check sees only what its own case
    // announced.
    QString take()
    {
        const QString text = entries.join(QStringLiteral(", "));
        entries.clear();
        return text;
    }
    QStringList entries;
};

TEST(AssetCollectionItemModelTest, RowsShowTheCollectionInItsOrderWithEveryRole)
{
    LibraryFixture fixture;
    CollectionAssetCollection album(fixture.album("Trip"), {}); // d a h b
    Model model;
    // In this mode the tester logs a broken model rule as a warning and lets the test run on; the
    // expectations below decide whether it passes.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setAssetCollection(&album);
    ASSERT_EQ(rowLetters(fixture, model), "d a h b");

    // Title and clean title differ for an untitled photo: the title role is then an invalid
    // variant, while the display role falls back to the file name, as with h and "H.JPG".
    struct Row {
        const char* letter;
        QVariant title;
        QVariant cleanTitle;
        int rating;
        bool favorite;
        bool located;
        QStringList keywords;
        bool video;
    };
    // The rating follows the star keyword: "5 Star" gives 5 for d, "3 Star" gives 3 for a, and h
    // and b have none and give 0. "Beach" and "beach" on h are two separate keywords, so case must
    // be preserved.
    const Row rows[] = {
        {"d", QStringLiteral("apple"), QStringLiteral("apple"), 5, false, false, {"5 Star"}, false},
        {"a", QStringLiteral("Sunset"), QStringLiteral("Sunset"), 3, true, true, {"Beach", "3 Star"}, false},
        {"h", QVariant(), QStringLiteral("H.JPG"), 0, false, false, {"Beach", "beach"}, false},
        {"b", QVariant(), QStringLiteral("IMG_0002.JPG"), 0, false, false, {"beach", QStringLiteral("Café")}, false},
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(rows[r].letter);
        const QModelIndex index = model.index(r);
        EXPECT_EQ(index.data(Model::TitleRole), rows[r].title);
        EXPECT_EQ(index.data(Qt::DisplayRole), rows[r].cleanTitle);
        EXPECT_EQ(index.data(Model::StarRatingRole).toInt(), rows[r].rating);
        EXPECT_EQ(index.data(Model::FavoriteRole).toBool(), rows[r].favorite);
        EXPECT_EQ(index.data(Model::HasLocationRole).toBool(), rows[r].located);
        EXPECT_EQ(index.data(Model::LocationRole).isValid(), rows[r].located);
        EXPECT_EQ(index.data(Model::KeywordsRole).toStringList(), rows[r].keywords);
        EXPECT_EQ(index.data(Model::IsVideoRole).toBool(), rows[r].video);
        EXPECT_EQ(index.data(Model::PixelSizeRole).toSize(), QSize(600, 400));
        EXPECT_EQ(model.asset(r)->localIdentifier(), fixture.photoIds.value(QLatin1String(rows[r].letter)));
    }
    // Row 4 is the first one past the end of four rows. The model answers with an invalid index
    // and a null asset, so callers can test for either.
    EXPECT_FALSE(model.index(4).isValid());
    EXPECT_EQ(model.asset(4), nullptr);
    EXPECT_TRUE(model.isCurrent());

    // Detaching must do both things: empty the rows and take the model off the album's observer
    // list, so that the album no longer reports to it.
    model.setAssetCollection(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(album.assetCollectionObservers().contains(&model));
}

// One library change with the row order expected afterwards and the exact text the signal log
// should hold.
struct ChangeCase {
    const char* name;
    std::function<void(const LibraryFixture&)> change;
    const char* after;
    const char* announced;
};

TEST(AssetCollectionItemModelTest, LibraryChangesArriveAsRowSteps)
{
    // The request is made when the case runs, not when the table is built, because each case gets
    // a fixture of its own.
    auto trip = [](const LibraryFixture& f) { return PHAssetCollectionChangeRequest::changeRequest(*f.album("Trip")); };
    // The indexes of an insertion count in the finished list: c at 0 and e at 3 turn d a h b into
    // c d a e h b. Neighbouring removed rows are announced as one range, so a and h give "remove
    // 1-2". A move is announced as a removal and an insertion: b leaves row 3 and comes back at
    // row 0.
    const ChangeCase cases[] = {
        {"insert", [&](const LibraryFixture& f) { trip(f)->insertAssets(photos(f, "c e"), {0, 3}); }, "c d a e h b",
         "insert 0-0, insert 3-3, followed"},
        {"removal", [&](const LibraryFixture& f) { trip(f)->removeAssets(photos(f, "a h")); }, "d b",
         "remove 1-2, followed"},
        {"move", [&](const LibraryFixture& f) { trip(f)->moveAssets({3}, 0); }, "b d a h",
         "remove 3-3, insert 0-0, followed"},
        {"favourite", [&](const LibraryFixture& f) { PHAssetChangeRequest::changeRequest(*f.photo("h"))->setFavorite(true); },
         "d a h b", "change 2-2, followed"},
        {"deleted photo", [&](const LibraryFixture& f) { PHAssetChangeRequest::deleteAssets(photos(f, "d")); }, "a h b",
         "remove 0-0, followed"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFixture fixture;
        CollectionAssetCollection album(fixture.album("Trip"), {});
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setAssetCollection(&album);
        model.prefetch(0, 3); // cached rows must not outlive the change
        SignalLog log(model);
        ChangeSettler settler(fixture.library);
        ASSERT_TRUE(settler.change([&] { c.change(fixture); }));
        EXPECT_EQ(log.take(), c.announced);
        EXPECT_EQ(rowLetters(fixture, model), c.after);
        // Compares with the album as well as with the table, so model and collection must agree on
        // the order and not just each look plausible.
        EXPECT_EQ(rowLetters(fixture, model), fixture.letters(album.assets()));
        EXPECT_TRUE(model.isCurrent());
    }
}

TEST(AssetCollectionItemModelTest, KeywordChangeUpdatesTheRowsRatingAndKeywords)
{
    LibraryFixture fixture;
    CollectionAssetCollection album(fixture.album("Trip"), {}); // d a h b
    Model model;
    model.setAssetCollection(&album);
    // Reading the rating first also gives the model the chance to keep the old 0, which makes the
    // 3 expected later proof that the row was read again.
    EXPECT_EQ(model.index(2).data(Model::StarRatingRole).toInt(), 0);
    SignalLog log(model);
    ChangeSettler settler(fixture.library);
    const auto threeStars = PHKeyword::fetchKeywordsWithLocalIdentifiers({fixture.keywordIds.value("3 Star")}, fixture.options());
    ASSERT_TRUE(settler.change([&] { PHAssetChangeRequest::changeRequest(*fixture.photo("h"))->addKeywords({threeStars.firstObject()}); }));
    EXPECT_EQ(log.take(), "change 2-2, followed");
    EXPECT_EQ(model.index(2).data(Model::StarRatingRole).toInt(), 3);
    // The new keyword comes last, after the two h already had, and the rating role must reflect it
    // in the same update.
    EXPECT_EQ(model.index(2).data(Model::KeywordsRole).toStringList(), QStringList({"Beach", "beach", "3 Star"}));
}

// A change of every photo (more rows than blocks read): no row keeps what was read before it.
TEST(AssetCollectionItemModelTest, AChangeOfEveryRowRereadsEachRowShown)
{
    LibraryFixture fixture;
    CollectionAssetCollection album(fixture.album("Trip"), {}); // d a h b
    Model model;
    model.setAssetCollection(&album);
    model.prefetch(0, 3);
    // The photos must start without "Cafe", or the final check would prove nothing. Photo b has
    // "Café", which is a different string in this exact comparison.
    for (int row = 0; row < 4; ++row)
        ASSERT_FALSE(model.index(row).data(Model::KeywordsRole).toStringList().contains(QStringLiteral("Cafe")));
    SignalLog log(model);
    ChangeSettler settler(fixture.library);
    const auto cafe = PHKeyword::fetchKeywordsWithLocalIdentifiers({fixture.keywordIds.value("Cafe")}, fixture.options());
    ASSERT_TRUE(settler.change([&] {
        for (const PHAssetPtr& photo : photos(fixture, "d a h b"))
            PHAssetChangeRequest::changeRequest(*photo)->addKeywords({cafe.firstObject()});
    }));
    // All four rows changed, and they are announced as one range instead of four single changes.
    EXPECT_EQ(log.take(), "change 0-3, followed");
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(model.index(row).data(Model::KeywordsRole).toStringList().contains(QStringLiteral("Cafe")));
    }
}

TEST(AssetCollectionItemModelTest, WithoutIncrementalChangesTheRowsAreReset)
{
    LibraryFixture fixture;
    // With incremental changes off, the same kind of edit has to arrive as a reset. Otherwise
    // removing a, which is in row 1, would be announced as "remove 1-1, followed".
    fixture.library->setIncrementalChangesForTesting(false);
    CollectionAssetCollection album(fixture.album("Trip"), {});
    Model model;
    model.setAssetCollection(&album);
    SignalLog log(model);
    ChangeSettler settler(fixture.library);
    ASSERT_TRUE(settler.change([&] {
        PHAssetCollectionChangeRequest::changeRequest(*fixture.album("Trip"))->removeAssets(photos(fixture, "a"));
    }));
    EXPECT_EQ(log.take(), "reset, reloaded");
    EXPECT_EQ(rowLetters(fixture, model), "d h b");
}

TEST(AssetCollectionItemModelTest, DetailsWhoseCountsDoNotAddUpReset)
{
    LibraryFixture fixture;
    TestCollection collection;
    const auto nine = fetchLetters(fixture, "a b c d e f g h i");
    collection.setFetchResult(nine);
    Model model;
    model.setAssetCollection(&collection);
    SignalLog log(model);

    // Describes a change report by hand. The list after the change is the same nine photos in each
    // case, so only the start list and the index lists vary.
    struct Case {
        const char* name;
        PHFetchResult<PHAsset> before;
        std::vector<int> removed, inserted;
        std::vector<std::pair<int, int>> moves;
        const char* announced;
    };
    const auto eight = fetchLetters(fixture, "a b c d e f g h");
    // Each faulty report breaks one condition. In "other start" the sum is right, 8 + 1 = 9, but
    // the model has 9 rows and not 8. In the move case the counts match too, and only row 12 lies
    // outside 0 to 8. The last case is sound, 9 − 1 + 1 = 9, and shows that good details are still
    // followed step by step.
    const Case cases[] = {
        // 9 + 2 − 1 is not the 9 rows after.
        {"counts", nine, {0}, {0, 1}, {}, "reset, reloaded"},
        // The model shows 9 rows, the details start from 8.
        {"other start", eight, {}, {8}, {}, "reset, reloaded"},
        // A move from a row that does not exist.
        {"move out of range", nine, {}, {}, {{12, 0}}, "reset, reloaded"},
        {"consistent", nine, {2}, {4}, {}, "remove 2-2, insert 4-4, followed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The details are filled in directly, which allows combinations of counts and indexes that
        // contradict each other.
        auto data = std::make_shared<PhotosInternal::ChangeDetailsData>();
        data->before = c.before.data();
        data->after = nine.data();
        data->removed = c.removed;
        data->inserted = c.inserted;
        data->moves = c.moves;
        const PHFetchResultChangeDetails<PHAsset> details(data);
        // The model is called as the collection would call it. The collection keeps its nine
        // photos all the while, so the model ends each case with 9 rows and the next case starts
        // from the same state.
        model.assetCollectionDidChange(&collection, &details);
        EXPECT_EQ(log.take(), c.announced);
        EXPECT_EQ(model.rowCount(), 9);
    }
    // Another collection's report is not this model's business.
    TestCollection other;
    // The model's own collection could cause a reset with such a report, so an empty log shows
    // that the sender is compared before anything is done.
    model.assetCollectionDidChange(&other, nullptr);
    EXPECT_EQ(log.take(), "");
}

TEST(AssetCollectionItemModelTest, ReloadOfTheCollectionResetsTheRows)
{
    LibraryFixture fixture;
    CollectionAssetCollection album(fixture.album("Trip"), {});
    Model model;
    model.setAssetCollection(&album);
    SignalLog log(model);
    // Nothing in the library has changed, yet a reload must still reset: the model gets no details
    // to follow and cannot assume that its rows still hold.
    album.reload();
    EXPECT_EQ(log.take(), "reset, reloaded");
    EXPECT_EQ(rowLetters(fixture, model), "d a h b");
}

TEST(AssetCollectionItemModelTest, DraggedRowsCarryTheirIdentifiersInRowOrder)
{
    LibraryFixture fixture;
    CollectionAssetCollection album(fixture.album("Trip"), {}); // d a h b
    Model model;
    model.setAssetCollection(&album);
    // The indexes come out of order and row 3 comes twice, as a selection may deliver them. The
    // result must be a from row 1, then b from row 3, each once.
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(3), model.index(1), model.index(3)}));
    ASSERT_TRUE(mime);
    EXPECT_EQ(AssetPasteboard::localIdentifiers(*mime),
              QStringList({fixture.photoIds.value("a"), fixture.photoIds.value("b")}));
    EXPECT_EQ(model.mimeTypes(), AssetPasteboard::writableTypes());
    // With nothing to drag the result is null and not an empty object; a Qt item view then starts
    // no drag.
    EXPECT_EQ(model.mimeData({}), nullptr);
}

// Type-to-select's answer, waited for.
int findRow(AssetCollectionItemModel& model, const QString& prefix, int start)
{
    // The answer may come during the call or later from the event loop, and the optional covers
    // both. A search that never answers gives -2, which cannot be mistaken for -1, the answer for
    // no match.
    std::optional<int> row;
    model.findRowForTitlePrefix(prefix, start, [&row](int found) { row = found; });
    return pumpUntil([&] { return row.has_value(); }) ? *row : -2;
}

TEST(AssetCollectionItemModelTest, TitlePrefixSearchWrapsAndIgnoresCase)
{
    LibraryFixture fixture;
    TestCollection collection;
    collection.setFetchResult(fetchLetters(fixture, "a b c d e f g h i")); // Sunset, -, Zebra, apple, ...
    Model model;
    model.setAssetCollection(&collection);
    struct Case {
        const char* prefix;
        int start;
        int row;
    };
    // "ze" finds Zebra in row 2 and "A" finds apple in row 3 despite the case. "sun" from row 4
    // has to go round the end to reach Sunset in row 0. An empty prefix matches nothing, although
    // every title would begin with it.
    const Case cases[] = {{"ze", 0, 2}, {"A", 0, 3}, {"sun", 4, 0}, {"x", 0, -1}, {"", 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(findRow(model, QLatin1String(c.prefix), c.start), c.row);
    }

    // Only the photos of the list count: a's title is the library's, not this list's.
    collection.setFetchResult(fetchLetters(fixture, "b c d e"));
    // Setting the fetch result alone is not enough here; the notification without details makes
    // the model take up the new list.
    collection.notifyObservers(nullptr);
    EXPECT_EQ(findRow(model, QStringLiteral("sun"), 0), -1);
    // The list is now b c d e, so the search starts at e in row 3 and goes round the end to d,
    // whose title is apple, in row 2.
    EXPECT_EQ(findRow(model, QStringLiteral("APP"), 3), 2);
}

// Near the start, far from it and round the end of a long list, the search finds the first title after the start.
TEST(AssetCollectionItemModelTest, TitlePrefixSearchFindsTitlesFarFromTheStart)
{
    LibraryFixture fixture;
    PHLibraryBuilder builder(fixture.library);
    // Three titles with L lie far apart among filler titles that start with "Photo", so a search
    // from most rows has a long way to its match.
    const QMap<int, QString> named{{5, QStringLiteral("Lantern")}, {700, QStringLiteral("Lighthouse")}, {900, QStringLiteral("lagoon")}};
    for (int i = 0; i < 1200; ++i) {
        PHAssetRecord record;
        record.title = named.value(i, QStringLiteral("Photo %1").arg(i));
        record.originalPath = QStringLiteral("/nonexistent/far%1.jpg").arg(i);
        ASSERT_TRUE(builder.addAsset(record)) << builder.lastError().toStdString();
    }
    QString error;
    ASSERT_TRUE(builder.commit(&error)) << error.toStdString();
    TestCollection collection;
    collection.setFetchResult(PHAsset::fetchAssets(fixture.options()));
    Model model;
    model.setAssetCollection(&collection);
    // Rows are taken from the fetched result and not from the loop counter above, because the
    // fixture's own photos are in the list too and the order is the fetch's.
    const PHFetchResult<PHAsset> result = collection.fetchResult();
    const int count = result.count();
    ASSERT_GE(count, 1200); // and the fixture's own photos
    QStringList titles;
    for (int row = 0; row < count; ++row)
        titles.append(result.objectAt(row)->title().value_or(QString()));
    // Row by row from the start, round the end.
    const auto firstFrom = [&titles, count](const QString& prefix, int start) {
        // A plain scan that serves as the reference. The start row itself counts, and the
        // remainder carries the scan round the end: with 1200 rows, start 1190 and step 15 give
        // row 5.
        for (int i = 0; i < count; ++i)
            if (titles[(start + i) % count].startsWith(prefix, Qt::CaseInsensitive))
                return (start + i) % count;
        return -1;
    };
    for (const QString& prefix : {QStringLiteral("L"), QStringLiteral("la"), QStringLiteral("LIGHT")}) {
        // Steps of 37 rows give at least 33 starting points per prefix, at many different
        // distances from the matches and on both sides of them.
        for (int start = 0; start < count; start += 37) {
            SCOPED_TRACE(QStringLiteral("%1 from %2").arg(prefix).arg(start).toStdString());
            EXPECT_EQ(findRow(model, prefix, start), firstFrom(prefix, start));
        }
    }
    // One letter longer than "Lighthouse": a title that is only the beginning of the prefix must
    // not match.
    EXPECT_EQ(findRow(model, QStringLiteral("lighthouses"), 0), -1);

    // A title far from the start is answered once the titles were read off the main thread, and only the newest
    // search is answered.
    std::vector<int> answers;
    // The first search records its row as it is and the second records it negated, so the sign of
    // an answer tells which search it came from.
    model.findRowForTitlePrefix(QStringLiteral("lag"), 0, [&answers](int row) { answers.push_back(row); });
    EXPECT_TRUE(answers.empty()) << "the keystroke returns before every title was read";
    model.findRowForTitlePrefix(QStringLiteral("ligh"), 0, [&answers](int row) { answers.push_back(-row); });
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
    // Runs the event loop a little longer after the first answer, so that a late answer from the
    // replaced search would still be recorded and break the comparison.
    pumpEvents(10);
    EXPECT_EQ(answers, std::vector<int>{-firstFrom(QStringLiteral("ligh"), 0)});
}

} // namespace
