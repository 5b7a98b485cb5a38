#include "app/tests/journeys/JourneyRunner.h"

#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/MorvaneMain.h"
#include "app/tests/journeys/JourneyDriver.h"
#include "app/tests/journeys/Journeys.h"
#include "platform/actions/ActionRouter.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/PrivateFolders.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// A session stops itself at a failing step; this guards only against a hang, well inside the test's own limit.
constexpr int kProcessGuardMs = 4 * 60 * 1000;
constexpr int kDemoPhotos = 60;
// How long start-up may take to show the main window: only a guard against a hang, as the steps' own guard is.
constexpr int kWindowGuardMs = 60000;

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

// The session's line of the step it was in last ("step 3 \"name\""), for an end it did not report itself.
QString lastStep(const QString& output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (line->startsWith(QLatin1String("step ")))
            return *line;
    return QStringLiteral("start-up");
}

QString failureLine(const QString& output)
{
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("FAIL")))
            return line;
    return {};
}

// Calls `then` once `shown` holds, checked as each event of the application arrives; the call comes from the
// application's own loop (a timer), never from inside the event that made the window. Gives up (`then(false)`) after
// the guard, which only guards against a start-up that never shows the window.
class WindowShown : public QObject {
public:
    WindowShown(std::function<bool()> shown, std::function<void(bool)> then, QObject* parent)
        : QObject(parent), m_shown(std::move(shown)), m_then(std::move(then))
    {
        m_start.setSingleShot(true);
        connect(&m_start, &QTimer::timeout, this, [this] { m_then(m_appeared); });
        m_guard.setSingleShot(true);
        connect(&m_guard, &QTimer::timeout, this, [this] { settle(false); });
        m_guard.start(kWindowGuardMs);
        qApp->installEventFilter(this);
    }
    ~WindowShown() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent*) override
    {
        if (!m_settled && m_shown())
            settle(true);
        return false;
    }

private:
    void settle(bool appeared)
    {
        m_settled = true;
        m_appeared = appeared;
        m_guard.stop();
        qApp->removeEventFilter(this);
        m_start.start(0);
    }

    std::function<bool()> m_shown;
    std::function<void(bool)> m_then;
    QTimer m_start;
    QTimer m_guard;
    bool m_settled = false;
    bool m_appeared = false;
};

} // namespace

QString journeyScreenshotFolder(const QString& screenshotFolder, const Journey& journey)
{
    return screenshotFolder.isEmpty() ? QString() : QDir(screenshotFolder).filePath(slug(journey.name));
}

JourneyOutcome runJourney(const Journey& journey, const QString& screenshotFolder)
{
    JourneyOutcome outcome;
    QTemporaryDir profile;
    QProcessEnvironment environment = withPrivateFolders(QProcessEnvironment::systemEnvironment(), profile.path());
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The maps' web views draw without OpenGL, which a virtual display may lack; as root the web engine runs only
    // with its sandbox off.
    if (!environment.contains(QStringLiteral("QT_QUICK_BACKEND")))
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    if (geteuid() == 0 && !environment.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")))
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    const QString library = profile.filePath(QStringLiteral("XDG_DATA_HOME/Morvane Demo/Demo.photolibrary"));
    QDir().mkpath(QFileInfo(library).path());
    if (!runTool(environment, {QStringLiteral("demo"), library, QStringLiteral("--photos"), QString::number(kDemoPhotos)}, &outcome.log)
        || !runTool(environment, {QStringLiteral("use"), library}, &outcome.log)) {
        outcome.failure = QStringLiteral("the demo library could not be made");
        return outcome;
    }

    const QString shots = journeyScreenshotFolder(screenshotFolder, journey);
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
            outcome.log += QString::fromUtf8(session.readAll());
            outcome.failure = QStringLiteral("the application hangs in %1").arg(lastStep(outcome.log));
            return outcome;
        }
        if (session.exitStatus() != QProcess::NormalExit || session.exitCode() != 0) {
            outcome.failure = failureLine(output);
            if (outcome.failure.isEmpty())
                outcome.failure = session.exitStatus() == QProcess::CrashExit
                    ? QStringLiteral("the application crashed during %1").arg(lastStep(output))
                    : QStringLiteral("the application ended with status %1 after %2").arg(session.exitCode()).arg(lastStep(output));
            return outcome;
        }
        const QString marker = QStringLiteral("restart at ");
        const qsizetype at = output.lastIndexOf(marker);
        if (at < 0)
            break;
        const int next = output.mid(at + marker.size()).section(QLatin1Char('\n'), 0, 0).toInt();
        if (next <= firstStep) {
            outcome.failure = QStringLiteral("a restart that does not move on");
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
    std::unique_ptr<JourneyDriver> driving;
    // The journey's steps, once start-up has shown the main window (or given up on it).
    auto drive = [&](bool appeared) {
        JourneyDriver& driver = *driving;
        JourneyMemo memo = readMemo();
        if (!appeared) {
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
            // Said before it runs, so that a step that ends the application is named.
            print(QStringLiteral("step %1 \"%2\"").arg(index + 1).arg(step.name));
            driver.beginStep();
            if (step.act)
                step.act(driver, memo);
            QString seen;
            const bool reached = !step.expect || driver.waitUntil([&] {
                seen = step.expect(driver, memo);
                return seen.isEmpty();
            });
            driver.screenshot(QStringLiteral("%1-%2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(slug(step.name)));
            if (reached) {
                print(QStringLiteral("ok   step %1").arg(index + 1));
                continue;
            }
            QString notes = driver.notes();
            // Keys reach the menus' commands only in the active window.
            if (QWidget* active = QApplication::activeWindow(); active != driver.window())
                notes += (notes.isEmpty() ? QString() : QStringLiteral("; "))
                    + QStringLiteral("the active window is %1").arg(active ? QString::fromLatin1(active->metaObject()->className()) + QLatin1Char(' ') + active->objectName() : QStringLiteral("none"));
            print(QStringLiteral("FAIL step %1 \"%2\": %3%4").arg(index + 1).arg(step.name, seen,
                      notes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(notes)));
            ++failures;
        }
        writeMemo(memo);
        driver.beginStep();
        // A failed step may leave a sheet or a menu open, which would hold the quit: they are dismissed first.
        if (failures) {
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            for (QWidget* each : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(each); dialog && dialog->isVisible())
                    dialog->reject();
        }
        // Quit as the user does, so that what the application keeps at quit is written. Without a main window there
        // is nothing to type into: the application's own Quit command ends it.
        if (driver.window())
            driver.command(driver.window(), "quit:", Qt::Key_Q, Qt::ControlModifier);
        else
            ActionRouter::shared().sendAction("quit:", nullptr, nullptr);
    };
    const int status = runMorvane(argc, argv, [&](AppDelegate& delegate) {
        driving = std::make_unique<JourneyDriver>(delegate, screenshotFolder);
        // Start-up makes the main window from events of its own; the steps wait inside the application's loop only
        // once it is there, so that no wait of theirs holds back the event that makes it.
        new WindowShown([&] { return driving->window() && driving->window()->isVisible(); }, drive, &delegate);
    });
    driving.reset();
    return failures ? 1 : status;
}
