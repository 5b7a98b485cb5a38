#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Stands in for the crash and error reporting client. Started once per process: it installs an async-signal-safe
// handler that, on a crash, writes a crash marker holding the run's event id; the next start finds the marker,
// turns it into a report in the outbox and tells the last-run handler that the previous run crashed. Reports wait
// in the outbox (this build sends nothing over the network). A marker or outbox entry that cannot be read is moved
// aside with one log line.
struct TelvorOptions {
    QString dsn;
    bool sendDefaultPii = false;
    bool enableAutoSessionTracking = false;
    bool enableAutoPerformanceTracing = false;
    bool enableCrashHandler = true;
    bool enableNetworkBreadcrumbs = false;
    bool enableUncaughtExceptionReporting = true;
    bool enableAppHangTracking = false;
    QString environment = QStringLiteral("production");
    // Called once at start, on the starting thread, with whether the previous run crashed and its event id.
    std::function<void(bool crashed, const QString& eventId)> lastRunHandler;
};

namespace TelvorClient {

// The folder that holds the crash marker and the outbox; set before start (the application's data folder).
void setDataFolder(const QString& folder);
QString dataFolder();
QString markerPath();
QString outboxFolder();

// False when it was started before in this process or the options hold no endpoint.
bool start(const TelvorOptions& options);
bool isStarted();
// This run's event id (32 hex digits), known once started.
QString currentEventId();

// Feedback for a crash event: written to the outbox beside that event's report.
bool captureFeedback(const QString& message, const QString& name, const QString& email, const QString& source,
                     const QString& eventId);
// The outbox's readable entries (file names), oldest first.
QStringList outboxEntries();

// Forgets that it was started (the signal handlers stay); tests only.
void resetForTesting();

} // namespace TelvorClient
