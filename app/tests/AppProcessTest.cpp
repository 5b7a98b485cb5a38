#include "platform/testing/PrivateFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int launchTimeout = 60000;

// The application as a user starts it, with folders of its own.
class Application {
public:
    explicit Application(const QTemporaryDir& home)
    {
        QProcessEnvironment environment = withPrivateFolders(QProcessEnvironment::systemEnvironment(), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
    }
    ~Application()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QProcess& process() { return m_process; }
    void start(const QStringList& arguments) { m_process.start(QStringLiteral(MORVANE_APP_PATH), arguments); }

    // Waits for a whole line on standard output.
    bool waitForLine(const QString& line)
    {
        const QByteArray wanted = line.toUtf8() + '\n';
        QElapsedTimer elapsed;
        elapsed.start();
        while (!m_output.contains(wanted)) {
            if (m_process.state() == QProcess::NotRunning || elapsed.elapsed() > launchTimeout)
                return false;
            m_process.waitForReadyRead(1000);
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// A second start hands its URL to the first, prints the running instance's reply and ends with its verdict; the first
// runs on until SIGTERM, which quits it the normal way: settings written, exit status 0.
TEST(AppProcess, SecondStartHandsOverAndTerminationQuitsNormally)
{
    QTemporaryDir home;
    Application first(home);
    first.start({QStringLiteral("morvane://first")});
    ASSERT_TRUE(first.process().waitForStarted(launchTimeout));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("-1708 Failed to handle morvane://first")))
        << first.output().constData() << first.process().readAllStandardError().constData();

    Application refused(home);
    refused.start({QStringLiteral("morvane://settings?k=gridZoomValue&v=abc")});
    ASSERT_TRUE(refused.process().waitForFinished(launchTimeout));
    EXPECT_EQ(refused.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(refused.process().exitCode(), 1);
    EXPECT_EQ(refused.process().readAllStandardOutput(),
              QByteArray("-1708 Failed to handle morvane://settings?k=gridZoomValue&v=abc\n"));

    // Handled: the reply comes before anyone confirms, so the sender ends at once and says nothing.
    Application accepted(home);
    accepted.start({QStringLiteral("morvane://settings?k=gridZoomValue&v=0.5")});
    ASSERT_TRUE(accepted.process().waitForFinished(launchTimeout));
    EXPECT_EQ(accepted.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(accepted.process().exitCode(), 0);
    EXPECT_EQ(accepted.process().readAllStandardOutput(), QByteArray());
    EXPECT_EQ(first.process().state(), QProcess::Running);

    ::kill(pid_t(first.process().processId()), SIGTERM);
    ASSERT_TRUE(first.process().waitForFinished(launchTimeout));
    EXPECT_EQ(first.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process().exitCode(), 0);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("XDG_CONFIG_HOME/Morvane/Morvane.plist"))));
}

// In this build (no crash-report endpoint) a crash leaves nothing behind, even with reports allowed, and the next
// start finds nothing to report.
TEST(AppProcess, ACrashLeavesNoReportInThisBuild)
{
    QTemporaryDir home;
    const QString settings = home.filePath(QStringLiteral("XDG_CONFIG_HOME/Morvane"));
    ASSERT_TRUE(QDir().mkpath(settings));
    {
        QFile file(settings + QStringLiteral("/Morvane.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                   "\t<key>QVTelvorSendCrashReports</key>\n\t<true/>\n</dict>\n</plist>\n");
    }
    const QString reports = home.filePath(QStringLiteral("XDG_DATA_HOME/Morvane/CrashReports"));
    const auto reportFiles = [&] {
        QStringList files;
        QDirIterator it(reports, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    };

    Application crashing(home);
    crashing.process().setWorkingDirectory(home.path()); // where a core file would go
    crashing.start({QStringLiteral("morvane://first")});
    ASSERT_TRUE(crashing.waitForLine(QStringLiteral("-1708 Failed to handle morvane://first")))
        << crashing.output().constData() << crashing.process().readAllStandardError().constData();
    ::kill(pid_t(crashing.process().processId()), SIGSEGV);
    ASSERT_TRUE(crashing.process().waitForFinished(launchTimeout));
    EXPECT_EQ(crashing.process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(reportFiles(), QStringList());

    Application next(home);
    next.start({QStringLiteral("morvane://first")});
    ASSERT_TRUE(next.waitForLine(QStringLiteral("-1708 Failed to handle morvane://first")));
    ::kill(pid_t(next.process().processId()), SIGTERM);
    ASSERT_TRUE(next.process().waitForFinished(launchTimeout));
    EXPECT_EQ(reportFiles(), QStringList());
}

} // namespace
