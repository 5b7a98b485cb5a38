#pragma once

#include <QDateTime>

#include <functional>

// The current moment as the shell sees it; tests set their own clock.
namespace AppClock {

QDateTime now();
// None restores the system clock.
void setNowForTesting(std::function<QDateTime()> now);

} // namespace AppClock
