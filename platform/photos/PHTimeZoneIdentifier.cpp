/*
 * Turns clock offsets into zone identifiers and back. forOffset() writes a name, fixedOffset()
 * parses the fixed forms with three patterns, and qtTimeZone() tries that parse before it asks Qt
 * for a named zone.
 */
#include "platform/photos/PHTimeZoneIdentifier.h"

#include <QRegularExpression>

#include <cstdlib>

namespace PHTimeZoneIdentifier {

namespace {

constexpr int kHour = 3600;
constexpr int kLongestOffset = 14 * kHour;

} // namespace

QString forOffset(int seconds)
{
    if (seconds == 0)
        return QStringLiteral("UTC");
    // The database names whole-hour zones from 12 hours behind to 14 ahead, with the sign the other way round.
    if (seconds % kHour == 0 && seconds >= -12 * kHour && seconds <= kLongestOffset)
        return QStringLiteral("Etc/GMT%1%2").arg(seconds > 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(std::abs(seconds) / kHour);
    // The sign is taken off before the split, so hours and minutes both come from the full
    // distance: -12600 seconds is 210 minutes and gives "GMT-03:30".
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("GMT%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> fixedOffset(const QString& identifier)
{
    static const QRegularExpression utc(QStringLiteral("^(?:Etc/)?(?:UTC|GMT|UCT|Zulu|Universal)$"));
    static const QRegularExpression database(QStringLiteral("^Etc/GMT([+-])(\\d{1,2})$"));
    static const QRegularExpression offset(QStringLiteral("^(?:GMT|UTC)([+-])(\\d{2}):?(\\d{2})$"));
    if (utc.match(identifier).hasMatch())
        return 0;
    if (const auto match = database.match(identifier); match.hasMatch()) {
        const int hours = match.captured(2).toInt();
        if (hours > 14)
            return std::nullopt;
        // Names of this form count the other way round: "Etc/GMT+5" is five hours behind UTC,
        // -18000 seconds.
        return (match.captured(1) == QLatin1String("+") ? -hours : hours) * kHour;
    }
    if (const auto match = offset.match(identifier); match.hasMatch()) {
        const int hours = match.captured(2).toInt();
        const int minutes = match.captured(3).toInt();
        const int seconds = hours * kHour + minutes * 60;
        // The limit applies to the total, not the hours alone: "GMT+14:00" is 50400 seconds and
        // passes, "GMT+14:30" is 52200 and fails.
        if (minutes > 59 || seconds > kLongestOffset)
            return std::nullopt;
        return match.captured(1) == QLatin1String("-") ? -seconds : seconds;
    }
    return std::nullopt;
}

QTimeZone qtTimeZone(const QString& identifier)
{
    // This tests whether an offset was found, not its value, so the 0 of "UTC" also takes this
    // branch.
    if (const std::optional<int> offset = fixedOffset(identifier))
        return QTimeZone(*offset);
    return QTimeZone(identifier.toUtf8());
}

} // namespace PHTimeZoneIdentifier
