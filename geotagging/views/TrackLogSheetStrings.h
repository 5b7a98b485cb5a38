/*
 * Supplies the track-log sheets' visible texts through small inline functions that build a fresh
 * QString on each call, so the translator installed at that moment decides the wording. Worded
 * texts are looked up through QCoreApplication::translate(), mostly by way of tr(), while the
 * arrows and the date joiner are fixed. Two functions compute their text: geocodeButton() inserts
 * a count and timeOffsetText() formats a signed duration.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

#include <cmath>

// The visible texts of the track-log sheets, written once. The derived-location messages and the geocoding
// alerts' texts live with their logic.
namespace TrackLogSheetStrings {

// The comment is handed over as the disambiguation, so equal source texts can have separate
// translations. With no translation found, the source text itself is shown.
inline QString tr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("TrackLogSheets", text, comment);
}

inline QString loadingTitle() { return tr("Loading GPX files…", "Track-log loading sheet: title"); }
inline QString cancel() { return tr("Cancel", "Track-log sheets: Cancel button"); }
inline QString ok() { return tr("OK", "Track-log sheets: OK button"); }
inline QString unreadableMessage() { return tr("Some GPX files could not be read", "Track-log loading: alert message"); }
inline QString unreadableInformative()
{
    return tr("These files are broken, empty or hold no tracks, and were left out:",
              "Track-log loading: alert text before the list of file names");
}
inline QString geocodeButton(qsizetype count)
{
    // This text is looked up in a context of its own, not through tr(). Qt does not fill in "%ld",
    // so the count is put in after the lookup, and a translation must keep that marker to show it:
    // 12 gives "Geocode 12 Photos".
    return QCoreApplication::translate("TrackLogSetupViewController", "Geocode %ld Photos", "Geocode %ld Photos")
        .replace(QLatin1String("%ld"), QString::number(count));
}
inline QString previous() { return QStringLiteral("◀"); }
inline QString next() { return QStringLiteral("▶"); }
inline QString resetTime() { return tr("Reset", "Track-log setup: button resetting the photo time"); }
inline QString quickLook() { return tr("Preview", "Track-log setup: button showing the large preview"); }
inline QString info() { return tr("Info", "Track-log setup: button showing how the sheet works"); }
inline QString tracksToggle() { return tr("Tracks", "Track-log setup: button showing or hiding the tracks table"); }
inline QString timeZoneLabel() { return tr("Camera time zone:", "Track-log setup: label"); }
inline QString photoTimeLabel() { return tr("Photo time:", "Track-log setup: label"); }
inline QString timeOffsetLabel() { return tr("Time offset:", "Track-log setup: label of the offset added to every photo's time"); }
// The offset added to every photo's time, signed, as hours, minutes and seconds ("+1:02:03", "-2:00:00").
inline QString timeOffsetText(double seconds)
{
    // Rounding comes before the split, so a carry reaches the minutes: 59.6 becomes 60 and reads
    // "+0:01:00". An offset of -0.4 becomes 0 and gets a plus sign.
    const qint64 whole = qint64(std::llround(seconds));
    // The split works on the magnitude because / and % would give negative parts for a negative
    // offset: -7200 becomes 7200, then 2, 0 and 0, and the sign is added back as text.
    const qint64 magnitude = whole < 0 ? -whole : whole;
    // Hours are neither padded nor wrapped into days: 90000 seconds give "+25:00:00".
    return QStringLiteral("%1%2:%3:%4")
        .arg(whole < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 3600)
        .arg((magnitude / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}
inline QString infoText()
{
    return tr("Set the camera's clock until the red pin sits where the photo was taken: edit the photo time, choose "
              "the time zone the camera's clock was set to, or click a track and use the camera button in its "
              "callout to give the photo that point's time. The offset found applies to every photo.",
              "Track-log setup: information popover");
}
inline QString columnName() { return tr("Track", "Track-log setup: tracks table column"); }
inline QString columnBegin() { return tr("Begin", "Track-log setup: tracks table column"); }
inline QString columnEnd() { return tr("End", "Track-log setup: tracks table column"); }
inline QString columnSegments() { return tr("Segments", "Track-log setup: tracks table column"); }
inline QString dateRangeJoiner() { return QStringLiteral(" - "); }

} // namespace TrackLogSheetStrings
