/*
 * Compares batch reads of keyword titles and of title counts with a plain reference that makes one
 * keyword fetch per photo. Both sides are turned into text, by joined() for lists and countsOf()
 * for counts, so a mismatch shows all titles at once. Two of the tests also hold literal
 * expectations, which would reveal an error that batch and reference share. The reads have to
 * agree for selections, snapshots, repeated and out-of-range positions, and different fetch
 * options.
 */
#include "library/SelectionAssetCollection.h"
#include "library/tests/CollectionTestSupport.h"

#include <QMap>
#include <QSet>

#include <set>

#include <gtest/gtest.h>

namespace {

// The titles as the per-photo path reads them: one keyword fetch per photo with the collections' fetch options.
std::vector<QStringList> perPhotoTitles(const AssetList& photos, const PHFetchOptions& options)
{
    std::vector<QStringList> all;
    for (const PHAssetPtr& photo : photos) {
        QStringList titles;
        for (const PHKeywordPtr& keyword : PHKeyword::fetchKeywordsForAsset(*photo, options))
            if (const auto title = keyword->title())
                titles.append(*title);
        // Pushed even when empty, so list n belongs to photo n.
        all.push_back(titles);
    }
    return all;
}

// A comma separates the titles of one photo and a bar separates photos, so order is compared both
// within and between photos. A photo without titles shows as two bars in a row, as f does between
// g and e in the first test.
QString joined(const std::vector<QStringList>& lists)
{
    QStringList parts;
    for (const QStringList& titles : lists)
        parts.append(titles.join(QLatin1Char(',')));
    return parts.join(QLatin1Char('|'));
}

TEST(SelectedKeywordTitlesTest, AgreesWithThePerPhotoRead)
{
    LibraryFixture fixture;
    TestCollection collection;
    collection.setFetchResult(fetchLetters(fixture, "*", false)); // i h g f e d c b a
    EXPECT_TRUE(collection.selectedKeywordTitles().empty());      // no selection

    collection.setSelectionIndexes(IndexSet::range(0, collection.count()));
    const std::vector<QStringList> batch = collection.selectedKeywordTitles();
    EXPECT_EQ(joined(batch), joined(perPhotoTitles(collection.selectedAssets(), AssetCollectionSupport::makeFetchOptions())));
    EXPECT_EQ(joined(batch), QStringLiteral("Bench|Beach,beach|2 Star,50% \"off\"||Be*ch|5 Star|Cafe|beach,Café|Beach,3 Star"));

    // A part of the list, positions out of range left out; the snapshot's own positions map to its fetch.
    collection.setSelectionIndexes(indexes({1, 5, 8, 40}));
    EXPECT_EQ(joined(collection.selectedKeywordTitles()), QStringLiteral("Beach,beach|5 Star|Beach,3 Star"));
    // The snapshot holds h, d and a, so its positions 0 and 2 mean h and a, which the source has
    // at 1 and 8. Taken as source positions they would give i and g.
    SelectionAssetCollection snapshot(&collection, std::nullopt);
    snapshot.setSelectionIndexes(indexes({0, 2}));
    EXPECT_EQ(joined(snapshot.selectedKeywordTitles()), QStringLiteral("Beach,beach|Beach,3 Star"));
}

TEST(SelectedKeywordTitlesTest, FollowsTheKeywordFetchOptions)
{
    LibraryFixture fixture;
    const PHFetchResult<PHAsset> all = fetchLetters(fixture, "*");
    PHFetchOptions byTitle = fixture.options();
    byTitle.setSortDescriptors({PHSortDescriptor{QStringLiteral("title"), false}});
    PHFetchOptions some = fixture.options();
    some.setPredicate(PHPredicate::localIdentifierIn({fixture.keywordIds["beach"], fixture.keywordIds["3 Star"]}));
    // Stands for h, a, b, h again and a position that does not exist: the batch must answer in
    // this order, repeat h and keep an empty list for -1.
    const std::vector<int> positions{7, 0, 1, 7, -1};
    // `byTitle` changes the order of titles inside a photo and `some` restricts the keywords to
    // two; both must act in the batch as they do in a single fetch.
    for (const PHFetchOptions& options : {fixture.options(), byTitle, some}) {
        const auto batch = PHKeyword::fetchKeywordTitlesForAssets(all, positions, options);
        ASSERT_EQ(batch.size(), positions.size());
        EXPECT_TRUE(batch.back().isEmpty());
        const auto expected = perPhotoTitles(all.objectsAt({7, 0, 1, 7}), options);
        EXPECT_EQ(joined({batch.begin(), batch.end() - 1}), joined(expected));
    }
    EXPECT_TRUE(PHKeyword::fetchKeywordTitlesForAssets(PHFetchResult<PHAsset>(), {0}, fixture.options()).at(0).isEmpty());
}

// Per title, how many of the lists carry it (each list counted once per title).
QString countsOf(const std::vector<QStringList>& lists)
{
    QMap<QString, int> counts;
    // The set removes repeats within one list, so a photo with two keywords titled "Beach" adds 1
    // to that title.
    for (const QStringList& titles : lists)
        for (const QString& title : QSet<QString>(titles.begin(), titles.end()))
            ++counts[title];
    QStringList parts;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        parts.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
    return parts.join(QLatin1Char(' '));
}

// QHash iterates in no defined order, so the counts go through a sorted QMap first; the text then
// has the same form as the other overload's.
QString countsOf(const QHash<QString, qsizetype>& counts)
{
    QMap<QString, int> sorted;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        sorted.insert(it.key(), int(it.value()));
    QStringList parts;
    for (auto it = sorted.begin(); it != sorted.end(); ++it)
        parts.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
    return parts.join(QLatin1Char(' '));
}

TEST(SelectedKeywordTitlesTest, TitleCountsAgreeWithThePerPhotoRead)
{
    LibraryFixture fixture;
    // A second keyword titled "Beach" on a and on i, and an untitled one on a: a photo counts once per title.
    PHLibraryBuilder builder(fixture.library);
    const QString secondBeach = builder.addKeyword(QStringLiteral("Beach"));
    const QString untitled = builder.addKeyword(std::nullopt);
    ASSERT_TRUE(builder.addKeywordsToAsset(fixture.photoIds["a"], {secondBeach, untitled}));
    ASSERT_TRUE(builder.addKeywordsToAsset(fixture.photoIds["i"], {secondBeach}));
    ASSERT_TRUE(builder.commit());
    const PHFetchResult<PHAsset> all = fetchLetters(fixture, "*"); // a b c d e f g h i
    PHFetchOptions some = fixture.options();
    // The condition goes by identifier, not by title: the "Beach" that h already had is excluded,
    // so "Beach" counts 2, from a and i, and "beach" counts 2, from b and h.
    some.setPredicate(PHPredicate::localIdentifierIn({fixture.keywordIds["beach"], secondBeach}));
    const struct {
        const char* name;
        std::vector<int> indexes;
        PHFetchOptions options;
        const char* expected;
    } cases[] = {
        {"all", {0, 1, 2, 3, 4, 5, 6, 7, 8}, fixture.options(),
         "2 Star=1 3 Star=1 5 Star=1 50% \"off\"=1 Be*ch=1 Beach=3 Bench=1 Cafe=1 Café=1 beach=2"},
        {"repeated and out of range", {0, 0, 7, 8, -1, 99}, fixture.options(), "3 Star=1 Beach=3 Bench=1 beach=1"},
        {"a photo without keywords", {5}, fixture.options(), ""},
        {"the options' keyword condition", {0, 1, 7, 8}, some, "Beach=2 beach=2"},
        {"none", {}, fixture.options(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what lies outside the fetch but keeps repeats: {0, 0, 7, 8, -1, 99} becomes {0, 0,
        // 7, 8}, and `distinct` below becomes {0, 7, 8}.
        std::vector<int> inRange;
        for (int index : c.indexes)
            if (index >= 0 && index < all.count())
                inRange.push_back(index);
        const QString expected = QString::fromUtf8(c.expected);
        // The expectation is what one keyword fetch per photo gives (each photo once).
        const std::set<int> distinct(inRange.begin(), inRange.end());
        EXPECT_EQ(countsOf(perPhotoTitles(all.objectsAt({distinct.begin(), distinct.end()}), c.options)), expected);
        PHError error;
        // Gets the raw indexes, so this overload has to deal with repeats and out-of-range values
        // itself.
        const QHash<QString, qsizetype> byIndex = PHKeyword::fetchKeywordTitleCounts(all, c.indexes, c.options, &error);
        EXPECT_TRUE(error.isNull());
        EXPECT_EQ(countsOf(byIndex), expected);
        // In the second case this overload is handed photo a twice and still has to count it once.
        EXPECT_EQ(countsOf(PHKeyword::fetchKeywordTitleCounts(all.objectsAt(inRange), c.options)), expected);
    }
    EXPECT_TRUE(PHKeyword::fetchKeywordTitleCounts(PHFetchResult<PHAsset>(), {0}, fixture.options()).isEmpty());
}

} // namespace
