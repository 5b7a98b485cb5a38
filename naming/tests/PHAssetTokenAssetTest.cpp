/*
 * Checks that a library photo wrapped in PHAssetTokenAsset feeds the naming tokens as the plain
 * fixture photo does. One test builds both kinds of asset from equal values and compares the text
 * of the catalogue's kinds, option by option. The others evaluate a whole format, then read the
 * wrapper's getters for stale place names and for a null photo. The values in fullLibraryPhoto
 * must stay equal to those of fullPhoto, or the comparison fails.
 */
#include "TokenFixtures.h"

#include "naming/AssetTokenFactory.h"
#include "naming/AssetTokenKind.h"
#include "naming/PHAssetTokenAsset.h"

#include <gtest/gtest.h>

using namespace TokenFixtures;

namespace {

// The library photo that matches the full fixture photo.
PHAssetPtr fullLibraryPhoto()
{
    PHAssetRecord record;
    record.title = QStringLiteral("Beach");
    record.originalFilename = QStringLiteral("IMG_0001.HEIC");
    // The library record holds the instant in UTC, while the tokens show it in local time again,
    // so the tests below still read 07:05:09.
    record.creationDate = localTime(2023, 3, 5, 7, 5, 9).toUTC();
    record.pixelWidth = 400;
    record.pixelHeight = 300;
    record.extended.cameraMake = QStringLiteral("Maker");
    record.extended.cameraModel = QStringLiteral("Model X");
    record.extended.lensModel = QStringLiteral("Lens 50");
    record.location = PHLocation(48.85, 2.35);
    record.reverseLocation.isValid = true;
    record.reverseLocation.placeNames = QStringList{QStringLiteral("Paris"), QStringLiteral("France")};
    return PHAsset::make(record);
}

// Every kind and option gives the same text for a library photo as for the plain fixture with the same values.
TEST(PHAssetTokenAsset, EveryKindReadsTheLibraryPhotoLikeTheFixture)
{
    const std::pair<TokenAssetPtr, TokenAssetPtr> pairs[] = {
        {PHAssetTokenAsset::make(fullLibraryPhoto()), fullPhoto()},
        {PHAssetTokenAsset::make(PHAsset::make(PHAssetRecord())), emptyPhoto()},
    };
    for (const auto& [library, fixture] : pairs) {
        const auto libraryContext = context(library, 2, 1, QStringLiteral("Trip"));
        const auto fixtureContext = context(fixture, 2, 1, QStringLiteral("Trip"));
        for (const auto* kind : AssetTokenFactory::tokenTypes()) {
            if (kind->tokenName().startsWith(QLatin1String("current")))
                continue;  // the moment of each context
            QStringList options = kind->options();
            // A kind without options must still be compared once. The empty string stands in for
            // "no option" here and is turned back into nullopt for init below.
            if (options.isEmpty())
                options.append(QString());
            for (const QString& option : options) {
                SCOPED_TRACE(kind->tokenName().toStdString() + " " + option.toStdString());
                const auto made = kind->init(kind->tokenName(), option.isEmpty() ? std::nullopt
                                                                                 : std::optional<QString>(option));
                // Fresh for each option, so that no running value carries over from one option or
                // kind to the next.
                RunningValues running;
                EXPECT_EQ(made->stringForContext(libraryContext, running),
                          made->stringForContext(fixtureContext, running));
            }
        }
    }
}

TEST(PHAssetTokenAsset, ReadsThePhotoObject)
{
    const NameFormat format{token("title"), QStringLiteral(" "), token("filename", QStringLiteral("noextension")),
                            QStringLiteral(" "), token("creationTime24", QStringLiteral("HH:mm:ss")),
                            QStringLiteral(" "), token("cameraModel"), QStringLiteral(" "), token("pixelCount"),
                            QStringLiteral(" "), token("location")};
    const auto evaluate = [&format](PHAssetPtr asset) {
        return AssetTokenFactory::evaluateTokens(context(PHAssetTokenAsset::make(std::move(asset))), format);
    };
    EXPECT_EQ(evaluate(fullLibraryPhoto()), "Beach IMG_0001 07:05:09 Model X 120000 Paris, France");
    // Missing texts become empty but the literals stay: four spaces come before the pixel count,
    // which is 0 and not empty, and one follows it before the empty location.
    EXPECT_EQ(evaluate(PHAsset::make(PHAssetRecord())), "    0 ");
}

TEST(PHAssetTokenAsset, PlaceNamesOfAStaleReverseLocationAreAbsent)
{
    PHAssetRecord record = fullLibraryPhoto()->record();
    // The place names are still in the record here; only the flag makes them absent.
    record.reverseLocation.isValid = false;
    const PHAssetTokenAsset stale(PHAsset::make(record));
    EXPECT_EQ(stale.locationNames(), std::nullopt);
    RunningValues running;
    EXPECT_EQ(token("location")->stringForContext(context(PHAssetTokenAsset::make(PHAsset::make(record))), running),
              "");
    // A valid location without names gives an empty list, which is distinct from the nullopt of an
    // invalid one.
    record.reverseLocation.isValid = true;
    record.reverseLocation.placeNames = QStringList();
    EXPECT_EQ(PHAssetTokenAsset(PHAsset::make(record)).locationNames(), QStringList());
}

TEST(PHAssetTokenAsset, AMissingPhotoReadsAsNothing)
{
    // With a null photo the optional getters give nullopt, and the pixel width, which is a plain
    // number, gives 0.
    const PHAssetTokenAsset missing(nullptr);
    EXPECT_EQ(missing.title(), std::nullopt);
    EXPECT_EQ(missing.creationDate(), std::nullopt);
    EXPECT_EQ(missing.pixelWidth(), 0);
    EXPECT_EQ(missing.locationNames(), std::nullopt);
}

}  // namespace
