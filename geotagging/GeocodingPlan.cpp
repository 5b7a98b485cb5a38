/*
 * Sorts dated photos into those to write, overwrite or clear by matching their shifted creation
 * dates against the tracks, then turns the user's answers into one write list. plan() comes first
 * and only records positions and coordinates; photosToWrite() joins its lists as the two alert
 * answers allow. The text functions supply the wording, putting the count in after translation.
 */
#include "geotagging/GeocodingPlan.h"

#include "geotagging/TrackPointMatcher.h"

#include <QCoreApplication>

namespace Geocoding {

std::size_t progressStep(std::size_t photoCount)
{
    // 25 photos give 2 and 19 give 1. The floor of one matters below ten photos, as the counter in
    // plan() would never equal a step of zero.
    const std::size_t step = photoCount / 10;
    return step < 2 ? 1 : step;
}

GeocodingPlan plan(const std::vector<GeocodingPhoto>& photos, const std::vector<GPXTrack>& tracks,
                   const GPXValueKeySet& trackValueKeyPaths, double timeOffset, const std::atomic<bool>& cancelled,
                   const std::function<void()>& advance)
{
    GeocodingPlan plan;
    std::vector<GPXDate> moments;
    // Leads from a position in `moments` back to the photo's own position, as undated photos are
    // skipped: with the second of three undated it holds 0 and 2.
    std::vector<std::size_t> dated;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        if (!photos[i].creationDate)
            continue;
        moments.push_back(*photos[i].creationDate + timeOffset);
        dated.push_back(i);
    }
    const std::size_t step = progressStep(photos.size());
    std::size_t count = 0;
    TrackPointMatcher::matchTrackPoints(
        moments, tracks, trackValueKeyPaths, [&](std::size_t k, std::optional<GPXPoint>&& point) {
            const std::size_t index = dated[k];
            std::optional<Coordinate> location;
            // A fix whose coordinate is not a number places nothing.
            if (point && point->latitude() && point->longitude()) {
                const Coordinate c{point->latitude()->toDouble(), point->longitude()->toDouble()};
                if (c.isValid())
                    location = c;
            }
            if (photos[index].hasUsableLocation)
                (location ? plan.toOverwrite : plan.toClear).push_back(index);
            else
                plan.toWrite.push_back(index);
            if (location)
                plan.locations[index] = *location;
            // Dated photos are counted, while the step comes from all photos: 40 photos with 20
            // dated give a step of 4 and at most five calls.
            if (++count == step) {
                count = 0;
                if (advance)
                    advance();
            }
            return !cancelled.load();
        });
    return plan;
}

AlertAnswer answerForButton(int button)
{
    if (button == 0)
        return AlertAnswer::Skip;
    if (button == 1)
        return AlertAnswer::Apply;
    // Other values, negative ones included, count as Cancel rather than as consent.
    return AlertAnswer::Cancel;
}

std::optional<std::vector<std::size_t>> photosToWrite(const GeocodingPlan& plan, std::optional<AlertAnswer> overwrite,
                                                      std::optional<AlertAnswer> clear)
{
    std::vector<std::size_t> write = plan.toWrite;
    if (!plan.toOverwrite.empty()) {
        // An answer matters only when its list has photos. An unset answer equals neither value
        // and so acts like Skip.
        if (overwrite == AlertAnswer::Cancel)
            return std::nullopt;
        if (overwrite == AlertAnswer::Apply)
            write.insert(write.end(), plan.toOverwrite.begin(), plan.toOverwrite.end());
    }
    if (!plan.toClear.empty()) {
        // Cancel here also drops the updates already agreed to, because the whole list is
        // abandoned.
        if (clear == AlertAnswer::Cancel)
            return std::nullopt;
        if (clear == AlertAnswer::Apply)
            write.insert(write.end(), plan.toClear.begin(), plan.toClear.end());
    }
    return write;
}

QString overwriteMessage()
{
    return QCoreApplication::translate("TrackLogGeocoding", "Overwrite existing location information?");
}

QString overwriteInformative(std::size_t count)
{
    // The number is filled in by plain text replacement, so a translation must keep "%d"
    // literally.
    return QCoreApplication::translate(
               "TrackLogGeocoding",
               "%d photos already have location information. Do you want to update their locations?")
        .replace(QLatin1String("%d"), QString::number(count));
}

QString clearMessage()
{
    return QCoreApplication::translate("TrackLogGeocoding", "Clear existing location information?");
}

QString clearInformative(std::size_t count)
{
    return QCoreApplication::translate(
               "TrackLogGeocoding",
               "%d photos already have location information. Do you want to clear their locations?")
        .replace(QLatin1String("%d"), QString::number(count));
}

QString sheetTitle(std::size_t count)
{
    return QCoreApplication::translate("TrackLogGeocoding", "Geocoding %ld photos…")
        .replace(QLatin1String("%ld"), QString::number(count));
}

} // namespace Geocoding
