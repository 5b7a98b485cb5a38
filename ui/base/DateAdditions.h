#pragma once

#include <QDateTime>

// Date helpers of the prompts: the time since launch and calendar-unit distances in the user's local calendar.
namespace DateAdditions {

enum class CalendarUnit { Day, Month, Year };

// Remembers the launch moment when none is remembered yet.
void rememberLaunchMoment();
// Seconds since the launch moment; the first call without one remembers now and answers 0.
double qv_timeIntervalSinceLaunch();
// The number of unit boundaries from `since` to `receiver` (positive when the receiver is later): 23:58 and 00:01
// of the next day are one day apart.
qint64 qv_calendarUnits(const QDateTime& receiver, CalendarUnit unit, const QDateTime& since);

// Forgets the launch moment.
void resetForTesting();

} // namespace DateAdditions
