/*
 * Checks how a preset's format moves between its stored pieces, the token-field form and token
 * objects, and how pieces, presets and stores go to and from property lists. The conversions treat
 * bad input differently: reading a preset or a store fails as a whole, pasting gives an empty
 * piece, and making tokens drops what it does not know. The tests need no files.
 */
#include "naming/presets/NamePreset.h"

#include "naming/AssetTokenFactory.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Arguments come in the order name, option, value, and {} leaves a field absent.
NamePresetFormat piece(std::optional<QString> name, std::optional<QString> option, std::optional<QString> value)
{
    return NamePresetFormat{std::move(name), std::move(option), std::move(value)};
}

} // namespace

TEST(NamePresetTest, formatRecordsMakeOnePiecePerObject)
{
    // One object of each sort: a text, a token dictionary, something unusable and a token object.
    // The number 42 becomes an empty piece instead of being skipped, so four objects give four
    // pieces and positions still match.
    const QVariantList objects{QStringLiteral("Trip "),
                               QVariantMap{{QStringLiteral("token"), QStringLiteral("counter")},
                                           {QStringLiteral("option"), QStringLiteral("000")}},
                               42,
                               QVariant::fromValue(AssetTokenFactory::makeToken(QStringLiteral("fileExtension"),
                                                                                QStringLiteral("upper")))};
    const NamePresetFormats expected{piece({}, {}, QStringLiteral("Trip ")),
                                     piece(QStringLiteral("counter"), QStringLiteral("000"), {}), piece({}, {}, {}),
                                     piece(QStringLiteral("fileExtension"), QStringLiteral("upper"), {})};
    EXPECT_EQ(NamePreset::formatRecords(objects), expected);
    EXPECT_TRUE(NamePreset::formatRecords(std::nullopt).empty());
}

TEST(NamePresetTest, formatTokenObjectsKeepLiteralsAndDropUnknownKinds)
{
    // Two of the four pieces remain. The first has both a name and a value, and the value wins, so
    // it turns into the literal "x" and not a title token. The unknown kind and the empty piece
    // are dropped.
    const NameFormat format = NamePreset::formatTokenObjects(NamePresetFormats{
        piece(QStringLiteral("title"), {}, QStringLiteral("x")), piece(QStringLiteral("noSuchKind"), {}, {}),
        piece({}, {}, {}), piece(QStringLiteral("counter"), QStringLiteral("00"), {})});
    ASSERT_EQ(format.size(), 2u);
    // std::get throws when the entry holds the other alternative, so these lines also check which
    // sort each entry is.
    EXPECT_EQ(std::get<QString>(format[0]), QStringLiteral("x"));
    const AssetTokenPtr token = std::get<AssetTokenPtr>(format[1]);
    EXPECT_EQ(token->name(), QStringLiteral("counter"));
    EXPECT_EQ(token->option(), QStringLiteral("00"));
}

TEST(NamePresetTest, propertyListWritesOnlyPresentFields)
{
    NamePreset preset;
    preset.name = QStringLiteral("Trip");
    preset.counterStart = 5;
    preset.format = NamePresetFormats{piece({}, {}, QStringLiteral("a"))};
    QVariantMap map = preset.toPropertyList();
    // QVariantMap sorts its keys, hence the alphabetical order. "customString" is missing because
    // it was not set, while "uuid" is there without being set by the test.
    EXPECT_EQ(map.keys(), (QStringList{"counterStart", "format", "name", "uuid"}));
    preset.counterStart.reset();
    map = preset.toPropertyList();
    EXPECT_FALSE(map.contains(QStringLiteral("counterStart")));

    const NamePresetPtr read = NamePreset::fromPropertyList(map);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->uuid(), preset.uuid());
    EXPECT_EQ(read->name, preset.name);
    EXPECT_EQ(read->format, preset.format);
    // An absent start has to come back absent, not as 0.
    EXPECT_FALSE(read->counterStart);
}

TEST(NamePresetTest, undecodablePresetsFail)
{
    // Each row breaks one rule, and the rows after the second have a valid "uuid", so the named
    // field is what fails. Types are not converted: the text "1" is no integer start.
    const struct {
        const char* name;
        QVariantMap map;
    } cases[] = {
        {"no uuid", {{"name", "A"}}},
        {"uuid not a text", {{"uuid", 3}}},
        {"name not a text", {{"uuid", "U"}, {"name", 3}}},
        {"format not an array", {{"uuid", "U"}, {"format", "x"}}},
        {"piece value not a text", {{"uuid", "U"}, {"format", QVariantList{QVariantMap{{"value", 1}}}}}},
        {"counter start not an integer", {{"uuid", "U"}, {"counterStart", "1"}}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(NamePreset::fromPropertyList(c.map)) << c.name;
}

TEST(NamePresetTest, aCopyHasItsOwnIdentifierAndItsOwnPieces)
{
    NamePreset source;
    source.name = QStringLiteral("A");
    source.format = NamePresetFormats{piece({}, {}, QStringLiteral("x"))};
    // The next checks cover both halves of a copy: a new identifier, and pieces that can be
    // changed without touching the source.
    const NamePresetPtr copy = source.copy();
    EXPECT_NE(copy->uuid(), source.uuid());
    EXPECT_EQ(copy->name, source.name);
    (*copy->format)[0].value = QStringLiteral("changed");
    EXPECT_EQ((*source.format)[0].value, QStringLiteral("x"));
    // clone() differs from copy() in keeping the identifier, so an edited clone can still be
    // matched to its original.
    EXPECT_EQ(source.clone()->uuid(), source.uuid());
}

// Presets are matched by comparing these texts exactly, so letter case matters. QUuid::toString()
// by default gives lower case with braces, which this pattern would reject.
TEST(NamePresetTest, newPresetsHaveUpperCaseUuids)
{
    const QString uuid = NamePreset().uuid();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(uuid)
                    .hasMatch())
        << uuid.toStdString();
}

TEST(NamePresetTest, formatTokensAreTheTokenFieldForm)
{
    NamePreset preset;
    // The key "token" of the token-field form becomes the piece's `name`. The unknown kind is
    // dropped while writing, so three entries leave two pieces.
    preset.setFormatTokens(QVariantList{QStringLiteral("a"), QVariantMap{{"token", "counter"}, {"option", "00"}},
                                        QVariantMap{{"token", "noSuchKind"}}});
    EXPECT_EQ(preset.format, (NamePresetFormats{piece({}, {}, QStringLiteral("a")),
                                                piece(QStringLiteral("counter"), QStringLiteral("00"), {})}));
    // Reading back gives the first two entries in the form they were set.
    EXPECT_EQ(preset.formatTokens(),
              (QVariantList{QStringLiteral("a"), QVariantMap{{"token", "counter"}, {"option", "00"}}}));
}

TEST(NamePresetTest, pastedPiecesReadOnlyTheirOwnType)
{
    // The same dictionary is read under its own type and ignored under another one, so the
    // difference comes from the type alone.
    const QVariantMap map{{"name", "counter"}, {"option", "000"}};
    EXPECT_EQ(NamePresetFormat::fromPasteboard(QStringLiteral("Morvane.NamePresetFormat"), map),
              piece(QStringLiteral("counter"), QStringLiteral("000"), {}));
    EXPECT_EQ(NamePresetFormat::fromPasteboard(QStringLiteral("text/plain"), map), NamePresetFormat());
    EXPECT_EQ(NamePresetFormat::fromPasteboard(QStringLiteral("Morvane.NamePresetFormat"),
                                               QVariantMap{{"name", 1}}),
              NamePresetFormat());
}

TEST(NamePresetTest, storeNeedsItsVersion)
{
    // A list of presets does not make up for a missing version.
    EXPECT_FALSE(NamePresetStore::fromPropertyList(QVariantMap{{"presets", QVariantList()}}));
    // Here the version is fine, and the single preset without "uuid" is enough to fail the store.
    EXPECT_FALSE(NamePresetStore::fromPropertyList(
        QVariantMap{{"version", 1}, {"presets", QVariantList{QVariantMap{{"name", "no uuid"}}}}}));
    const auto store = NamePresetStore::fromPropertyList(QVariantMap{{"version", 4}});
    ASSERT_TRUE(store);
    EXPECT_EQ(store->version, 4);
    // Without the key the list stays absent, so code that reads it must handle that.
    EXPECT_FALSE(store->presets);
}
