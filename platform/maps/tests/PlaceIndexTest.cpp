/*
 * Checks place search, reverse look-up and the asynchronous search against the real place caches,
 * so most tests need the map data to be present. They share one index, loaded on first use by
 * bundled(), while the cases about missing or broken data work from temporary folders. The search
 * tests cover both ways in: start(), whose answer arrives through the event loop, and run(), which
 * fills its results before it returns. The data folder is static state, so the test that changes
 * it has to put it back.
 */
#include "platform/maps/places/LocalSearch.h"
#include "platform/maps/places/PlaceIndex.h"
#include "platform/maps/places/TextFolding.h"

#include "platform/core/Dispatch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::shared_ptr<const PlaceIndex>& bundled()
{
    // Loaded on the first call and kept for the whole run, so the caches are read once. A failed
    // load is kept as well: every later call then gives the same empty pointer.
    static const std::shared_ptr<const PlaceIndex> index = PlaceIndex::load(PlaceIndex::dataFolder());
    return index;
}

// Name and country must match on the same placemark, since a name alone is ambiguous: "Paris" is
// found in both FR and US. The name is compared exactly, accents included.
bool hasPlace(const std::vector<Placemark>& places, const QString& name, const QString& code)
{
    return std::any_of(places.begin(), places.end(),
                       [&](const Placemark& p) { return p.name == name && p.isoCountryCode == code; });
}

TEST(PlaceIndexTest, FoldingIgnoresCaseAndAccents)
{
    EXPECT_EQ(Places::fold(QStringLiteral("Zürich")), QStringLiteral("zurich"));
    EXPECT_EQ(Places::fold(QStringLiteral("SÃO PAULO")), QStringLiteral("sao paulo"));
    // Folds both sides, as a search must: the stored name and the typed text have to meet in the
    // same form.
    EXPECT_EQ(Places::fold(QStringLiteral("Kraków")), Places::fold(QStringLiteral("krakow")));
}

struct SearchCase {
    const char* query;
    const char* name;
    const char* country;
};

TEST(PlaceIndexTest, BundledPlacesAreFoundByAnyCaseAndAccent)
{
    // Stops the test here when there is no index, because the lines below dereference it.
    ASSERT_TRUE(bundled()) << "the map data's place caches are missing";
    EXPECT_GT(bundled()->size(), 20000u);
    // Covers a prefix ("Par"), case and accents in either direction, a word inside a name ("Main"
    // finds "Frankfurt am Main") and a country instead of a city ("Switz").
    const SearchCase cases[] = {
        {"Par", "Paris", "FR"},         {"paris", "Paris", "FR"},      {"Zurich", "Zürich", "CH"},
        {"ZÜRICH", "Zürich", "CH"},     {"sao paulo", "São Paulo", "BR"}, {"Main", "Frankfurt am Main", "DE"},
        {"Switz", "Switzerland", "CH"},
    };
    for (const SearchCase& c : cases) {
        const std::vector<Placemark> found = bundled()->search(QString::fromUtf8(c.query), std::nullopt);
        EXPECT_TRUE(hasPlace(found, QString::fromUtf8(c.name), QString::fromUtf8(c.country))) << c.query;
        // The limit of 12 must hold for short queries too, where many names match.
        EXPECT_LE(found.size(), 12u);
    }
    EXPECT_TRUE(bundled()->search(QStringLiteral("Xqzzy"), std::nullopt).empty());
    // A query of blanks finds nothing; it must not count as a prefix of every name.
    EXPECT_TRUE(bundled()->search(QStringLiteral("  "), std::nullopt).empty());
}

TEST(PlaceIndexTest, PlacesInTheRegionComeFirst)
{
    // Over Texas, the small Paris there comes before the capital.
    const CoordinateRegion texas{{33.5, -95.5}, {2, 2}};
    const std::vector<Placemark> found = bundled()->search(QStringLiteral("Paris"), texas);
    // Guards found[0] below, and two results are the least that can hold both the American and the
    // French Paris.
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found[0].isoCountryCode, QStringLiteral("US"));
    // The region changes the order but does not filter: the French Paris is far outside it and
    // still listed.
    EXPECT_TRUE(hasPlace(found, QStringLiteral("Paris"), QStringLiteral("FR")));
    // Without a region the French Paris leads, which shows that the first place above came from
    // the region.
    EXPECT_EQ(bundled()->search(QStringLiteral("Paris"), std::nullopt)[0].isoCountryCode, QStringLiteral("FR"));
}

TEST(PlaceIndexTest, PlacemarkDescriptionJoinsWhatIsKnown)
{
    Placemark p;
    EXPECT_EQ(p.placemarkDescription(), QString());
    p.locality = QStringLiteral("Lyon");
    p.country = QStringLiteral("France");
    EXPECT_EQ(p.placemarkDescription(), QStringLiteral("Lyon, France"));
    // Set last but expected in the middle: the order of the parts is fixed, whatever order they
    // were filled in.
    p.administrativeArea = QStringLiteral("Rhône");
    EXPECT_EQ(p.placemarkDescription(), QStringLiteral("Lyon, Rhône, France"));
}

struct ReverseCase {
    Coordinate at;
    QStringList names;
};

TEST(PlaceIndexTest, ReverseLookUpNamesTheNearestPlace)
{
    // The names run from the narrowest to the widest. Open sea and Antarctica give a single name,
    // and latitude 91, which does not exist, gives an empty list.
    const ReverseCase cases[] = {
        {{48.86, 2.35}, {QStringLiteral("Paris"), QStringLiteral("France")}},
        {{47.37, 8.54}, {QStringLiteral("Zürich"), QStringLiteral("Switzerland")}},
        {{0, -140}, {QStringLiteral("South Pacific Ocean")}},
        {{-85, 0}, {QStringLiteral("Antarctica")}},
        {{91, 0}, {}},
    };
    for (const ReverseCase& c : cases)
        EXPECT_EQ(bundled()->placeNames(c.at), c.names) << c.at.latitude << "," << c.at.longitude;
    // Between 50 and 300 km from a city only its country is known: a hundred kilometres west of Alice Springs.
    const QStringList countryOnly = bundled()->placeNames({-23.7, 132.9});
    EXPECT_EQ(countryOnly, QStringList{QStringLiteral("Australia")});
}

TEST(PlaceIndexTest, MissingOrBrokenDataGivesNoIndex)
{
    QTemporaryDir dir;
    EXPECT_FALSE(PlaceIndex::load(dir.path()));
    QFile broken(dir.filePath(QStringLiteral("cityplacemarks.cache")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    QFile real(QDir(PlaceIndex::dataFolder()).filePath(QStringLiteral("cityplacemarks.cache")));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    broken.write(real.read(1000)); // cut in the middle of a record
    // Closing writes out the buffered bytes; before that, load() could see a shorter file than the
    // one meant.
    broken.close();
    EXPECT_FALSE(PlaceIndex::load(dir.path()));
}

TEST(LocalSearchTest, CompletesOnTheMainThreadAndNotAfterCancel)
{
    std::optional<std::vector<Placemark>> items;
    std::optional<LocalSearchError> error;
    bool done = false;
    LocalSearch search(QStringLiteral("Par"), std::nullopt);
    search.start([&](auto i, auto e) {
        items = std::move(i);
        error = std::move(e);
        done = true;
    });
    // The completion needs the main thread's event loop, which qWaitFor keeps running for up to
    // ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    ASSERT_TRUE(items);
    EXPECT_TRUE(hasPlace(*items, QStringLiteral("Paris"), QStringLiteral("FR")));
    EXPECT_FALSE(error);

    bool late = false;
    {
        // The inner scope destroys the search right after the cancel, while `late` outlives it and
        // can still show a call that comes too late.
        LocalSearch cancelled(QStringLiteral("Lon"), std::nullopt);
        cancelled.start([&](auto, auto) { late = true; });
        cancelled.cancel();
    }
    LocalSearch after(QStringLiteral("Ber"), std::nullopt);
    bool afterDone = false;
    after.start([&](auto, auto) { afterDone = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return afterDone; }, 10000));
    // The cancelled search's background part has run and queued its main-thread part; the main thread runs those
    // in order, so once a later one has run, so has the cancelled one's.
    QThreadPool::globalInstance()->waitForDone();
    bool settled = false;
    Dispatch::runOnMain([&] { settled = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled; }, 10000));
    EXPECT_FALSE(late);
}

TEST(LocalSearchTest, MissingDataAndNoResultAreDistinctErrors)
{
    std::optional<std::vector<Placemark>> items;
    std::optional<LocalSearchError> error;
    LocalSearch::run(QStringLiteral("Xqzzy"), std::nullopt, items, error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, LocalSearchError::kSearchDomain);

    QTemporaryDir empty;
    const QString folder = PlaceIndex::dataFolder();
    PlaceIndex::setDataFolder(empty.path());
    // Cleared so that the first run's error cannot satisfy the checks on the second.
    items.reset();
    error.reset();
    LocalSearch::run(QStringLiteral("Par"), std::nullopt, items, error);
    // Put back before the assertion, which leaves the test when it fails and would otherwise leave
    // later tests with the empty folder.
    PlaceIndex::setDataFolder(folder);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, LocalSearchError::kUnavailableDomain);
    EXPECT_FALSE(items);
}

} // namespace
