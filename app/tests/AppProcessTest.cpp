#include <QDir>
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = home.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(QString::fromLatin1(name), folder);
        }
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

} // namespace
