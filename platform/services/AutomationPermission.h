#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The gate before scripting another application: runs the action once the permission to send it events is granted.
// The owner is held weakly throughout: when it is gone the action does not run.
namespace AutomationPermission {

using Action = std::function<void(const QObject* owner)>;

// Main thread. Granted: the action runs at once. The application not running: nothing, this time. Otherwise the
// permission is asked for on a global queue and the answer comes back to the main thread: a refusal shows the alert,
// a grant runs the action while the owner exists.
void withPhotosAutomationPermission(const QString& bundleIdentifier, const QObject* owner, Action action);

// "<this application> needs your permission to automate <target>.", offering the privacy settings.
void showAutomationPermissionAlert(const QString& targetName);

// The alert's runner: the answer is the index of the button chosen. None restores the message box.
using AlertRunner = std::function<int(const QString& message, const QString& informative, const QStringList& buttons)>;
void setAlertRunnerForTesting(AlertRunner runner);

} // namespace AutomationPermission
