/*
 * Tests the arithmetic that ties a photo's date to a time zone and to the track logs. A photo's
 * moment is its creation date plus an offset in seconds, and changing the zone changes that offset
 * so that the clock shown stays the same. The second half goes through the reasons why no place
 * can be derived from the logs, whose overall begin and end are computed first and passed in.
 */
#include "geotagging/PhotoTime.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The texts end in Z, which Qt::ISODate reads as UTC, so the machine's own zone plays no part.
double utc(const char* text) { return double(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toSecsSinceEpoch()); }

// Dereferences the result directly, so the identifier must be one that TimeZone knows.
TimeZone zone(const char* identifier) { return *TimeZone::fromIdentifier(QString::fromLatin1(identifier)); }

// The track gets dates but no segments, which is enough because the cases below are decided by
// dates.
GPXTrack dated(const char* begin, const char* end)
{
    GPXTrack track;
    track.name = QStringLiteral("t");
    track.beginDate = utc(begin);
    track.endDate = utc(end);
    return track;
}

} // namespace

TEST(PhotoTime, AZoneChangeKeepsTheShownClockAndMovesTheInstant)
{
    // The signs in Etc names are reversed: Etc/GMT-2 is two hours ahead of UTC. A clock showing
    // 10:00 in UTC must show 10:00 there too, which is the instant 08:00 UTC, hence -7200. With an
    // earlier offset of 300 the clock shows 10:05, and in Etc/GMT+5 that is 15:05 UTC, hence 300 +
    // 18000.
    struct Case {
        const char* name;
        const char* previous;
        const char* next;
        double offset;
        double expectedOffset;
    } const cases[] = {
        {"to two hours east of GMT", "UTC", "Etc/GMT-2", 0, -7200},
        {"back again", "Etc/GMT-2", "UTC", -7200, 0},
        {"keeps an earlier offset", "UTC", "Etc/GMT+5", 300, 300 + 5 * 3600},
        {"same zone", "Europe/Berlin", "Europe/Berlin", 42, 42},
        {"summer time counts", "UTC", "Europe/Berlin", 0, -7200},
    };
    // A day in May, so that Berlin is on summer time, two hours ahead of UTC.
    const double created = utc("2024-05-01T10:00:00Z");
    for (const Case& k : cases) {
        const double photoDate = created + k.offset;
        const double offset = PhotoTime::offsetAfterZoneChange(k.offset, photoDate, zone(k.previous), zone(k.next));
        EXPECT_EQ(offset, k.expectedOffset) << k.name;
        // The clock the new zone shows for the new instant is the clock the old zone showed.
        const QDateTime before = QDateTime::fromSecsSinceEpoch(qint64(photoDate), QTimeZone(k.previous));
        // The new offset replaces the old one instead of adding to it, so it is applied to the
        // creation date and not to photoDate.
        const QDateTime after = QDateTime::fromSecsSinceEpoch(qint64(created + offset), QTimeZone(k.next));
        EXPECT_EQ(before.time(), after.time()) << k.name;
    }
    // 10:00:00 UTC in UTC reads 10:00:00; in UTC+2 with the new offset it still does, at 08:00:00 UTC.
    const double offset = PhotoTime::offsetAfterZoneChange(0, created, zone("UTC"), zone("Etc/GMT-2"));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(created + offset), Qt::UTC).time(), QTime(8, 0));
}

TEST(PhotoTime, DerivedLocationMessagesInTheirOrder)
{
    using P = PhotoTime::DerivedLocationProblem;
    // The gap from 09:00 to 10:00 lies between the two recordings.
    const std::vector<GPXTrack> two = {dated("2024-05-01T08:00:00Z", "2024-05-01T09:00:00Z"),
                                       dated("2024-05-01T10:00:00Z", "2024-05-01T11:00:00Z")};
    GPXTrack untimedTrack;
    untimedTrack.name = QStringLiteral("u");
    const std::vector<GPXTrack> untimed = {untimedTrack};
    // A null tracks pointer stands for an empty list. A photo taken exactly at a track's begin is
    // neither before the logs nor inside the track, so it counts as between recordings. Untimed
    // tracks have no begin or end to compare with, so they end in the same answer.
    struct Case {
        const char* name;
        const std::vector<GPXTrack>* tracks;
        std::optional<double> photoDate;
        std::optional<P> expected;
        const char* text;
    } const cases[] = {
        {"no tracks beats no date", nullptr, std::nullopt, P::NoUsableTrackLogs, "No usable track logs"},
        {"no date", &two, std::nullopt, P::PhotoHasNoTimestamp, "Photo has no timestamp"},
        {"before", &two, utc("2024-05-01T07:00:00Z"), P::TakenBeforeTrackLogsBegin,
         "The photo was taken before track logs begin"},
        {"after", &two, utc("2024-05-01T12:00:00Z"), P::TakenAfterTrackLogsEnd, "The photo was taken after track logs end"},
        {"between", &two, utc("2024-05-01T09:30:00Z"), P::TakenBetweenRecordings,
         "The photo was taken between track log recordings"},
        {"inside a track", &two, utc("2024-05-01T08:30:00Z"), std::nullopt, ""},
        {"at a track's very begin", &two, utc("2024-05-01T08:00:00Z"), P::TakenBetweenRecordings,
         "The photo was taken between track log recordings"},
        {"untimed tracks only", &untimed, utc("2024-05-01T08:30:00Z"), P::TakenBetweenRecordings,
         "The photo was taken between track log recordings"},
    };
    const std::vector<GPXTrack> none;
    for (const Case& k : cases) {
        const std::vector<GPXTrack>& tracks = k.tracks ? *k.tracks : none;
        const auto problem = PhotoTime::derivedLocationProblem(tracks, k.photoDate, PhotoTime::trackLogBeginDate(tracks),
                                                               PhotoTime::trackLogEndDate(tracks));
        EXPECT_EQ(problem, k.expected) << k.name;
        // Where no problem is expected, the text column is empty to match the default string.
        EXPECT_EQ(problem ? PhotoTime::message(*problem).toStdString() : std::string(), k.text) << k.name;
    }
    // The range runs from the earliest begin to the latest end and ignores the gap between.
    EXPECT_EQ(PhotoTime::trackLogBeginDate(two), utc("2024-05-01T08:00:00Z"));
    EXPECT_EQ(PhotoTime::trackLogEndDate(two), utc("2024-05-01T11:00:00Z"));
    EXPECT_FALSE(PhotoTime::trackLogBeginDate(untimed));
}
