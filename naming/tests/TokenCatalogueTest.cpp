/*
 * Pins down the catalogue of token kinds: their names, options, defaults, priorities, texts and
 * examples. Most tests run over a table, look the kind up by its token name through
 * AssetTokenFactory, make a token and compare its text for a given photo context. The full and the
 * empty fixture photo show the text with metadata present and absent. Further tests cover the
 * fallback from title to file name and which formatter objects are shared. A change to the
 * catalogue has to be matched in these tables.
 */
#include "TokenFixtures.h"

#include "naming/AssetTokenFactory.h"
#include "naming/AssetTokenKind.h"

#include <gtest/gtest.h>

using namespace TokenFixtures;

namespace {

// What the catalogue must say about one kind. The flag keyPathKind tells whether its tokens are
// AssetKeyPathToken objects, which the test checks with a cast.
struct KindCase {
    const char* tokenName;
    const char* displayName;
    int priority;
    QStringList options;
    std::optional<QString> defaultOption;
    bool keyPathKind;
};

TEST(TokenCatalogue, EveryKindHasItsIdentityOptionsAndDefault)
{
    // The lists are compared with their order, so moving an option within the catalogue fails the
    // test too.
    const QStringList numbers{"0", "00", "000", "0000", "00000"};
    const QStringList years{"yy", "yyyy"}, months{"M", "MM", "MMM", "MMMM"}, days{"d", "dd"};
    const QStringList times{"h:mm a", "hh:mm a"}, times24{"H:mm", "HH:mm", "HH:mm:ss", "HHmm", "HHmmss"};
    // The two kinds with priority 100, creationDateCounter and uniqueCounter, are also the two
    // that are not key path tokens. The plain counter shares their options and default but has
    // priority 1 and is a key path token.
    const KindCase cases[] = {
        {"title", "Current Title", 1, {}, std::nullopt, true},
        {"titleOrFilename", "Title or File Name", 1, {}, std::nullopt, true},
        {"filename", "File Name", 1, {"full", "noextension"}, "full", true},
        {"fileExtension", "File Extension", 1, {"lower", "upper"}, "lower", true},
        {"counter", "Counter", 1, numbers, "000", true},
        {"creationYear", "Year Created", 1, years, "yyyy", true},
        {"creationMonth", "Month Created", 1, months, "MM", true},
        {"creationDay", "Day Created", 1, days, "d", true},
        {"creationTime", "Time Created", 1, times, "h:mm a", true},
        {"creationTime24", "Time Created (24h)", 1, times24, "H:mm", true},
        {"creationDateCounter", "Creation Date Counter", 100, numbers, "000", false},
        {"currentYear", "Current Year", 1, years, "yyyy", true},
        {"currentMonth", "Current Month", 1, months, "MM", true},
        {"currentDay", "Current Day", 1, days, "d", true},
        {"currentTime", "Current Time", 1, times, "h:mm a", true},
        {"currentTime24", "Current Time (24h)", 1, times24, "H:mm", true},
        {"cameraMake", "Camera Make", 1, {}, std::nullopt, true},
        {"cameraModel", "Camera Model", 1, {}, std::nullopt, true},
        {"pixelWidth", "Width", 1, {}, std::nullopt, true},
        {"pixelHeight", "Height", 1, {}, std::nullopt, true},
        {"pixelCount", "Pixel Count", 1, {}, std::nullopt, true},
        {"customString", "Custom Name", 1, {}, std::nullopt, true},
        {"location", "Location", 1, {}, std::nullopt, true},
        {"uniqueCounter", "Unique Counter", 100, numbers, "000", false},
    };
    // The loop only looks up the names in the table. Comparing the counts makes a kind that was
    // added to the catalogue but not to the table fail as well.
    EXPECT_EQ(AssetTokenFactory::tokenTypes().size(), qsizetype(std::size(cases)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tokenName);
        const AssetTokenKind* kind = AssetTokenFactory::tokenType(QString::fromLatin1(c.tokenName));
        // The lookup gives a pointer that is used right away, so a name that is not found must end
        // the test here.
        ASSERT_TRUE(kind);
        EXPECT_EQ(kind->tokenName(), QLatin1String(c.tokenName));
        EXPECT_EQ(kind->localizedTokenName(), QLatin1String(c.displayName));
        EXPECT_EQ(kind->options(), c.options);
        EXPECT_EQ(kind->defaultOption(), c.defaultOption);
        // Made from the name alone, the token must take the default option of its kind, such as
        // "d" for creationDay, or none if the kind has no default.
        const auto made = kind->init(kind->tokenName());
        EXPECT_EQ(made->name(), kind->tokenName());
        EXPECT_EQ(made->option(), c.defaultOption);
        EXPECT_EQ(made->evaluationPriority(), c.priority);
        EXPECT_EQ(dynamic_cast<AssetKeyPathToken*>(made.get()) != nullptr, c.keyPathKind);
        // No kind in the table may produce a metadata token.
        EXPECT_EQ(dynamic_cast<AssetMetadataToken*>(made.get()), nullptr);
    }
}

TEST(TokenCatalogue, ClassNamesAreTheCataloguesOwn)
{
    // The type names do not follow from the token names, so they are compared letter by letter. A
    // changed spelling in the catalogue fails here.
    EXPECT_EQ(AssetTokenFactory::tokenType("filename")->typeName(), "AssertFilenameToken");
    EXPECT_EQ(AssetTokenFactory::tokenType("creationDateCounter")->typeName(), "AssetCreationDateCounterCounter");
    EXPECT_EQ(AssetTokenFactory::tokenType("uniqueCounter")->typeName(), "AssetUniqueCounter");
    EXPECT_EQ(AssetTokenFactory::tokenType("titleOrFilename")->typeName(), "AssetTitleFilenameToken");
}

// One expected text. The flag full selects the photo and its context: true is the photo with all
// metadata and the custom text, false the empty photo without a custom text.
struct TextCase {
    const char* tokenName;
    std::optional<QString> option;
    bool full;
    const char* expected;
};

// Token × option × photo → text, for every kind, on a photo with all metadata and on one with none.
TEST(TokenCatalogue, TextForEveryKindOptionAndPhoto)
{
    // Options outside a kind's list are tried too. The file name kinds match options exactly, so
    // "Full" and "other" give an empty text, while a date kind uses an unlisted option as a
    // pattern, so "yyyy-MM" gives 2023-03. Missing texts and dates come out empty, but missing
    // pixel sizes come out as 0. The plain counter adds the index to the start, 1 + 2 = 3, and
    // pads to the option's width, so "000" gives 003. The pixel count is 400 × 300 = 120000.
    const TextCase cases[] = {
        {"title", std::nullopt, true, "Beach"},
        {"title", std::nullopt, false, ""},
        {"titleOrFilename", std::nullopt, true, "Beach"},
        {"titleOrFilename", std::nullopt, false, ""},
        {"filename", "full", true, "IMG_0001.HEIC"},
        {"filename", "noextension", true, "IMG_0001"},
        {"filename", "Full", true, ""},
        {"filename", "full", false, ""},
        {"fileExtension", "lower", true, "heic"},
        {"fileExtension", "upper", true, "HEIC"},
        {"fileExtension", "other", true, ""},
        {"fileExtension", "upper", false, ""},
        {"counter", "0", true, "3"},
        {"counter", "000", true, "003"},
        {"counter", "00000", false, "00003"},
        {"creationYear", "yy", true, "23"},
        {"creationYear", "yyyy", true, "2023"},
        {"creationYear", "yyyy-MM", true, "2023-03"},
        {"creationYear", "yyyy", false, ""},
        {"creationMonth", "M", true, "3"},
        {"creationMonth", "MM", true, "03"},
        {"creationMonth", "MMM", true, "Mar"},
        {"creationMonth", "MMMM", true, "March"},
        {"creationMonth", "MMMM", false, ""},
        {"creationDay", "d", true, "5"},
        {"creationDay", "dd", true, "05"},
        {"creationDay", "dd", false, ""},
        {"creationTime", "h:mm a", true, "7:05 AM"},
        {"creationTime", "hh:mm a", true, "07:05 AM"},
        {"creationTime", "h:mm a", false, ""},
        {"creationTime24", "H:mm", true, "7:05"},
        {"creationTime24", "HH:mm", true, "07:05"},
        {"creationTime24", "HH:mm:ss", true, "07:05:09"},
        {"creationTime24", "HHmm", true, "0705"},
        {"creationTime24", "HHmmss", true, "070509"},
        {"creationTime24", "HHmmss", false, ""},
        // Without a running context the running counters give the counter start.
        {"creationDateCounter", "00", true, "01"},
        {"creationDateCounter", "0", false, "1"},
        {"cameraMake", std::nullopt, true, "Maker"},
        {"cameraMake", std::nullopt, false, ""},
        {"cameraModel", std::nullopt, true, "Model X"},
        {"cameraModel", std::nullopt, false, ""},
        {"pixelWidth", std::nullopt, true, "400"},
        {"pixelWidth", std::nullopt, false, "0"},
        {"pixelHeight", std::nullopt, true, "300"},
        {"pixelHeight", std::nullopt, false, "0"},
        {"pixelCount", std::nullopt, true, "120000"},
        {"pixelCount", std::nullopt, false, "0"},
        {"customString", std::nullopt, true, "Trip"},
        {"customString", std::nullopt, false, ""},
        {"location", std::nullopt, true, "Paris, France"},
        {"location", std::nullopt, false, ""},
        {"uniqueCounter", "0000", true, "0001"},
        {"uniqueCounter", "0000", false, "0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tokenName) + " " + c.option.value_or("(none)").toStdString() +
                     (c.full ? " full" : " empty"));
        const auto made = token(QString::fromLatin1(c.tokenName), c.option);
        // A null token would be dereferenced below, so an unknown name ends the test with the
        // case's trace.
        ASSERT_TRUE(made);
        // Third photo of a pass with counter start 1; the full photo's pass has a custom text.
        const auto ctx = c.full ? context(fullPhoto(), 2, 1, QStringLiteral("Trip")) : context(emptyPhoto(), 2, 1);
        // Each case gets new running values, so the counters cannot depend on the order of the
        // table.
        RunningValues running;
        EXPECT_EQ(made->stringForContext(ctx, running), QString::fromUtf8(c.expected));
    }
}

struct CurrentCase {
    const char* tokenName;
    const char* option;
    const char* qtFormat;  // the same field in Qt's notation, to check against the context's own moment
};

TEST(TokenCatalogue, CurrentDateKindsShowTheMomentOfTheirContextWhateverThePhoto)
{
    // The two notations differ here only in the morning and afternoon mark, which is "a" in the
    // token's option and "AP" in Qt.
    const CurrentCase cases[] = {
        {"currentYear", "yy", "yy"},         {"currentYear", "yyyy", "yyyy"},
        {"currentMonth", "M", "M"},          {"currentMonth", "MM", "MM"},
        {"currentMonth", "MMM", "MMM"},      {"currentMonth", "MMMM", "MMMM"},
        {"currentDay", "d", "d"},            {"currentDay", "dd", "dd"},
        {"currentTime", "h:mm a", "h:mm AP"}, {"currentTime", "hh:mm a", "hh:mm AP"},
        {"currentTime24", "H:mm", "H:mm"},   {"currentTime24", "HH:mm:ss", "HH:mm:ss"},
        {"currentTime24", "HHmmss", "HHmmss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tokenName) + " " + c.option);
        const auto made = token(QString::fromLatin1(c.tokenName), QString::fromLatin1(c.option));
        // The empty photo has no dates of its own, so equal results for both photos show that
        // these kinds do not read the photo.
        for (const auto& photo : {fullPhoto(), emptyPhoto()}) {
            const auto ctx = context(photo);
            RunningValues running;
            // The expected text is taken from the moment stored in the context and not from the
            // clock, which might have moved on by a minute or a day in between. The C locale gives
            // English month names, and the moment is first moved to the fixture zone.
            const QString expected =
                QLocale::c().toString(ctx.currentDate().toTimeZone(zone()), QString::fromLatin1(c.qtFormat));
            EXPECT_EQ(made->stringForContext(ctx, running), expected);
        }
    }
}

TEST(TokenCatalogue, TitleOrFileNameFallsBackToTheFileNameWithoutExtension)
{
    const auto made = token("titleOrFilename");
    RunningValues running;
    // The title is set but empty here, while the next photo leaves it unset. Both must fall back
    // to the file name without its extension, DSC_12.
    const auto untitled = photo({.title = QString(), .originalFilename = QStringLiteral("DSC_12.JPG")});
    EXPECT_EQ(made->stringForContext(context(untitled), running), "DSC_12");
    const auto noTitle = photo({.originalFilename = QStringLiteral("DSC_12.JPG")});
    EXPECT_EQ(made->stringForContext(context(noTitle), running), "DSC_12");
    // A title that is not empty wins, although a file name is there too.
    const auto titled = photo({.title = QStringLiteral("Sunset"), .originalFilename = QStringLiteral("DSC_12.JPG")});
    EXPECT_EQ(made->stringForContext(context(titled), running), "Sunset");
}

TEST(TokenCatalogue, FileExtensionOfANameWithoutExtensionIsEmpty)
{
    RunningValues running;
    // Without a dot there is no extension, so one kind gives an empty text and the other the whole
    // name.
    const auto bare = photo({.originalFilename = QStringLiteral("README")});
    EXPECT_EQ(token("fileExtension", "upper")->stringForContext(context(bare), running), "");
    EXPECT_EQ(token("filename", "noextension")->stringForContext(context(bare), running), "README");
    // The option sets the case of the result whatever the file name uses, here heic to HEIC.
    const auto lower = photo({.originalFilename = QStringLiteral("IMG_0001.heic")});
    EXPECT_EQ(token("fileExtension", "upper")->stringForContext(context(lower), running), "HEIC");
}

TEST(TokenCatalogue, ExamplesOfTheKinds)
{
    // Examples are asked of the token alone, with no photo, context or running values.
    const auto exampleOf = [](const char* name, const std::optional<QString>& option = std::nullopt) {
        return token(QString::fromLatin1(name), option)->exampleString();
    };
    EXPECT_EQ(exampleOf("title"), "Nice View");
    EXPECT_EQ(exampleOf("titleOrFilename"), "IMG_4117");
    EXPECT_EQ(exampleOf("filename", "full"), "IMG_007.JPG");
    EXPECT_EQ(exampleOf("filename", "noextension"), "IMG_007");
    EXPECT_EQ(exampleOf("fileExtension", "lower"), "jpg");
    EXPECT_EQ(exampleOf("fileExtension", "upper"), "JPG");
    EXPECT_EQ(exampleOf("counter", "000"), "001");
    EXPECT_EQ(exampleOf("creationDateCounter", "00"), "01");
    EXPECT_EQ(exampleOf("uniqueCounter", "0"), "1");
    EXPECT_EQ(exampleOf("cameraMake"), "Camera Maker");
    EXPECT_EQ(exampleOf("cameraModel"), "Model X");
    EXPECT_EQ(exampleOf("pixelWidth"), "1990");
    EXPECT_EQ(exampleOf("pixelHeight"), "1440");
    // The three pixel examples fit together: 1990 × 1440 = 2865600.
    EXPECT_EQ(exampleOf("pixelCount"), "2865600");
    EXPECT_EQ(exampleOf("customString"), "Custom Name");
    EXPECT_EQ(exampleOf("location"), "Harbour Park, Riverton, Region, Country");
    // The year in the examples is the current one, so it is worked out at run time. The month, day
    // and time are fixed: April, 01 and 05:06:07.
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(exampleOf("creationYear", "yyyy"), year);
    EXPECT_EQ(exampleOf("currentMonth", "MMMM"), "April");
    EXPECT_EQ(exampleOf("creationDay", "dd"), "01");
    EXPECT_EQ(exampleOf("currentTime", "hh:mm a"), "05:06 AM");
    EXPECT_EQ(exampleOf("creationTime24", "HH:mm:ss"), "05:06:07");
}

TEST(TokenCatalogue, DateKindsShareOneFormatterPerPattern)
{
    // The formatters are compared by identity, not by what they produce. Both date kinds must
    // return the very same object for "HHmm".
    const auto& creation = *AssetTokenFactory::tokenType("creationTime24");
    const auto& current = *AssetTokenFactory::tokenType("currentTime24");
    EXPECT_EQ(creation.formatter(QStringLiteral("HHmm")), current.formatter(QStringLiteral("HHmm")));
    // Without a pattern a date kind has nothing to format with and returns null.
    EXPECT_EQ(creation.formatter(std::nullopt), nullptr);
    // Function-backed formatters are made anew on every request.
    const auto& pixels = *AssetTokenFactory::tokenType("pixelWidth");
    EXPECT_NE(pixels.formatter(std::nullopt), pixels.formatter(std::nullopt));
    // Number formatters are kept per kind.
    const auto& counter = *AssetTokenFactory::tokenType("counter");
    EXPECT_EQ(counter.formatter(QStringLiteral("00")), counter.formatter(QStringLiteral("00")));
    // The pattern is the same but the kind differs, so the objects must differ as well, unlike
    // those of the date kinds above.
    EXPECT_NE(counter.formatter(QStringLiteral("00")),
              AssetTokenFactory::tokenType("uniqueCounter")->formatter(QStringLiteral("00")));
}

}  // namespace
