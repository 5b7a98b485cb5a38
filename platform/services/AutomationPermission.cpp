/*
 * Runs an action on another application only once the permission to automate it is granted. The
 * check starts on the main thread; when the user has to be asked, the question moves to a global
 * queue and its answer returns to the main thread, where the action or the alert follows. The
 * alert can lead on to the privacy panel through Gatewise.
 */
#include "platform/services/AutomationPermission.h"

#include "platform/core/Dispatch.h"
#include "platform/services/Gatewise.h"
#include "platform/services/ScriptingHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// Empty until a test sets it; runAlert then shows a real message box.
AutomationPermission::AlertRunner& alertRunner()
{
    static AutomationPermission::AlertRunner runner;
    return runner;
}

// The text serves as both source and disambiguation, so a translation has to be filed under both.
QString tr(const char* text)
{
    return QCoreApplication::translate("AutomationPermission", text, text);
}

int runAlert(const QString& message, const QString& informative, const QStringList& buttons)
{
    if (alertRunner())
        return alertRunner()(message, informative, buttons);
    QMessageBox box(QMessageBox::Critical, QString(), message);
    box.setInformativeText(informative);
    QList<QAbstractButton*> added;
    // Only the first button accepts, the later ones reject.
    for (const QString& title : buttons)
        added.append(box.addButton(title, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    box.exec();
    // The position in `buttons`, or -1 when no button of the list was clicked.
    return int(added.indexOf(box.clickedButton()));
}

QString ownName()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Morvane") : name;
}

} // namespace

namespace AutomationPermission {

void withPhotosAutomationPermission(const QString& bundleIdentifier, const QObject* owner, Action action)
{
    Q_ASSERT(Dispatch::isMainThread());
    const std::shared_ptr<ScriptingHost> host = ScriptingHost::current();
    const std::optional<QString> running = host->runningApplicationForBundleIdentifier(bundleIdentifier);
    QPointer<const QObject> weakOwner(owner);
    // With false the state is only looked up, without a question to the user.
    const int answer = host->determinePermission(bundleIdentifier, false);
    if (answer == ScriptingHost::permissionGranted) {
        if (weakOwner)
            action(weakOwner.data());
        return;
    }
    // `running` must hold a name from here on, as it is dereferenced for the alert below.
    if (answer == ScriptingHost::processNotFound || !running)
        return;
    // The system's question may take as long as the user does: never on the main thread.
    Dispatch::runOnGlobal(
        [host, bundleIdentifier, weakOwner, action = std::move(action), name = *running] {
            // The captured host keeps the object alive while the question is open, even if the
            // current host changes.
            const int asked = host->determinePermission(bundleIdentifier, true);
            // The owner is looked at only back on the main thread, as it may have gone while the
            // user was deciding.
            Dispatch::runOnMain([weakOwner, action, name, asked] {
                // Tested before the owner, so a refusal is shown even when the owner is gone.
                if (asked != ScriptingHost::permissionGranted) {
                    showAutomationPermissionAlert(name);
                    return;
                }
                if (weakOwner)
                    action(weakOwner.data());
            });
        },
        Dispatch::Priority::UserInitiated);
}

void showAutomationPermissionAlert(const QString& targetName)
{
    // Both names go in with one arg() call, so a "%2" inside the first name is not taken for a
    // placeholder.
    const QString message = tr("%1 needs your permission to automate %2.").arg(ownName(), targetName);
    const int answer = runAlert(message, tr("Please allow automation in Privacy Settings."),
                                {tr("Open Privacy Settings"), tr("Cancel")});
    // Only index 0, the settings button, goes on; -1 counts as Cancel.
    if (answer != 0)
        return;
    Gatewise& kit = Gatewise::sharedKit();
    kit.setStopOnQuitOfSystemPreferences(true);
    kit.setStopOnDeactivateOfSystemPreferences(false);
    kit.setStopOnActivateOfHostApplication(true);
    kit.askAccessForPanelIdentifier(GatewisePrivacyAutomation);
}

void setAlertRunnerForTesting(AlertRunner runner)
{
    alertRunner() = std::move(runner);
}

} // namespace AutomationPermission
