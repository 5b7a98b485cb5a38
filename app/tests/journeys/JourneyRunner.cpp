#include "app/tests/journeys/JourneyRunner.h"

#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/MorvaneMain.h"
#include "app/tests/journeys/JourneyDriver.h"
#include "app/tests/journeys/Journeys.h"
#include "platform/testing/EventPump.h"
#include "ui/window/MainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kProcessGuardMs = 10 * 60 * 1000;
constexpr int kDemoPhotos = 60;

void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString memoPath()
{
    return QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("journey-memo.json"));
}

JourneyMemo readMemo()
{
    QFile file(memoPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
}

void writeMemo(const JourneyMemo& memo)
{
    QFile file(memoPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(QJsonObject::fromVariantMap(memo)).toJson());
}

QString slug(const QString& text)
{
    QString out;
    for (QChar c : text.toLower())
        out += c.isLetterOrNumber() ? c : QLatin1Char('-');
    return out;
}

QString programFolder()
{
    return QStringLiteral(MORVANE_JOURNEYS_BIN_DIR);
}

bool runTool(const QProcessEnvironment& environment, const QStringList& arguments, QString* log)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QDir(programFolder()).filePath(QStringLiteral("photolibrary")), arguments);
    const bool finished = tool.waitForFinished(kProcessGuardMs);
    *log += QString::fromUtf8(tool.readAll());
    return finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

JourneyOutcome runJourney(const Journey& journey, const QString& screenshotFolder)
{
    JourneyOutcome outcome;
    QTemporaryDir profile;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = profile.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QString::fromLatin1(name), folder);
    }
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString library = profile.filePath(QStringLiteral("XDG_DATA_HOME/Morvane Demo/Demo.photolibrary"));
    QDir().mkpath(QFileInfo(library).path());
    if (!runTool(environment, {QStringLiteral("demo"), library, QStringLiteral("--photos"), QString::number(kDemoPhotos)}, &outcome.log)
        || !runTool(environment, {QStringLiteral("use"), library}, &outcome.log)) {
        outcome.log += QStringLiteral("the demo library could not be made\n");
        return outcome;
    }

    const QString shots = screenshotFolder.isEmpty() ? QString() : QDir(screenshotFolder).filePath(slug(journey.name));
    int firstStep = 0;
    while (true) {
        QProcess session;
        session.setProcessEnvironment(environment);
        session.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{QStringLiteral("--session"), journey.name, QStringLiteral("--from"), QString::number(firstStep)};
        if (!shots.isEmpty())
            arguments << QStringLiteral("--screenshots") << shots;
        session.start(QDir(programFolder()).filePath(QStringLiteral("morvane-journeys")), arguments);
        const bool finished = session.waitForFinished(kProcessGuardMs);
        const QString output = QString::fromUtf8(session.readAll());
        outcome.log += output;
        if (!finished) {
            session.kill();
            session.waitForFinished();
            outcome.log += QStringLiteral("the application did not end\n");
            return outcome;
        }
        if (session.exitStatus() != QProcess::NormalExit || session.exitCode() != 0) {
            outcome.log += QStringLiteral("the application ended with status %1\n").arg(session.exitCode());
            return outcome;
        }
        const QString marker = QStringLiteral("restart at ");
        const qsizetype at = output.lastIndexOf(marker);
        if (at < 0)
            break;
        const int next = output.mid(at + marker.size()).section(QLatin1Char('\n'), 0, 0).toInt();
        if (next <= firstStep) {
            outcome.log += QStringLiteral("a restart that does not move on\n");
            return outcome;
        }
        firstStep = next;
    }
    outcome.passed = true;
    return outcome;
}

int runJourneySession(int argc, char** argv, const QString& journeyName, int firstStep, const QString& screenshotFolder)
{
    const Journey* journey = journeyNamed(journeyName);
    if (!journey) {
        print(QStringLiteral("no journey named \"%1\"").arg(journeyName));
        return 2;
    }
    int failures = 0;
    const int status = runMorvane(argc, argv, [&](AppDelegate& delegate) {
        JourneyDriver driver(delegate, screenshotFolder);
        JourneyMemo memo = readMemo();
        if (!driver.waitUntil([&] { return driver.window() && driver.window()->isVisible(); })) {
            print(QStringLiteral("FAIL: the main window did not appear"));
            ++failures;
        } else if (firstStep == 0) {
            // The user gives the window room, as on a desktop; a restart finds it as it was left.
            driver.window()->resize(1400, 900);
            pumpEvents();
        }
        const auto& steps = journey->steps;
        int index = firstStep;
        for (; failures == 0 && index < int(steps.size()); ++index) {
            const JourneyStep& step = steps[size_t(index)];
            if (step.restart && index != firstStep) {
                print(QStringLiteral("restart at %1").arg(index));
                break;
            }
            if (step.act)
                step.act(driver, memo);
            QString seen;
            const bool reached = !step.expect || driver.waitUntil([&] {
                seen = step.expect(driver, memo);
                return seen.isEmpty();
            });
            driver.screenshot(QStringLiteral("%1-%2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(slug(step.name)));
            print(QStringLiteral("%1 step %2 \"%3\"%4").arg(reached ? QStringLiteral("ok  ") : QStringLiteral("FAIL"))
                      .arg(index + 1).arg(step.name, reached ? QString() : QStringLiteral(": ") + seen));
            if (!reached)
                ++failures;
        }
        writeMemo(memo);
        // Quit as the user does, so that what the application keeps at quit is written.
        driver.command(driver.window(), "quit:", Qt::Key_Q, Qt::ControlModifier);
    });
    return failures ? 1 : status;
}
