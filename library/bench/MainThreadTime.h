#pragma once

#include <QGuiApplication>

// The main thread's working time: the application object of the collection benchmarks times every event it
// delivers (queued calls included) between start() and stop().
namespace MainThreadTime {
void start();
// Seconds spent delivering events since start().
double stop();
} // namespace MainThreadTime

class TimedApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
