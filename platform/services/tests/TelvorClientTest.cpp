/*
 * Plays two runs of an application over one data folder: something leaves a crash marker there,
 * then the client starts in this process and must deal with it. In the first test a real child
 * process crashes and leaves the marker; in the last one the test writes damaged files itself. The
 * last-run handler records what the start reported, and the files left in the folder show what
 * became of the marker and the outbox. The client's state is global, so it is reset before each
 * simulated run.
 */
#include "platform/services/TelvorClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct LastRun {
    int calls = 0;
    bool crashed = false;
    QString eventId;
};

// A start of the client in this process, as the next run of the application would do it.
bool startAgain(const QString& folder, LastRun* lastRun)
{
    // The client refuses a second start in one process, so it must first forget the earlier one;
    // the folder has to be set before the start reads it.
    TelvorClient::resetForTesting();
    TelvorClient::setDataFolder(folder);
    TelvorOptions options;
    options.dsn = QStringLiteral("https://reports.invalid/1");
    // Writes through the caller's pointer, so the LastRun must live at least until start returns.
    options.lastRunHandler = [lastRun](bool crashed, const QString& eventId) {
        ++lastRun->calls;
        lastRun->crashed = crashed;
        lastRun->eventId = eventId;
    };
    return TelvorClient::start(options);
}

TEST(TelvorClient, ACrashedChildIsReportedAtTheNextStart)
{
    QTemporaryDir dir;
    QProcess child;
    child.start(QStringLiteral(CRASHING_CHILD_PATH), {dir.path()});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // The child prints its id and flushes before it crashes, so the id can be read here although
    // the process died.
    const QString eventId = QString::fromLatin1(child.readAllStandardOutput()).trimmed();
    ASSERT_EQ(eventId.size(), 32);
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("crash.marker"))));

    LastRun lastRun;
    ASSERT_TRUE(startAgain(dir.path(), &lastRun));
    EXPECT_EQ(lastRun.calls, 1);
    EXPECT_TRUE(lastRun.crashed);
    EXPECT_EQ(lastRun.eventId, eventId);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("crash.marker"))));
    EXPECT_EQ(TelvorClient::outboxEntries(), QStringList{eventId + QStringLiteral(".json")});
    // This run has an id of its own; the crashed run's id reaches it only through the handler and
    // the report.
    EXPECT_NE(TelvorClient::currentEventId(), eventId);

    // Started once per run; feedback joins the report in the outbox.
    TelvorOptions again;
    again.dsn = QStringLiteral("https://reports.invalid/1");
    EXPECT_FALSE(TelvorClient::start(again));
    EXPECT_TRUE(TelvorClient::captureFeedback(QStringLiteral("It crashed when I tried following: a drop"),
                                              QStringLiteral("Ann"), QString(), QStringLiteral("custom"), eventId));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Outbox/%1.feedback.json").arg(eventId))));
    TelvorClient::resetForTesting();
}

TEST(TelvorClient, WithoutAnEndpointNothingStarts)
{
    QTemporaryDir dir;
    TelvorClient::resetForTesting();
    TelvorClient::setDataFolder(dir.path());
    EXPECT_FALSE(TelvorClient::start(TelvorOptions()));
    EXPECT_FALSE(TelvorClient::isStarted());
}

TEST(TelvorClient, UnreadableMarkersAndReportsAreMovedAside)
{
    // In turn: no marker format at all, an event id of 4 digits instead of 32, a valid id without
    // the signal line, and an empty file.
    const QByteArray unreadable[] = {
        "garbage",
        "morvane-crash-marker 1\nevent 1234\nsignal 11\n",
        "morvane-crash-marker 1\nevent 0123456789abcdef0123456789abcdef\n",
        "",
    };
    for (const QByteArray& contents : unreadable) {
        SCOPED_TRACE(contents.constData());
        QTemporaryDir dir;
        // The client has not yet run in this fresh folder, so the outbox must be made by hand to
        // hold the broken report.
        QDir().mkpath(dir.filePath(QStringLiteral("Outbox")));
        QFile marker(dir.filePath(QStringLiteral("crash.marker")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write(contents);
        marker.close();
        QFile report(dir.filePath(QStringLiteral("Outbox/broken.json")));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write("{ not json");
        report.close();

        LastRun lastRun;
        ASSERT_TRUE(startAgain(dir.path(), &lastRun));
        EXPECT_EQ(lastRun.calls, 1);
        // The handler is still called once, but a marker that cannot be read does not count as a
        // crash.
        EXPECT_FALSE(lastRun.crashed);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("crash.marker"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Outbox/broken.json"))));
        // The marker is renamed with a varying suffix, so it is matched by pattern.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("crash.marker.unreadable-*")}, QDir::Files).size(), 1);
        EXPECT_TRUE(TelvorClient::outboxEntries().isEmpty());
        TelvorClient::resetForTesting();
    }
}

} // namespace
