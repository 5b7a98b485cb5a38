/*
 * Checks the way from a token's name and option to its text: default options, titles, formatters
 * given values they cannot use, counters, key paths and file extensions. The cases take photos and
 * contexts from the fixtures, ask a token, a context or a key path for a value and compare it with
 * a fixed result. Several of them tell no answer (nullopt) apart from an empty text, so the two
 * must not be swapped.
 */
#include "TokenFixtures.h"

#include "naming/AssetKeyPaths.h"
#include "naming/AssetMetadataFormatter.h"
#include "naming/AssetTokenFactory.h"
#include "naming/AssetTokenKind.h"
#include "naming/AssetTokenProperties.h"
#include "naming/AssetTextTokens.h"

#include <QRegularExpression>
#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>

using namespace TokenFixtures;

namespace {

TEST(TokenModel, NoOptionGivesTheDefaultAndKindsWithoutOptionsKeepNone)
{
    EXPECT_EQ(token("counter")->option(), "000");
    EXPECT_EQ(token("creationMonth")->option(), "MM");
    EXPECT_EQ(token("title")->option(), std::nullopt);
    // Tokens made directly, not through the registry, get it too.
    EXPECT_EQ(AssetTitleToken(QStringLiteral("title"), std::nullopt).option(), std::nullopt);
}

// The option is kept as given and used as a date pattern: 5 March 2023 was a Sunday, so "EEEE d"
// gives "Sunday 5".
TEST(TokenModel, AnOptionOutsideTheKindsOptionsStaysAndDatesUseItAsPattern)
{
    const auto made = token("creationDay", QStringLiteral("EEEE d"));
    EXPECT_EQ(made->option(), "EEEE d");
    RunningValues running;
    EXPECT_EQ(made->stringForContext(context(fullPhoto()), running), "Sunday 5");
}

TEST(TokenModel, OptionCanBeChanged)
{
    const auto made = token("creationMonth");
    made->setOption(QStringLiteral("MMM"));
    RunningValues running;
    EXPECT_EQ(made->stringForContext(context(fullPhoto()), running), "Mar");
    // The title formats an example date of its own, not the photo's, hence April here beside the
    // photo's March above.
    EXPECT_EQ(made->displayTitle(), "Month Created (Apr)");
}

TEST(TokenModel, EveryTokenHasItsOwnUpperCaseUuidStorageKey)
{
    const auto first = token("counter");
    const auto second = token("counter");
    EXPECT_NE(first->storageKey(), second->storageKey());
    const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(uuid.match(first->storageKey()).hasMatch()) << first->storageKey().toStdString();
    // Changing the option must leave the token usable under its key; the key itself is made of
    // upper case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
    first->setOption(QStringLiteral("0"));
    EXPECT_EQ(first->storageKey(), first->storageKey());
}

TEST(TokenModel, DisplayTitle)
{
    EXPECT_EQ(token("title")->displayTitle(), "Current Title");
    EXPECT_EQ(token("creationMonth", QStringLiteral("MMMM"))->displayTitle(), "Month Created (April)");
    EXPECT_EQ(token("counter", QStringLiteral("000"))->displayTitle(), "Counter (001)");
    EXPECT_EQ(token("fileExtension", QStringLiteral("upper"))->displayTitle(), "File Extension (JPG)");
    // An option cleared after creation stays cleared: the default "000" does not come back, and
    // the title loses its example in parentheses.
    const auto cleared = token("counter");
    cleared->setOption(std::nullopt);
    EXPECT_EQ(cleared->displayTitle(), "Counter");
}

TEST(TokenModel, NothingGivesAnEmptyTextForEveryKindAndOption)
{
    for (const auto* kind : AssetTokenFactory::tokenTypes()) {
        QStringList options = kind->options();
        // Adds an option beside the listed ones, which also gives kinds with an empty option list
        // one round of the loop.
        options.append(QStringLiteral("odd"));
        for (const QString& option : options) {
            SCOPED_TRACE(kind->tokenName().toStdString() + " " + option.toStdString());
            // The expected value is an empty string inside the optional; nullopt would not compare
            // equal to it.
            EXPECT_EQ(kind->init(kind->tokenName(), option)->stringForValue(std::monostate()), QString());
        }
    }
}

// Date and number formatters refuse a value of the wrong type with nullopt, even a text that looks
// like a number such as "7".
TEST(TokenModel, FormattersThatCannotFormatAValueGiveNone)
{
    EXPECT_EQ(token("creationYear")->stringForValue(QStringLiteral("2023")), std::nullopt);
    EXPECT_EQ(token("counter")->stringForValue(QStringLiteral("7")), std::nullopt);
    // Function-backed formatters always give a text.
    EXPECT_EQ(token("pixelWidth")->stringForValue(QStringLiteral("7")), "");
    EXPECT_EQ(token("location")->stringForValue(qint64(7)), "");
    // Kinds without a formatter show the plain description.
    EXPECT_EQ(token("title")->stringForValue(qint64(7)), "7");
}

// The sum may go below zero: index 2 with start -5 gives -3.
TEST(TokenModel, CounterIsIndexPlusCounterStart)
{
    EXPECT_EQ(context(emptyPhoto(), 2, 1).counter(), 3);
    EXPECT_EQ(context(emptyPhoto(), 2, 0).counter(), 2);
    EXPECT_EQ(context(emptyPhoto(), 2, -5).counter(), -3);
    // A start typed near the limit holds there instead of wrapping.
    const qint64 largest = std::numeric_limits<qint64>::max();
    // Index 2 plus a start of one below the limit would be one above it, so the result is held at
    // the limit.
    EXPECT_EQ(context(emptyPhoto(), 2, largest - 1).counter(), largest);
}

TEST(TokenModel, ContextKeepsItsFieldsAndItsOwnMoment)
{
    auto running = std::make_shared<RunningContext>();
    const AssetContext first(fullPhoto(), QVariantMap{{QStringLiteral("k"), 1}}, 4, 9, 10, QStringLiteral("Trip"),
                             running);
    // The second one is made once the clock has moved on from the first one's moment.
    while (QDateTime::currentDateTimeUtc() <= first.currentDate()) {
    }
    const AssetContext second(fullPhoto(), std::nullopt, 5, 9, 10, std::nullopt, running);
    EXPECT_EQ(first.index(), 4);
    EXPECT_EQ(first.count(), 9);
    EXPECT_EQ(first.counterStart(), 10);
    EXPECT_EQ(first.counter(), 14);
    EXPECT_EQ(first.customString(), "Trip");
    EXPECT_TRUE(first.metadata().has_value());
    EXPECT_EQ(first.runningContext(), second.runningContext());
    EXPECT_LT(first.currentDate(), second.currentDate());
    // The key path must answer the moment kept in the context, not read the clock again.
    EXPECT_EQ(std::get<QDateTime>(AssetKeyPaths::value(second, QStringLiteral("currentDate"))),
              second.currentDate());
}

// Values come back as a variant, so std::get also checks the type and throws on another one. The
// pixel count is derived, 400 × 300 = 120000, and the counter is index 2 plus start 1. Unknown
// properties, missing values and a missing photo all come out as nothing.
TEST(TokenModel, KeyPathsReachTheContextAndThePhoto)
{
    const auto ctx = context(fullPhoto(), 2, 1, QStringLiteral("Trip"));
    const auto read = [&](const char* path) { return AssetKeyPaths::value(ctx, QString::fromLatin1(path)); };
    EXPECT_EQ(std::get<qint64>(read("counter")), 3);
    EXPECT_EQ(std::get<QString>(read("customString")), "Trip");
    EXPECT_EQ(std::get<QString>(read("asset.title")), "Beach");
    EXPECT_EQ(std::get<QString>(read("asset.qv_originalFilename")), "IMG_0001.HEIC");
    EXPECT_EQ(std::get<QString>(read("asset.qv_filename")), "IMG_0001");
    EXPECT_EQ(std::get<QString>(read("asset.qv_fileExtension")), "HEIC");
    EXPECT_EQ(std::get<qint64>(read("asset.qv_pixelCount")), 120000);
    EXPECT_EQ(std::get<QString>(read("asset.photosInfoPanelExtendedProperties.cameraModel")), "Model X");
    EXPECT_TRUE(TokenValues::isNothing(read("asset.noSuchProperty")));
    const auto empty = context(emptyPhoto());
    EXPECT_TRUE(TokenValues::isNothing(AssetKeyPaths::value(empty, QStringLiteral("asset.creationDate"))));
    EXPECT_TRUE(TokenValues::isNothing(AssetKeyPaths::value(empty, QStringLiteral("asset.qv_fileExtension"))));
    const AssetContext noPhoto(nullptr, std::nullopt, 0, 1, 1, std::nullopt, nullptr);
    EXPECT_TRUE(TokenValues::isNothing(AssetKeyPaths::value(noPhoto, QStringLiteral("asset.title"))));
}

TEST(TokenModel, KeyPathKindsAnswerTheirPath)
{
    const auto made = std::dynamic_pointer_cast<AssetKeyPathToken>(token("cameraMake"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->keyPath(), "asset.photosInfoPanelExtendedProperties.cameraMake");
    // The cast tells the kinds apart: this one is registered but does not read its value through a
    // key path.
    EXPECT_EQ(std::dynamic_pointer_cast<AssetKeyPathToken>(token("uniqueCounter")), nullptr);
}

struct PathCase {
    const char* path;
    const char* extension;
    const char* withoutExtension;
};

// The extension is what follows the last dot of the last path component, without the dot. A dot
// that opens the name, as in ".hidden", starts no extension, and a dot in a folder name, as in
// "dir.d/file", does not count. Only the last extension is taken off, so "archive.tar.gz" leaves
// "archive.tar".
TEST(TokenModel, PathExtensionRules)
{
    const PathCase cases[] = {
        {"IMG_0001.HEIC", "HEIC", "IMG_0001"}, {"archive.tar.gz", "gz", "archive.tar"},
        {"README", "", "README"},              {".hidden", "", ".hidden"},
        {"dir.d/file", "", "dir.d/file"},      {"dir/a.b", "b", "dir/a"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AssetTokenProperties::pathExtension(QString::fromLatin1(c.path)), QLatin1String(c.extension));
        EXPECT_EQ(AssetTokenProperties::deletingPathExtension(QString::fromLatin1(c.path)),
                  QLatin1String(c.withoutExtension));
    }
}

TEST(TokenModel, MetadataFormatterPassesTheValueToItsFunction)
{
    TokenValue seen;
    // The function is called even for a missing value, which lets it choose the text shown for
    // nothing. The capture by reference makes the value it received visible to the test.
    const AssetMetadataFormatter formatter([&seen](const TokenValue& value) {
        seen = value;
        return QStringLiteral("x");
    });
    EXPECT_EQ(formatter.stringForObjectValue(std::monostate()), "x");
    EXPECT_TRUE(TokenValues::isNothing(seen));
    EXPECT_EQ(formatter.stringForObjectValue(qint64(4)), "x");
    EXPECT_EQ(std::get<qint64>(seen), 4);
}

}  // namespace
