/*
 * Answers with the system time unless a replacement function is set; an empty function restores
 * the system clock.
 */
#include "ui/base/AppClock.h"

namespace {

std::function<QDateTime()>& override()
{
    static std::function<QDateTime()> now;
    return now;
}

} // namespace

QDateTime AppClock::now()
{
    return override() ? override()() : QDateTime::currentDateTime();
}

void AppClock::setNowForTesting(std::function<QDateTime()> now)
{
    override() = std::move(now);
}
