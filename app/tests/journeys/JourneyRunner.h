#pragma once

#include <QString>

struct Journey;

// Runs one journey: a private profile (home and XDG folders), a demo library made by the library tool and chosen as
// the current one, and the application started as a child (`morvane-journeys --session`) once, and again after each
// restart step. Screenshots go to `screenshotFolder`/<journey> when given.
struct JourneyOutcome {
    bool passed = false;
    QString failure; // the failing step and what it saw instead, or how the application ended
    QString log;     // every step's line and the application's own output
};
JourneyOutcome runJourney(const Journey& journey, const QString& screenshotFolder = {});
// Where that journey's screenshots go: a folder of its own in `screenshotFolder`.
QString journeyScreenshotFolder(const QString& screenshotFolder, const Journey& journey);

// The session side, inside the started application: runs the journey's steps from `firstStep` up to its next
// restart step and quits the application the normal way. Prints one line per step; "restart at N" when it stopped
// for a restart. Returns the process's exit status.
int runJourneySession(int argc, char** argv, const QString& journeyName, int firstStep, const QString& screenshotFolder);
