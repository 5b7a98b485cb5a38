/*
 * Checks how filter options are turned into JSON and read back, singly and as a dictionary keyed
 * by identifier. Most tests build or parse an object, pass it through fromJson and look at the
 * fields, or compare two values through their compact stored text. The error cases also read the
 * message that fromJson hands back. The last test covers the sort descriptor wrapper on its own,
 * including its refusal of an empty key.
 */
#include "library/CodableSortDescriptor.h"
#include "library/CollectionFilterOptions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A malformed text records a non-fatal failure and the caller goes on with an empty object,
// because a null document gives one. An array at the top level also comes back as an empty object,
// but without a failure.
QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// Equality is not part of the value; the stored form says whether two values hold the same fields.
QByteArray stored(const CollectionFilterOptions& options) { return QJsonDocument(options.toJson()).toJson(QJsonDocument::Compact); }

TEST(CollectionFilterOptionsTest, DefaultOptionsStoreEveryKey)
{
    // Unset options must be written as explicit nulls. A QJsonObject lacking a key is not equal to
    // one holding null under it, so dropping "isEdited" from the output would fail here. The order
    // of the keys does not matter to the comparison.
    const QJsonObject object = CollectionFilterOptions::defaultOptions().toJson();
    EXPECT_EQ(object, parse(R"({"mediaTypes":[],"isFavorite":null,"isEdited":null,"isGeocoded":null,"starRating":null,
        "starRatingIsMinimum":true,"filterKeywordTitles":null,"excludeKeywordTitles":null,
        "sortDescriptors":[{"key":"creationDate","ascending":false}]})"));
    const auto decoded = CollectionFilterOptions::fromJson(object);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(stored(*decoded), stored(CollectionFilterOptions::defaultOptions()));
    EXPECT_FALSE(decoded->isFiltering());
    // With nothing to filter on, the predicate is null rather than one that accepts everything.
    EXPECT_TRUE(decoded->fetchPredicate().isNull());
}

TEST(CollectionFilterOptionsTest, EveryFieldRoundTrips)
{
    // The flags are set to false as well as true because false and unset are different states: a
    // decoder that turned false into an empty optional would lose the "non-favourites" filter.
    CollectionFilterOptions options;
    // Video is put before Image on purpose, so the check below fails if the list is sorted or
    // rebuilt in enum order.
    options.mediaTypes = {PHAssetMediaType::Video, PHAssetMediaType::Image};
    options.isFavorite = false;
    options.isEdited = true;
    options.isGeocoded = false;
    options.starRating = 4;
    options.starRatingIsMinimum = false;
    options.filterKeywordTitles = QStringList{QStringLiteral("Café"), QStringLiteral("50% \"off\"")};
    // An empty list is a value of its own, stored as [] and not as null, and must come back as a
    // filled optional holding no titles.
    options.excludeKeywordTitles = QStringList{};
    options.sortDescriptors = {{"title", true}, {"", false}, {"modificationDate", false}};

    // Going through bytes instead of handing the object straight over also exercises the escaping
    // of the quotes and the encoding of the accented letter.
    const QByteArray data = stored(options);
    const auto decoded = CollectionFilterOptions::fromJson(QJsonDocument::fromJson(data).object());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->mediaTypes, (QVector<PHAssetMediaType>{PHAssetMediaType::Video, PHAssetMediaType::Image}));
    EXPECT_EQ(decoded->isFavorite, std::optional<bool>(false));
    EXPECT_EQ(decoded->isEdited, std::optional<bool>(true));
    EXPECT_EQ(decoded->isGeocoded, std::optional<bool>(false));
    EXPECT_EQ(decoded->starRating, std::optional<int>(4));
    EXPECT_FALSE(decoded->starRatingIsMinimum);
    EXPECT_EQ(decoded->filterKeywordTitles, options.filterKeywordTitles);
    EXPECT_EQ(decoded->excludeKeywordTitles, std::optional<QStringList>(QStringList{}));
    // The descriptor without a key is left out.
    EXPECT_EQ(decoded->sortDescriptors, (QVector<PHSortDescriptor>{{"title", true}, {"modificationDate", false}}));
}

TEST(CollectionFilterOptionsTest, StoredMediaTypesReadBackAsKinds)
{
    // The stored numbers are fixed by existing data: 1 reads as Image and 2 as Video. They are not
    // the numbers used in the predicate text, where images are kind 0 and videos kind 1.
    const auto decoded = CollectionFilterOptions::fromJson(
        parse(R"({"mediaTypes":[1,2],"starRatingIsMinimum":true,"sortDescriptors":[]})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->mediaTypes, (QVector<PHAssetMediaType>{PHAssetMediaType::Image, PHAssetMediaType::Video}));
    // This asks whether the optional is empty, not whether its value is false. The keys left out
    // of the JSON above must leave their fields unset.
    EXPECT_FALSE(decoded->isEdited);
    EXPECT_FALSE(decoded->filterKeywordTitles);
    EXPECT_TRUE(decoded->sortDescriptors.isEmpty());
}

TEST(CollectionFilterOptionsTest, BrokenStoredValuesDoNotDecode)
{
    // Each message is a fragment that the error text must contain. The first three rows leave out
    // one required key each; the others give a value of the wrong type or a sort descriptor that
    // is incomplete. Null is refused for "mediaTypes" and "starRatingIsMinimum", though an
    // optional key accepts it, and 1.5 or 2.5 is refused where a whole number is needed.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"mediaTypes":[],"sortDescriptors":[]})", "missing \"starRatingIsMinimum\""},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true})", "missing \"sortDescriptors\""},
        {R"({"starRatingIsMinimum":true,"sortDescriptors":[]})", "missing \"mediaTypes\""},
        {R"({"mediaTypes":null,"starRatingIsMinimum":true,"sortDescriptors":[]})", "\"mediaTypes\" is not"},
        {R"({"mediaTypes":[1.5],"starRatingIsMinimum":true,"sortDescriptors":[]})", "\"mediaTypes\" is not"},
        {R"({"mediaTypes":["1"],"starRatingIsMinimum":true,"sortDescriptors":[]})", "\"mediaTypes\" is not"},
        {R"({"mediaTypes":[],"starRatingIsMinimum":1,"sortDescriptors":[]})", "\"starRatingIsMinimum\" is not"},
        {R"({"mediaTypes":[],"starRatingIsMinimum":null,"sortDescriptors":[]})", "\"starRatingIsMinimum\" is not"},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":{}})", "\"sortDescriptors\" is not"},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":[{"key":"title"}]})", "\"ascending\""},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":[{"ascending":true}]})", "\"key\""},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":[{"key":1,"ascending":true}]})", "\"key\""},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":[],"isFavorite":"yes"})", "\"isFavorite\" is not"},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":[],"starRating":"3"})", "\"starRating\" is not"},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":[],"starRating":2.5})", "\"starRating\" is not"},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":[],"filterKeywordTitles":"Beach"})",
         "\"filterKeywordTitles\" is not"},
        {R"({"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":[],"excludeKeywordTitles":[1]})",
         "\"excludeKeywordTitles\" is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Declared inside the loop so that a message left by an earlier case cannot satisfy the
        // check for this one.
        QString error;
        EXPECT_FALSE(CollectionFilterOptions::fromJson(parse(c.json), &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

TEST(CollectionFilterOptionsTest, OptionalKeysMayBeMissingOrNull)
{
    // "isFavorite" is null and "isEdited" is absent, and both must read as unset. The remaining
    // optional, "starRating", still has to be read as 5.
    const auto decoded = CollectionFilterOptions::fromJson(parse(
        R"({"mediaTypes":[],"starRatingIsMinimum":false,"sortDescriptors":[],"isFavorite":null,"starRating":5})"));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->isFavorite);
    EXPECT_FALSE(decoded->isEdited);
    EXPECT_EQ(decoded->starRating, std::optional<int>(5));
    EXPECT_FALSE(decoded->starRatingIsMinimum);
}

TEST(CollectionFilterOptionsTest, DictionaryReadsTheEscapedSolidus)
{
    // The platform's encoder writes "/" in identifiers as "\/".
    const QByteArray data = R"({"6B1F\/L0\/040":{"mediaTypes":[2],"isFavorite":true,"isEdited":null,"isGeocoded":null,
        "starRating":null,"starRatingIsMinimum":true,"filterKeywordTitles":["AC\/DC"],"excludeKeywordTitles":null,
        "sortDescriptors":[{"key":"creationDate","ascending":true}]},"Library":{"mediaTypes":[],
        "starRatingIsMinimum":true,"sortDescriptors":[]}})";
    // The raw string keeps the backslash, so the JSON parser has to remove it, in the entry's key
    // as well as in the keyword: "6B1F\/L0\/040" must be found under "6B1F/L0/040".
    const auto decoded = CollectionFilterOptions::decodeDictionary(data);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoded->contains("6B1F/L0/040"));
    EXPECT_EQ(decoded->value("6B1F/L0/040").filterKeywordTitles, std::optional<QStringList>(QStringList{"AC/DC"}));
    EXPECT_EQ(decoded->value("6B1F/L0/040").isFavorite, std::optional<bool>(true));
    EXPECT_TRUE(decoded->contains("Library"));

    // The second pass compares keys and stored forms, not bytes, so the encoder is free to write
    // the solidus with or without the backslash.
    const auto again = CollectionFilterOptions::decodeDictionary(CollectionFilterOptions::encodeDictionary(*decoded));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->keys(), decoded->keys());
    for (const QString& key : decoded->keys())
        EXPECT_EQ(stored(again->value(key)), stored(decoded->value(key)));
}

TEST(CollectionFilterOptionsTest, DictionarySkipsOnlyBrokenEntries)
{
    // "bad" is an object without two of its required keys and "odd" is a number. Each is reported
    // by its key while "good" is still decoded, so one broken entry does not cost the user the
    // others.
    QStringList skipped;
    const auto decoded = CollectionFilterOptions::decodeDictionary(
        R"({"good":{"mediaTypes":[],"starRatingIsMinimum":true,"sortDescriptors":[]},"bad":{"mediaTypes":[]},"odd":3})",
        &skipped);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->keys(), QStringList{"good"});
    // Sorted first so that the test does not depend on the order in which entries are reported.
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{"bad", "odd"}));

    QString error;
    // A text whose top level is an array, or that does not parse, fails as a whole. That differs
    // from an empty dictionary, which would be a filled optional.
    EXPECT_FALSE(CollectionFilterOptions::decodeDictionary("[1,2]", nullptr, &error));
    EXPECT_FALSE(CollectionFilterOptions::decodeDictionary("{broken", nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CodableSortDescriptorTest, OnlyDescriptorsWithAKeyAreStored)
{
    // A descriptor with an empty key has no stored form. This is the rule that makes the options'
    // round trip above go from three descriptors to two.
    EXPECT_FALSE(CodableSortDescriptor::fromSortDescriptor({"", true}));
    const auto codable = CodableSortDescriptor::fromSortDescriptor({"title", false});
    ASSERT_TRUE(codable);
    EXPECT_EQ(codable->toJson(), parse(R"({"key":"title","ascending":false})"));
    EXPECT_EQ(codable->sortDescriptor(), (PHSortDescriptor{"title", false}));
    const auto decoded = CodableSortDescriptor::fromJson(codable->toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->key(), QStringLiteral("title"));
    EXPECT_FALSE(decoded->ascending());
    // A value that is not an object gives no descriptor.
    EXPECT_FALSE(CodableSortDescriptor::fromJson(QJsonValue(3)));
}

} // namespace
