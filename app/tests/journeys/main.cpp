// morvane-journeys: the application's journeys, each through the running application on a demo library.
//   morvane-journeys [--screenshots DIR | --failed-screenshots DIR] [JOURNEY...]
//                                                       runs them (all but the disabled ones when none is named);
//                                                       a screenshot per step in DIR/<journey>, kept only for
//                                                       journeys that failed with --failed-screenshots
//   morvane-journeys --session JOURNEY --from N [--screenshots DIR]
//                                                       (started by the above) the application with one session
#include "app/tests/journeys/JourneyRunner.h"
#include "app/tests/journeys/Journeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString screenshots;
    bool keepFailedOnly = false;
    for (const QString& option : {QStringLiteral("--screenshots"), QStringLiteral("--failed-screenshots")})
        if (const qsizetype at = arguments.indexOf(option); at >= 0 && at + 1 < arguments.size()) {
            screenshots = QDir(arguments.at(at + 1)).absolutePath();
            keepFailedOnly = option == QLatin1String("--failed-screenshots");
            arguments.removeAt(at + 1);
            arguments.removeAt(at);
        }
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--session")); at >= 0 && at + 1 < arguments.size()) {
        const QString journey = arguments.at(at + 1);
        const qsizetype from = arguments.indexOf(QStringLiteral("--from"));
        const int firstStep = from >= 0 && from + 1 < arguments.size() ? arguments.at(from + 1).toInt() : 0;
        int appArgc = 1;
        return runJourneySession(appArgc, argv, journey, firstStep, screenshots);
    }

    // The runner needs an application object only for its own event processing.
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (const Journey& journey : journeys()) {
        if (arguments.isEmpty() ? !journey.disabledFor.isEmpty() : !arguments.contains(journey.name))
            continue;
        const JourneyOutcome outcome = runJourney(journey, screenshots);
        std::printf("%s %s%s\n%s\n", outcome.passed ? "PASSED" : "FAILED", qPrintable(journey.name),
                    qPrintable(outcome.failure.isEmpty() ? QString() : QStringLiteral(": ") + outcome.failure), qPrintable(outcome.log));
        std::fflush(stdout);
        if (!outcome.passed)
            ++failed;
        else if (keepFailedOnly)
            QDir(journeyScreenshotFolder(screenshots, journey)).removeRecursively();
    }
    return failed ? 1 : 0;
}
