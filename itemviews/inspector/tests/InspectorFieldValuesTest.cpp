/*
 * Checks the functions that reduce a list of photos to one value for each inspector field, with no
 * library and no window involved. Each test builds its photos from records through photo() and
 * compares the result for none, one or several of them. The recurring point is the difference
 * between "the photos disagree", "there are no photos" and "they agree on nothing", which the
 * functions report in different ways. The tests share no state and can run in any order.
 */
#include "itemviews/inspector/InspectorFieldValues.h"

#include "library/PHAssetExtension.h"

#include "platform/testing/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

using namespace InspectorFieldValues;

// Starts from a default record, so a case sets just the properties it is about and the rest stay
// unset.
PHAssetPtr photo(std::function<void(PHAssetRecord&)> fill)
{
    PHAssetRecord record;
    fill(record);
    return PHAsset::make(record);
}

TEST(InspectorFieldValuesTest, TheCommonTitleFallsBackToTheFileNameAndMarksDifferences)
{
    const PHAssetPtr quay = photo([](PHAssetRecord& r) { r.title = QStringLiteral("Quay"); });
    const PHAssetPtr quay2 = photo([](PHAssetRecord& r) { r.title = QStringLiteral("Quay"); });
    const PHAssetPtr file = photo([](PHAssetRecord& r) { r.originalFilename = QStringLiteral("IMG_1.JPG"); });
    // Has neither a title nor a file name to fall back to.
    const PHAssetPtr bare = photo([](PHAssetRecord&) {});
    // A lone bare photo gives Value without text, since nothing disagrees with it. Paired with
    // "Quay" it gives MultipleValues: a missing title differs from a present one.
    const struct {
        std::optional<AssetList> assets;
        Title title;
    } cases[] = {
        {std::nullopt, {Title::Marker::NoSelection, std::nullopt}},
        {AssetList{}, {Title::Marker::NoSelection, std::nullopt}},
        {AssetList{quay, quay2}, {Title::Marker::Value, QStringLiteral("Quay")}},
        {AssetList{file}, {Title::Marker::Value, QStringLiteral("IMG_1.JPG")}},
        {AssetList{bare}, {Title::Marker::Value, std::nullopt}},
        {AssetList{quay, file}, {Title::Marker::MultipleValues, std::nullopt}},
        {AssetList{bare, quay}, {Title::Marker::MultipleValues, std::nullopt}},
    };
    // The 99 in a failure message marks the case without a list, to tell it from the empty list,
    // which prints 0.
    for (const auto& c : cases)
        EXPECT_EQ(commonTitle(c.assets), c.title) << (c.assets ? c.assets->size() : 99);
}

TEST(InspectorFieldValuesTest, FavouriteIsTrueOnlyWhenEveryPhotoIsOne)
{
    const PHAssetPtr yes = photo([](PHAssetRecord& r) { r.favorite = true; });
    const PHAssetPtr no = photo([](PHAssetRecord& r) { r.favorite = false; });
    // No value is kept for "no photos"; a mixed selection is false, as the last check shows.
    EXPECT_EQ(favoriteState(std::nullopt), std::nullopt);
    EXPECT_EQ(favoriteState(AssetList{}), std::nullopt);
    EXPECT_EQ(favoriteState(AssetList{yes, yes}), true);
    EXPECT_EQ(favoriteState(AssetList{yes, no, yes}), false);
}

TEST(InspectorFieldValuesTest, TheCommonRatingIsTheHighestStarKeywordOfEachPhoto)
{
    EXPECT_EQ(commonStarRating({}), std::nullopt);
    EXPECT_EQ(commonStarRating({{"3 Star"}, {"3 Star"}, {"4 Star"}}), std::nullopt);
    // The first photo carries two star keywords and counts as 3, the higher one, which matches the
    // second photo.
    EXPECT_EQ(commonStarRating({{"2 Star", "3 Star"}, {"3 Star", "Fjord"}}), 3);
    // "3 star" with a small s is an ordinary keyword, so both photos are unrated and agree on 0.
    EXPECT_EQ(commonStarRating({{}, {"3 star", "Fjord"}}), 0) << "only exact titles count";
}

TEST(InspectorFieldValuesTest, PlacesAndTheWaitingFlagLookAtLocatedPhotosOnly)
{
    // The current flag says whether the stored names still fit the location; with false they are
    // stale.
    auto located = [](bool current, QStringList names) {
        return photo([&](PHAssetRecord& r) {
            r.location = PHLocation(1, 2);
            r.reverseLocation.isValid = current;
            r.reverseLocation.placeNames = names;
        });
    };
    const PHAssetPtr geneva = located(true, {"Geneva", "Switzerland"});
    const PHAssetPtr geneva2 = located(true, {"Geneva", "Switzerland"});
    const PHAssetPtr bern = located(true, {"Bern", "Switzerland"});
    const PHAssetPtr stale = located(false, {"Old"});
    const PHAssetPtr nowhere = photo([](PHAssetRecord&) {});
    const PHAssetPtr neverNamed = photo([](PHAssetRecord& r) { r.location = PHLocation(1, 2); });
    // The photo without a location is skipped, so the two in Geneva still agree.
    EXPECT_EQ(commonPlace({geneva, nowhere, geneva2}), QStringLiteral("Geneva, Switzerland"));
    EXPECT_EQ(commonPlace({geneva, bern}), std::nullopt);
    // With no located photo there is nothing to disagree about, so the result is an empty text and
    // not a missing value.
    EXPECT_EQ(commonPlace({nowhere}), QString());
    EXPECT_FALSE(waitingForLocationData({geneva, nowhere}));
    EXPECT_TRUE(waitingForLocationData({geneva, stale}));
    EXPECT_TRUE(waitingForLocationData({neverNamed})) << "a location without place names waits for them";
    EXPECT_FALSE(waitingForLocationData({}));
}

TEST(InspectorFieldValuesTest, DatesAndTechnicalDataOfOneOrSeveralPhotos)
{
    // The values are picked for their shown form: 4000 x 3000 is 12,000,000 pixels or 12 MP, and
    // 0.004 s is 1/250 s. The model already begins with the make, so the camera line must not
    // repeat it.
    const PHAssetPtr one = photo([](PHAssetRecord& r) {
        r.creationDate = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6), Qt::UTC);
        r.timeZoneIdentifier = QStringLiteral("UTC");
        r.pixelWidth = 4000;
        r.pixelHeight = 3000;
        r.originalFilename = QStringLiteral("DSC_0042.JPG");
        r.extended.cameraMake = QStringLiteral("Acme");
        r.extended.cameraModel = QStringLiteral("Acme X100");
        r.extended.focalLength = 23;
        r.extended.aperture = 2.8;
        r.extended.exposureTime = 0.004;
        r.extended.iso = 200;
    });
    const PHAssetPtr later = photo([](PHAssetRecord& r) {
        r.creationDate = QDateTime(QDate(2024, 3, 10), QTime(8, 0, 0), Qt::UTC);
        r.timeZoneIdentifier = QStringLiteral("UTC");
    });
    EXPECT_EQ(dateText({one}), PHAssetExtension::displayCreationDateString(*one));
    // The later photo is passed first, yet the range must start with the earlier date.
    EXPECT_EQ(dateText({later, one}), PHAssetExtension::displayCreationDateString(*one) + QStringLiteral(" \u2013 ")
                                          + PHAssetExtension::displayCreationDateString(*later));
    EXPECT_EQ(dateText({}), QString());
    // Shown numbers follow the user's locale.
    const struct {
        const char* locale;
        const char* size;
        // Of the parts of this line just the aperture varies here, 2,8 in German against 2.8.
        const char* exposure;
    } cases[] = {
        {"en_US.UTF-8", "4000 \u00D7 3000 (12 MP)", "23 mm  \u0192/2.8  1/250 s  ISO 200"},
        {"de_DE.UTF-8", "4000 \u00D7 3000 (12 MP)", "23 mm  \u0192/2,8  1/250 s  ISO 200"},
        {"ja_JP.UTF-8", "4000 \u00D7 3000 (12 MP)", "23 mm  \u0192/2.8  1/250 s  ISO 200"},
    };
    for (const auto& c : cases) {
        // Lives for one pass, so each locale is left before the next is entered.
        const ScopedLocale locale(c.locale);
        ASSERT_TRUE(locale.isValid()) << locale.why();
        const QStringList lines = technicalLines({one});
        // Stops the test on a wrong count, because the lines are indexed right after.
        ASSERT_EQ(lines.size(), 4) << c.locale;
        EXPECT_EQ(lines[0], QString::fromUtf8(c.size)) << c.locale;
        EXPECT_EQ(lines[1], QStringLiteral("DSC_0042.JPG"));
        EXPECT_EQ(lines[2], QStringLiteral("Acme X100"));
        EXPECT_EQ(lines[3], QString::fromUtf8(c.exposure)) << c.locale;
    }
    EXPECT_EQ(technicalLines({one, later}), QStringList{QStringLiteral("2 Photos")});
    EXPECT_TRUE(technicalLines({}).isEmpty());
}

} // namespace
