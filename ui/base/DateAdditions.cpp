/*
 * Measures seconds from a launch moment held once per process, and counts calendar boundaries
 * between two moments from their local dates.
 */
#include "ui/base/DateAdditions.h"

#include "ui/base/AppClock.h"

#include <optional>

namespace {

std::optional<QDateTime>& launchMoment()
{
    static std::optional<QDateTime> moment;
    return moment;
}

// Numbers months consecutively so that year ends need no special case: December 2023 gives 24287
// and January 2024 gives 24288, one month apart.
qint64 monthIndex(const QDate& date)
{
    return qint64(date.year()) * 12 + date.month() - 1;
}

} // namespace

void DateAdditions::rememberLaunchMoment()
{
    if (!launchMoment())
        launchMoment() = AppClock::now();
}

double DateAdditions::qv_timeIntervalSinceLaunch()
{
    rememberLaunchMoment();
    return double(launchMoment()->msecsTo(AppClock::now())) / 1000.0;
}

qint64 DateAdditions::qv_calendarUnits(const QDateTime& receiver, CalendarUnit unit, const QDateTime& since)
{
    // The time of day is dropped only after conversion, so the boundaries are those of local
    // midnight.
    const QDate to = receiver.toLocalTime().date();
    const QDate from = since.toLocalTime().date();
    switch (unit) {
    case CalendarUnit::Day:
        return from.daysTo(to);
    case CalendarUnit::Month:
        return monthIndex(to) - monthIndex(from);
    case CalendarUnit::Year:
        return to.year() - from.year();
    }
    return 0;
}

void DateAdditions::resetForTesting()
{
    launchMoment().reset();
}
