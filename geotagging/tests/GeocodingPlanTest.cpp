/*
 * Tests how photos are sorted into lists by comparing their dates with a track log, and how the
 * answers to the alerts decide which of them are written. The plan names photos by their index in
 * the input, both in its lists and as the keys of its locations. walk() supplies the one track
 * used, which covers 1000 s to 1600 s.
 */
#include "geotagging/GeocodingPlan.h"

#include <gtest/gtest.h>

namespace {

// One track: a fix every minute from t = 1000 s, latitude 10 + minute / 10.
std::vector<GPXTrack> walk()
{
    GPXSegment segment;
    for (int m = 0; m <= 10; ++m) {
        GPXPoint point(Decimal::fromDouble(10 + m / 10.0), Decimal::fromInteger(20));
        point.setTimestamp(1000 + 60 * m);
        segment.points.push_back(point);
    }
    // The dates match the points made above: the last one is at 1000 + 60 * 10 = 1600.
    segment.beginDate = 1000;
    segment.endDate = 1600;
    segment.hasPointsWithTimestamp = true;
    GPXTrack track;
    track.name = QStringLiteral("walk");
    track.beginDate = 1000;
    track.endDate = 1600;
    track.segments = {segment};
    return {track};
}

const GPXValueKeySet keys{GPXValueKey::Latitude, GPXValueKey::Longitude};

// Spells an expected list inside a gtest macro, where the parentheses of the call protect the
// commas between the braces.
std::vector<std::size_t> v(std::initializer_list<std::size_t> l) { return l; }

} // namespace

TEST(GeocodingPlan, SortsThePhotosIntoTheirLists)
{
    const std::atomic<bool> cancelled{false};
    // 0 unlocated matched, 1 unlocated unmatched, 2 located matched, 3 located unmatched, 4 undated.
    const std::vector<GeocodingPhoto> photos = {
        {1120, false}, {9000, false}, {1300, true}, {9000, true}, {std::nullopt, false}};
    const GeocodingPlan plan = Geocoding::plan(photos, walk(), keys, 0, cancelled);
    // Photo 1 is listed although no place was found for it; the undated photo 4 is in none of the
    // lists.
    EXPECT_EQ(plan.toWrite, v({0, 1}));
    EXPECT_EQ(plan.toOverwrite, v({2}));
    EXPECT_EQ(plan.toClear, v({3}));
    ASSERT_EQ(plan.locations.size(), 2u);
    // Photo 0 at 1120 s is two minutes into the walk, so its latitude is 10 + 2 / 10. Photo 2 at
    // 1300 s is five minutes in.
    EXPECT_DOUBLE_EQ(plan.locations.at(0).latitude, 10.2);
    EXPECT_DOUBLE_EQ(plan.locations.at(2).latitude, 10.5);

    // The offset moves every photo's moment.
    const GeocodingPlan shifted = Geocoding::plan({{9000 - 7600, false}}, walk(), keys, 7600, cancelled);
    // 1400 s alone would match, but with the offset it becomes 9000 s, long after the track's end.
    EXPECT_TRUE(shifted.locations.empty());
    // Here the offset brings 4720 s back to 1120 s, inside the track.
    const GeocodingPlan back = Geocoding::plan({{1120 + 3600, false}}, walk(), keys, -3600, cancelled);
    EXPECT_EQ(back.locations.size(), 1u);
}

TEST(GeocodingPlan, ProgressStepsAndCancel)
{
    // The step is a tenth of the photos, rounded down, but at least 1, so that short lists still
    // advance.
    EXPECT_EQ(Geocoding::progressStep(25), 2u);
    EXPECT_EQ(Geocoding::progressStep(9), 1u);
    EXPECT_EQ(Geocoding::progressStep(19), 1u);
    EXPECT_EQ(Geocoding::progressStep(10000), 1000u);

    std::atomic<bool> cancelled{false};
    std::vector<GeocodingPhoto> photos(25, GeocodingPhoto{1100, false});
    int advances = 0;
    Geocoding::plan(photos, walk(), keys, 0, cancelled, [&] { ++advances; });
    // 25 photos in steps of 2 give 12 full steps; the last photo alone completes none.
    EXPECT_EQ(advances, 12);

    advances = 0;
    // The callback cancels at the first step, after two photos. The plan returned is then a
    // partial one that holds just those two.
    const GeocodingPlan cut = Geocoding::plan(photos, walk(), keys, 0, cancelled, [&] {
        ++advances;
        cancelled = true;
    });
    EXPECT_EQ(advances, 1);
    EXPECT_EQ(cut.toWrite.size(), 2u);
}

TEST(GeocodingPlan, TheAlertsThreeAnswers)
{
    using A = Geocoding::AlertAnswer;
    GeocodingPlan plan;
    plan.toWrite = {0};
    plan.toOverwrite = {1, 2};
    plan.toClear = {3};
    struct Case {
        const char* name;
        // An answer of nullopt stands for a question that was not asked, as when the first alert
        // was cancelled.
        std::optional<A> overwrite;
        std::optional<A> clear;
        // An expected nullopt means that nothing at all is written, not even photo 0, which needs
        // no question. Skip only leaves out the photos its own question was about.
        std::optional<std::vector<std::size_t>> expected;
    } const cases[] = {
        {"skip both", A::Skip, A::Skip, v({0})},
        {"update, skip clearing", A::Apply, A::Skip, v({0, 1, 2})},
        {"update and clear", A::Apply, A::Apply, v({0, 1, 2, 3})},
        {"cancel the first", A::Cancel, std::nullopt, std::nullopt},
        {"cancel the second", A::Apply, A::Cancel, std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Geocoding::photosToWrite(plan, k.overwrite, k.clear), k.expected) << k.name;

    // Without photos to ask about, no answer is needed.
    GeocodingPlan quiet;
    quiet.toWrite = {0, 1};
    EXPECT_EQ(Geocoding::photosToWrite(quiet, std::nullopt, std::nullopt), v({0, 1}));

    // Button 0 skips and button 1 applies. Button 2 and the index -1, which is no button, both
    // cancel, so a closed alert cannot write anything.
    EXPECT_EQ(Geocoding::answerForButton(0), A::Skip);
    EXPECT_EQ(Geocoding::answerForButton(1), A::Apply);
    EXPECT_EQ(Geocoding::answerForButton(2), A::Cancel);
    EXPECT_EQ(Geocoding::answerForButton(-1), A::Cancel);
    EXPECT_EQ(Geocoding::overwriteInformative(2).toStdString(),
              "2 photos already have location information. Do you want to update their locations?");
    EXPECT_EQ(Geocoding::sheetTitle(3).toStdString(), "Geocoding 3 photos…");
}
