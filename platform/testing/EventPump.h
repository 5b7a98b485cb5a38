#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Runs the main event loop until the condition holds or the deadline passes; tells whether it holds. The deadline
// only guards against a hang: a loaded machine may take far longer than a quiet one.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Lets queued main-loop work (and the undo manager's end-of-turn grouping) run.
inline void pumpEvents(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
