#include "library/bench/MainThreadTime.h"

#include <QThread>

#include <chrono>

namespace {

bool timing = false;
int depth = 0;
std::chrono::steady_clock::duration spent{};

} // namespace

namespace MainThreadTime {

void start()
{
    spent = {};
    timing = true;
}

double stop()
{
    timing = false;
    return std::chrono::duration<double>(spent).count();
}

} // namespace MainThreadTime

bool TimedApplication::notify(QObject* receiver, QEvent* event)
{
    // Only the outermost delivery counts: events sent while one is delivered are inside its time.
    if (!timing || depth > 0 || thread() != QThread::currentThread())
        return QGuiApplication::notify(receiver, event);
    ++depth;
    const auto begin = std::chrono::steady_clock::now();
    const bool handled = QGuiApplication::notify(receiver, event);
    spent += std::chrono::steady_clock::now() - begin;
    --depth;
    return handled;
}
