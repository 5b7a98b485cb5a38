/*
 * Checks how typed values travel through user defaults as JSON data, and what a reader gets when
 * the data is absent, malformed or only partly usable. Most tests pair setEncodedValue() or raw
 * stored bytes with decodedValue(), whose empty optional means that nothing could be read. The
 * last one goes through CollectionStateStore, writing with one store and reading with a second
 * over the same defaults. Each test has its own temporary directory, so no stored key carries
 * over.
 */
#include "viewer/CollectionStateStore.h"
#include "viewer/ViewerState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class UserDefaultsCodingTest : public ::testing::Test {
protected:
    // Must stay before defaults, whose initialiser uses its path. Destruction runs in reverse, so
    // the directory is removed after the defaults object is gone.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("Coding.plist"))};
    const QString key = QStringLiteral("codingTestKey");
};

TEST_F(UserDefaultsCodingTest, ValuesThatAreNotJsonDataReadAsAbsent)
{
    // Two values that are not byte data, then bytes that do not parse, then valid JSON with an
    // array where the map needs an object.
    const QVariant cases[] = {QStringLiteral("text"), qint64(4), QByteArray("{not json"), QByteArray("[1,2]")};
    for (const QVariant& stored : cases) {
        defaults.setObject(stored, key);
        // Evaluated outside the macro, which would split the template arguments at their comma.
        const bool decoded = decodedValue<QMap<QString, ViewerState>>(defaults, key).has_value();
        EXPECT_FALSE(decoded) << stored.toString().toStdString();
    }
    defaults.removeObject(key);
    EXPECT_FALSE(decodedValue<QStringList>(defaults, key));
}

TEST_F(UserDefaultsCodingTest, EmptyDictionaryIsStoredAsAnEmptyObject)
{
    setEncodedValue(defaults, QMap<QString, ViewerState>(), key);
    EXPECT_EQ(defaults.dataForKey(key), QByteArray("{}"));
    // An empty map stays distinct from a missing key: the optional has a value, and that value has
    // no entries.
    const auto read = decodedValue<QMap<QString, ViewerState>>(defaults, key);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEmpty());
}

TEST_F(UserDefaultsCodingTest, ViewerStateNeedsItsThreeMembersAndIgnoresOthers)
{
    const ViewerState state{1, 1, 0};
    setEncodedValue(defaults, QMap<QString, ViewerState>{{QStringLiteral("A"), state}}, key);
    using States = QMap<QString, ViewerState>;
    EXPECT_EQ(decodedValue<States>(defaults, key).value_or(States()).value(QStringLiteral("A")), state);

    // An unknown member is ignored, but a missing one, a number given as a string, a fraction or
    // an array in place of the object makes the whole state fail.
    const struct {
        const char* json;
        bool decodes;
    } cases[] = {
        {R"({"mainTabViewSelectedItem":1,"masterTabViewSelectedItem":0,"detailTabViewSelectedItem":1})", true},
        {R"({"mainTabViewSelectedItem":1,"masterTabViewSelectedItem":0,"detailTabViewSelectedItem":1,"x":"y"})", true},
        {R"({"mainTabViewSelectedItem":1,"masterTabViewSelectedItem":0})", false},
        {R"({"mainTabViewSelectedItem":"1","masterTabViewSelectedItem":0,"detailTabViewSelectedItem":1})", false},
        {R"({"mainTabViewSelectedItem":1.5,"masterTabViewSelectedItem":0,"detailTabViewSelectedItem":1})", false},
        {R"([1,0,1])", false},
    };
    for (const auto& c : cases) {
        // Wrapping the text in an array lets the object and array cases alike be taken out as one
        // QJsonValue, which is what decode() accepts.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + c.json + "]");
        EXPECT_EQ(JsonCoding<ViewerState>::decode(document.array().first()).has_value(), c.decodes) << c.json;
    }
}

TEST_F(UserDefaultsCodingTest, OneDamagedEntrySkipsOnlyItself)
{
    // "bad" has one of the three required members, so it is dropped while "good" survives and the
    // map itself still decodes.
    defaults.setObject(QByteArray(R"({"good":{"mainTabViewSelectedItem":1,"masterTabViewSelectedItem":1,)"
                                  R"("detailTabViewSelectedItem":1},"bad":{"mainTabViewSelectedItem":1}})"),
                       key);
    const auto read = decodedValue<QMap<QString, ViewerState>>(defaults, key);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->keys(), QStringList{QStringLiteral("good")});

    // Inside a list the rule is stricter: the number in "b" discards that whole list instead of
    // shortening it to "z". "c" goes because it is no list.
    defaults.setObject(QByteArray(R"({"a":["x","y"],"b":["z",3],"c":"w"})"), key);
    const auto lists = decodedValue<QMap<QString, QStringList>>(defaults, key);
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->keys(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(lists->value(QStringLiteral("a")), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

// A value that cannot be coded wipes its key.
struct Uncodable {};
} // namespace

// A specialisation must stand in a namespace that encloses its template, so the unnamed namespace
// is closed before it and reopened after. It also has to precede its first use in the test below.
template <> struct JsonCoding<Uncodable> {
    static std::optional<QJsonValue> encode(const Uncodable&) { return std::nullopt; }
    static std::optional<Uncodable> decode(const QJsonValue&) { return Uncodable{}; }
};

namespace {

TEST_F(UserDefaultsCodingTest, UncodableValueRemovesTheKey)
{
    // A readable value goes in first, so that the later absence can only come from the failed
    // encoding.
    setEncodedValue(defaults, QStringList{QStringLiteral("kept?")}, key);
    ASSERT_TRUE(defaults.dataForKey(key));
    setEncodedValue(defaults, Uncodable{}, key);
    EXPECT_FALSE(defaults.objectForKey(key).isValid());
    EXPECT_FALSE(decodedValue<QStringList>(defaults, key));
}

TEST_F(UserDefaultsCodingTest, StoreTrimsToTheLastHundredAndKeepsFilterOptions)
{
    CollectionStateStore store(defaults);
    CollectionFilterOptions favourites;
    favourites.isFavorite = true;
    store.rememberFilterOptions(QStringLiteral("old"), favourites);
    store.knownCollectionIdentifiers = QStringList{QStringLiteral("old"), QStringLiteral("twice")};
    // Makes 101 entries: "old", "twice", then "n0", "twice", "n2" and so on to "n98". Keeping the
    // last 100 drops just "old", and the repeats of "twice" count as entries of their own.
    for (int i = 0; i < 99; ++i)
        store.knownCollectionIdentifiers.append(i % 2 ? QStringLiteral("twice") : QStringLiteral("n%1").arg(i));
    // Each map gets an entry for "old" too, which must vanish on writing because its identifier is
    // trimmed from the known ones.
    for (const QString& k : {QStringLiteral("old"), QStringLiteral("twice"), QStringLiteral("n0")}) {
        store.masterSelectedAssetIdentifiersByCollectionIdentifier.insert(k, QStringList{QStringLiteral("p")});
        store.detailAssetIdentifiersByCollectionIdentifier.insert(k, QStringList{QStringLiteral("p")});
        store.viewerStateByCollectionIdentifier.insert(k, ViewerState{});
    }
    store.writeCollectionStates();

    // A second store proves that the values come from the defaults and not from the first one's
    // memory.
    CollectionStateStore read(defaults);
    read.loadCollectionStates();
    EXPECT_EQ(read.knownCollectionIdentifiers.size(), 100);
    EXPECT_EQ(read.knownCollectionIdentifiers.first(), QStringLiteral("twice"));
    EXPECT_EQ(read.masterSelectedAssetIdentifiersByCollectionIdentifier.keys(),
              (QStringList{QStringLiteral("n0"), QStringLiteral("twice")}));
    EXPECT_EQ(read.detailAssetIdentifiersByCollectionIdentifier.keys(),
              (QStringList{QStringLiteral("n0"), QStringLiteral("twice")}));
    EXPECT_EQ(read.viewerStateByCollectionIdentifier.size(), 2);
    // Filter options are exempt from the trimming, so those of "old" are still there.
    EXPECT_TRUE(read.filterOptionsByLocalIdentifier().value(QStringLiteral("old")).isFavorite.value_or(false));
}

} // namespace
