/*
 * Checks the values derived from a photo: titles with their fallbacks, star ratings, keyword
 * titles, display dates, places, pasteboard data and access by key. A test fills a record, adds it
 * to the shared library and compares what PHAssetExtension or AssetPasteboard answers for the
 * fetched object. Titles and ratings run from tables, the rest are single tests. Some values are
 * kept on the photo object itself, so several tests read the same object twice or compare it with
 * a refetched one.
 */
#include "library/AssetChangeNotifier.h"
#include "library/AssetPasteboard.h"
#include "library/LibraryStrings.h"
#include "library/PHAssetExtension.h"
#include "library/tests/ManagedLibrary.h"

#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

namespace X = PHAssetExtension;

// Puts a present value in quotes, so an empty title (two quotes) and a missing one (<absent>)
// compare as different and a failure message shows which it was.
std::string text(const std::optional<QString>& value)
{
    return value ? "\"" + value->toStdString() + "\"" : "<absent>";
}

// "{n}" in a case's texts stands for a number unique to each run, since photo identifiers must be unique in the
// library every test shares (also when the tests are repeated).
struct TitleCase {
    const char* name;
    std::optional<QString> title;
    std::optional<QString> originalFilename;
    QString uuid; // empty: one is generated
    // This and the next field are the expected answers; the three above are the input put into the
    // record.
    std::optional<QString> morvaneTitle;
    std::optional<QString> morvaneCleanTitle;
};

// Fills the run number into a text, on a copy because replace() works in place. With run 3,
// "IMG_{n}.JPG" becomes "IMG_3.JPG". An absent text stays absent, so the fallbacks still see a
// missing value.
std::optional<QString> withRun(const std::optional<QString>& text, int run)
{
    return text ? std::optional<QString>(QString(*text).replace(QLatin1String("{n}"), QString::number(run))) : std::nullopt;
}

class TitleFallbackTest : public ::testing::TestWithParam<TitleCase> { };

TEST_P(TitleFallbackTest, FallsBackAsTheTableSays)
{
    // Shared by all rows and kept across repeats within one process, so no two runs use the same
    // number.
    static int runs = 0;
    const int run = ++runs;
    const TitleCase& c = GetParam();
    PHAssetRecord record;
    record.title = withRun(c.title, run);
    record.originalFilename = withRun(c.originalFilename, run);
    // The plain string turns into a present optional on the way in, so an empty uuid comes back
    // empty and the library generates one.
    record.uuid = withRun(c.uuid, run).value_or(QString());
    const PHAssetPtr asset = ManagedLibrary::instance().addPhoto(record);
    ASSERT_TRUE(asset);
    EXPECT_EQ(text(X::morvaneTitle(*asset)), text(withRun(c.morvaneTitle, run)));
    EXPECT_EQ(text(X::morvaneCleanTitle(*asset)), text(withRun(c.morvaneCleanTitle, run)));
    // Without a title set by this program the cached titles are the same.
    EXPECT_EQ(text(X::cachedTitle(*asset)), text(withRun(c.morvaneTitle, run)));
    EXPECT_EQ(text(X::cachedCleanTitle(*asset)), text(withRun(c.morvaneCleanTitle, run)));
}

// Has to stand before the table, which copies it: objects in one source file are initialised in
// the order they are written.
const QString img = QStringLiteral("IMG_{n}.JPG");
// The plain title falls back from the title to the file name. The clean title also drops a file
// name that merely repeats the identifier, compared after its last extension is removed:
// "scan3.tar.gz" loses ".gz", equals the identifier "scan3.tar", and leaves no clean title.
// "IMG_3.JPG" against "IMG_3X" differs and stays. A title that is set is never dropped, even an
// empty one.
const TitleCase titleCases[] = {
    {"TitleWins", QStringLiteral("Sunset"), img, {}, QStringLiteral("Sunset"), QStringLiteral("Sunset")},
    {"EmptyTitleIsATitle", QStringLiteral(""), img, {}, QStringLiteral(""), QStringLiteral("")},
    {"FileNameWithExtension", std::nullopt, img, {}, img, img},
    {"FileNameRepeatingTheIdentifier", std::nullopt, img, QStringLiteral("IMG_{n}"), img, std::nullopt},
    {"OtherFileNameThanTheIdentifier", std::nullopt, QStringLiteral("IMG_{n}.JPG"), QStringLiteral("IMG_{n}X"),
     QStringLiteral("IMG_{n}.JPG"), QStringLiteral("IMG_{n}.JPG")},
    {"OnlyTheLastExtensionGoes", std::nullopt, QStringLiteral("scan{n}.tar.gz"), QStringLiteral("scan{n}.tar"),
     QStringLiteral("scan{n}.tar.gz"), std::nullopt},
    {"NameWithoutExtension", std::nullopt, QStringLiteral("SCAN{n}"), QStringLiteral("SCAN{n}"),
     QStringLiteral("SCAN{n}"), std::nullopt},
    {"TitleEvenWhenTheNameRepeatsTheIdentifier", QStringLiteral("Named"), QStringLiteral("SCAN{n}.JPG"),
     QStringLiteral("SCAN{n}"), QStringLiteral("Named"), QStringLiteral("Named")},
    {"NothingAtAll", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Titles, TitleFallbackTest, ::testing::ValuesIn(titleCases),
                         [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

struct RatingCase {
    const char* name;
    QStringList keywords;
    // The expected rating; 0 means that no keyword counted as a star keyword.
    int rating;
};

class StarRatingTest : public ::testing::TestWithParam<RatingCase> { };

// Reads the rating in three ways that must agree: directly, by key and in a batch. The batch gets
// the same photo twice and must answer once per entry, not once per distinct photo.
TEST_P(StarRatingTest, IsTheHighestExactStarKeyword)
{
    const RatingCase& c = GetParam();
    const PHAssetPtr asset = ManagedLibrary::instance().addPhoto(PHAssetRecord(), c.keywords);
    ASSERT_TRUE(asset);
    EXPECT_EQ(X::starRating(*asset), c.rating);
    EXPECT_EQ(X::value(*asset, QStringLiteral("starRating")).toInt(), c.rating);
    EXPECT_EQ(X::starRatings({asset, asset}), (std::vector<int>{c.rating, c.rating})) << "the batch read agrees";
}

// A keyword counts when it matches a star title character for character, so another case, a space
// at either end or a doubled space gives 0. The two-keyword rows put the higher rating last and
// then first, so taking whichever comes first or last would fail one of them.
const RatingCase ratingCases[] = {
    {"None", {}, 0},
    {"OtherKeywordsOnly", {"Beach", "Star"}, 0},
    {"One", {"1 Star", "Beach"}, 1},
    {"HighestOfTwo", {"2 Star", "4 Star"}, 4},
    {"HighestOfTwoReversed", {"5 Star", "3 Star"}, 5},
    {"LowerCaseDoesNotCount", {"4 star"}, 0},
    {"SpacesCount", {"3 Star ", " 2 Star", "3  Star"}, 0},
    {"OutOfTable", {"6 Star", "0 Star"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Ratings, StarRatingTest, ::testing::ValuesIn(ratingCases),
                         [](const ::testing::TestParamInfo<RatingCase>& info) { return std::string(info.param.name); });

// Three tables describe the same five keywords: rating to title, title to rating, and the set of
// titles. The loop proves that ratings 1 to 5 are present and map both ways; the sizes rule out
// extra entries in the first table and in the set.
TEST(StarRatingKeywords, TablesAgree)
{
    ASSERT_EQ(X::starRatingKeywordTitles().size(), 5);
    for (int rating = 1; rating <= 5; ++rating) {
        const QString title = X::starRatingKeywordTitles().value(rating);
        EXPECT_EQ(title, QStringLiteral("%1 Star").arg(rating));
        EXPECT_EQ(X::starRatingByKeywordTitle().value(title), rating);
        EXPECT_TRUE(X::starRatingKeywordTitleSet().contains(title));
    }
    EXPECT_EQ(X::starRatingKeywordTitleSet().size(), 5);
}

TEST(KeywordTitles, AreTheTitledKeywordsReadAgainEachTime)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    // "Beach" is given twice and addPhoto adds a keyword for each title, yet the answer is a set
    // and holds it once.
    const PHAssetPtr asset = managed.addPhoto(PHAssetRecord(), {"Beach", "Café", "Beach"});
    ASSERT_TRUE(asset);
    EXPECT_EQ(X::morvaneFetchKeywordTitles(*asset), (QSet<QString>{"Beach", "Café"}));

    // An untitled keyword is skipped; a keyword added later shows on the next read of the same object.
    PHLibraryBuilder builder(managed.library());
    // Both keywords are staged in the same builder as their link to the photo, so a single commit
    // stores them together. The photo object is deliberately not fetched again before the next
    // read.
    builder.addKeywordsToAsset(asset->localIdentifier(), {builder.addKeyword(std::nullopt), builder.addKeyword("Later")});
    ASSERT_TRUE(builder.commit());
    EXPECT_EQ(X::morvaneFetchKeywordTitles(*asset), (QSet<QString>{"Beach", "Café", "Later"}));

    const PHAssetPtr bare = managed.addPhoto(PHAssetRecord());
    // A photo without keywords answers with an empty set, which is a present value and not an
    // absent one.
    EXPECT_EQ(X::morvaneFetchKeywordTitles(*bare), QSet<QString>());
}

// A modified title is a value laid over the stored titles: the cached titles follow it, while
// morvaneTitle keeps answering from the photo's own data.
TEST(ModifiedTitle, OverridesTheCachedTitlesAndAnnouncesThem)
{
    PHAssetRecord record;
    record.originalFilename = QStringLiteral("DSC_1.JPG");
    const PHAssetPtr asset = ManagedLibrary::instance().addPhoto(record);
    ASSERT_TRUE(asset);
    // The spy has to be attached before the first store, since the counts below start from
    // nothing. It hears the stores because they announce through this same per-object notifier.
    QSignalSpy spy(X::changeNotifier(*asset), &AssetChangeNotifier::valueChanged);
    EXPECT_EQ(X::changeNotifier(*asset), X::changeNotifier(*asset)) << "one announcer per object";

    X::setModifiedTitle(*asset, QStringLiteral("New"));
    EXPECT_EQ(text(X::modifiedTitle(*asset)), "\"New\"");
    EXPECT_EQ(text(X::cachedTitle(*asset)), "\"New\"");
    EXPECT_EQ(text(X::cachedCleanTitle(*asset)), "\"New\"");
    EXPECT_EQ(text(X::morvaneTitle(*asset)), "\"DSC_1.JPG\"") << "the stored title is untouched";
    QStringList keys;
    // The signal's first argument is the key whose value changed. The list comparison below also
    // fixes the order: the modified title first, then the two titles that depend on it.
    for (const auto& arguments : spy)
        keys.append(arguments.at(0).toString());
    EXPECT_EQ(keys, (QStringList{"modifiedTitle", "cachedTitle", "cachedCleanTitle"}));

    // Every store announces, also an equal one; absent brings the fallbacks back.
    X::setModifiedTitle(*asset, QStringLiteral("New"));
    // One store announces three keys, so the second store brings the count to 6 and clearing the
    // title brings it to 9.
    EXPECT_EQ(spy.count(), 6);
    X::setModifiedTitle(*asset, std::nullopt);
    EXPECT_EQ(spy.count(), 9);
    EXPECT_EQ(text(X::modifiedTitle(*asset)), "<absent>");
    EXPECT_EQ(text(X::cachedTitle(*asset)), "\"DSC_1.JPG\"");

    // The value lives on the object: a refetched object does not have it.
    X::setModifiedTitle(*asset, QStringLiteral("Bridge"));
    // Yields another object for the same photo. It must not know the modified title, while the
    // original object still answers "Bridge".
    const PHAssetPtr refetched = PhotoLibraryManager::refetchAssets({asset}).front();
    EXPECT_EQ(text(X::modifiedTitle(*refetched)), "<absent>");
    EXPECT_EQ(X::value(*asset, QStringLiteral("cachedTitle")).toString(), QStringLiteral("Bridge"));
}

// An observer of a derived value needs to know which other keys can change it. The lists are
// compared in order, so reordering a declaration fails here as well as adding or removing a key.
TEST(ModifiedTitle, DeclaresWhatAffectsTheCachedTitles)
{
    EXPECT_EQ(X::keyPathsForValuesAffecting(QStringLiteral("cachedTitle")),
              (QStringList{"modifiedTitle", "morvaneTitle"}));
    EXPECT_EQ(X::keyPathsForValuesAffecting(QStringLiteral("cachedCleanTitle")),
              (QStringList{"modifiedTitle", "morvaneCleanTitle"}));
    EXPECT_EQ(X::keyPathsForValuesAffecting(QStringLiteral("morvaneTitle")), (QStringList{"title", "originalFilename"}));
    EXPECT_EQ(X::keyPathsForValuesAffecting(QStringLiteral("hasLocation")), (QStringList{"location"}));
}

// Fixes the language of the month names, whatever machine runs the tests. The default locale
// belongs to the whole process, so it is set back afterwards for the tests that follow.
class DisplayDateTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// The creation date is stored in UTC and shown in the photo's own zone. Paris is one hour ahead in
// early March, so 07:05:09 is shown as 08:05:09.
TEST_F(DisplayDateTest, IsInThePhotosTimeZone)
{
    PHAssetRecord record;
    record.creationDate = QDateTime(QDate(2021, 3, 4), QTime(7, 5, 9), Qt::UTC);
    record.timeZoneIdentifier = QStringLiteral("Europe/Paris");
    const PHAssetPtr asset = ManagedLibrary::instance().addPhoto(record);
    ASSERT_TRUE(asset);
    EXPECT_EQ(X::displayTimeZone(*asset).id(), QByteArray("Europe/Paris"));
    EXPECT_EQ(X::displayCreationDateString(*asset), QStringLiteral("4 March 2021, 08:05:09"));
}

TEST_F(DisplayDateTest, FallsBackToTheSystemZoneAndKeepsTheFirstAnswer)
{
    PHAssetRecord record;
    record.creationDate = QDateTime(QDate(2019, 12, 31), QTime(23, 0, 0), Qt::UTC);
    const PHAssetPtr asset = ManagedLibrary::instance().addPhoto(record);
    ASSERT_TRUE(asset);
    EXPECT_EQ(X::displayTimeZone(*asset), QTimeZone::systemTimeZone());
    const QString first = X::displayCreationDateString(*asset);
    // The expected text is built with the system zone too, so the test holds on a machine in any
    // zone. In a zone east of UTC the date may already be 1 January 2020.
    EXPECT_EQ(first, QLocale().toString(record.creationDate->toTimeZone(QTimeZone::systemTimeZone()),
                                        QStringLiteral("d MMMM yyyy, HH:mm:ss")));
    // With a French default, a text computed anew would carry a French month name. Getting the
    // first text back shows that the object keeps its answer.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(X::displayCreationDateString(*asset), first) << "computed once per object";
}

TEST_F(DisplayDateTest, WithoutCreationDateIsEmptyForTheLifeOfTheObject)
{
    const PHAssetPtr asset = ManagedLibrary::instance().addPhoto(PHAssetRecord());
    ASSERT_TRUE(asset);
    EXPECT_EQ(X::displayCreationDateString(*asset), QString());
    // The repeated read covers the remembered answer as well as the first one. Qt treats null and
    // empty strings as equal, so either would do here.
    EXPECT_TRUE(X::displayCreationDateString(*asset).isEmpty());
    EXPECT_EQ(X::value(*asset, QStringLiteral("displayCreationDateString")).toString(), QString());
}

// Uses three photos with the same place data: one with a location and valid data, one whose data
// is marked invalid, and one without a location. They separate having a location from having place
// data that may be shown.
TEST(Place, FollowsTheReverseGeocodedData)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    PHAssetRecord valid;
    valid.location = PHLocation(48.8584, 2.2945);
    valid.reverseLocation.isValid = true;
    PHPostalAddress address;
    address.city = QStringLiteral("Paris");
    address.country = QStringLiteral("France");
    valid.reverseLocation.postalAddress = address;
    valid.reverseLocation.placeNames = QStringList{"Eiffel Tower", "Paris", "France"};
    valid.assetDescription = QStringLiteral("A caption");
    const PHAssetPtr located = managed.addPhoto(valid);

    // A copy that differs in the validity flag alone, so the missing city and names below can come
    // from nothing else.
    PHAssetRecord stale = valid;
    stale.reverseLocation.isValid = false;
    const PHAssetPtr staleAsset = managed.addPhoto(stale);

    // Takes over the place data but gets neither a location nor a caption, which is why its
    // caption is expected to be absent.
    PHAssetRecord nowhere;
    nowhere.reverseLocation = valid.reverseLocation;
    const PHAssetPtr unlocated = managed.addPhoto(nowhere);

    ASSERT_TRUE(located && staleAsset && unlocated);
    EXPECT_TRUE(X::hasLocation(*located));
    EXPECT_TRUE(X::reverseLocationIsCurrent(*located));
    EXPECT_EQ(text(X::locationCity(*located)), "\"Paris\"");
    EXPECT_EQ(X::locationNames(*located), (QStringList{"Eiffel Tower", "Paris", "France"}));
    EXPECT_EQ(text(X::locationNamesString(*located)), "\"Eiffel Tower, Paris, France\"");
    EXPECT_EQ(text(X::assetCaption(*located)), "\"A caption\"");

    // The location itself still counts. The city and the names are withheld although the record
    // contains them.
    EXPECT_TRUE(X::hasLocation(*staleAsset));
    EXPECT_FALSE(X::reverseLocationIsCurrent(*staleAsset));
    EXPECT_EQ(text(X::locationCity(*staleAsset)), "<absent>");
    EXPECT_FALSE(X::locationNames(*staleAsset));
    EXPECT_EQ(text(X::locationNamesString(*staleAsset)), "<absent>");

    EXPECT_FALSE(X::hasLocation(*unlocated));
    EXPECT_TRUE(X::reverseLocationIsCurrent(*unlocated)) << "nothing to be stale about";
    EXPECT_EQ(text(X::assetCaption(*unlocated)), "<absent>");
}

// An empty list of names is kept apart from no list: it is present, and joining it gives an empty
// string instead of an absent one. The two optionals are asserted before use, since reading
// through an absent one is undefined.
TEST(Place, EmptyPlaceListIsPresent)
{
    PHAssetRecord record;
    record.location = PHLocation(1, 2);
    record.reverseLocation.isValid = true;
    record.reverseLocation.placeNames = QStringList();
    const PHAssetPtr asset = ManagedLibrary::instance().addPhoto(record);
    ASSERT_TRUE(asset);
    ASSERT_TRUE(X::locationNames(*asset));
    EXPECT_TRUE(X::locationNames(*asset)->isEmpty());
    EXPECT_EQ(text(X::locationNamesString(*asset)), "\"\"");
    EXPECT_EQ(text(X::locationCity(*asset)), "<absent>") << "no postal address";
}

// Photos travel on the pasteboard as their local identifiers. The test checks the value for one
// photo, then writes and reads back one photo and several.
TEST(Pasteboard, CarriesTheLocalIdentifier)
{
    const AssetList assets = ManagedLibrary::instance().addPhotos(2);
    EXPECT_EQ(AssetPasteboard::writableTypes(), QStringList{"Morvane.Asset"});
    EXPECT_EQ(AssetPasteboard::propertyList(*assets[0], QStringLiteral("Morvane.Asset")).toString(),
              assets[0]->localIdentifier());
    // A type that is not offered answers with an invalid variant, not with an empty text.
    EXPECT_FALSE(AssetPasteboard::propertyList(*assets[0], QStringLiteral("text/plain")).isValid());

    QMimeData one;
    AssetPasteboard::write({assets[0]}, one);
    // For a single photo the raw data is the bare identifier in UTF-8, with nothing around it.
    EXPECT_EQ(QString::fromUtf8(one.data(QStringLiteral("Morvane.Asset"))), assets[0]->localIdentifier());
    EXPECT_EQ(AssetPasteboard::localIdentifiers(one), QStringList{assets[0]->localIdentifier()});

    QMimeData two;
    AssetPasteboard::write(assets, two);
    // Compared as lists, so the photos have to come back in the order they were written.
    EXPECT_EQ(AssetPasteboard::localIdentifiers(two), PhotoLibraryManager::localIdentifiers(assets));
    EXPECT_TRUE(AssetPasteboard::localIdentifiers(QMimeData()).isEmpty());
}

// A key is answered by the extension's own values where it has one, else by the photo's. An
// unknown key gives an invalid variant.
TEST(KeyValues, AnswerTheAdditionsThenThePhotosOwnKeys)
{
    PHAssetRecord record;
    record.title = QStringLiteral("Kv");
    record.location = PHLocation(3, 4);
    const PHAssetPtr asset = ManagedLibrary::instance().addPhoto(record, {"Zeta", "Alpha"});
    ASSERT_TRUE(asset);
    EXPECT_EQ(X::value(*asset, QStringLiteral("morvaneTitle")).toString(), QStringLiteral("Kv"));
    EXPECT_EQ(X::value(*asset, QStringLiteral("hasLocation")).toBool(), true);
    // A set has no order of its own, so the list given by key is sorted: Zeta and Alpha go in,
    // Alpha and Zeta come out.
    EXPECT_EQ(X::value(*asset, QStringLiteral("morvaneFetchKeywordTitles")).toStringList(), (QStringList{"Alpha", "Zeta"}));
    // A known key without a value answers just like the unknown key below, so callers cannot tell
    // the two apart by validity.
    EXPECT_FALSE(X::value(*asset, QStringLiteral("modifiedTitle")).isValid());
    EXPECT_EQ(X::value(*asset, QStringLiteral("localIdentifier")).toString(), asset->localIdentifier());
    EXPECT_FALSE(X::value(*asset, QStringLiteral("noSuchKey")).isValid());
}

} // namespace
