/*
 * Starts the crash client and turns a crash of the previous run into a support message. start()
 * registers a handler that passes the crash's event id to onCrashDetected.
 * presentFeedbackForEventId() opens the support window with an event id in its metadata, and
 * sundeskDidSendMessage() reads the id back from the sent message and files the text as feedback.
 * That metadata entry links the two steps, so it has to stay in place until the message goes out.
 */
#include "app/QVCrashReportingCoordinator.h"

#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/BundleInfo.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/services/TelvorClient.h"
#include "ui/base/AppClock.h"
#include "ui/base/DefaultsKeys.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace {

constexpr qint64 feedbackInterval = 86400;
const QString eventIdKey = QStringLiteral("telvorEventId");
const QString crashReportKey = QStringLiteral("CrashReport");

} // namespace

QVCrashReportingCoordinator::QVCrashReportingCoordinator(std::optional<QString> endpoint, QObject* parent)
    : QObject(parent)
    , m_endpoint(endpoint ? *endpoint : BundleInfo::string(QStringLiteral("QVTelvorDSN")))
{
}

QString QVCrashReportingCoordinator::issueSearchAddress(const QString& eventId)
{
    return QStringLiteral("https://telvor.quorvel.com/issues/?query=") + eventId;
}

void QVCrashReportingCoordinator::start()
{
    if (m_isStarted || m_endpoint.isEmpty())
        return;
    const std::optional<QString> support = AppDelegate::applicationSupportURL();
    // Without a support folder the started flag stays false, so a later call can try again.
    if (!support)
        return;
    m_isStarted = true;
    TelvorClient::setDataFolder(*support + QStringLiteral("/CrashReports"));
    TelvorOptions options;
    options.dsn = m_endpoint;
    // The handler may outlive this object, so it holds a guarded pointer and tests it on the main
    // thread, just before use.
    QPointer<QVCrashReportingCoordinator> self(this);
    options.lastRunHandler = [self](bool crashed, const QString& eventId) {
        if (!crashed || eventId.isEmpty())
            return;
        Dispatch::runOnMain([self, eventId] {
            if (self && self->onCrashDetected)
                self->onCrashDetected(eventId);
        });
    };
    TelvorClient::start(options);
}

bool QVCrashReportingCoordinator::presentFeedbackForEventId(const QString& eventId, QWidget* window, SundeskIO& sundesk)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QDateTime now = AppClock::now();
    const std::optional<QDateTime> last = defaults.dateForKey(DefaultsKeys::lastInteractiveCrashReport);
    // The interval is one day in seconds, so a report 23 hours after the last is refused. Taking
    // the absolute difference keeps a stored date far in the future, as after a clock change, from
    // blocking reports until it is reached.
    if (last && std::llabs(last->secsTo(now)) < feedbackInterval)
        return false;
    // Stored before the window opens, so the day's report is used up even if the user sends
    // nothing.
    defaults.setObject(now, DefaultsKeys::lastInteractiveCrashReport);

    QString name = BundleInfo::string(QStringLiteral("CFBundleName"));
    if (name.isEmpty())
        name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = tr("Application", "Generic application name");
    sundesk.setCustomWindowTitle(tr("Crash Report"));
    sundesk.setUsesOwnSubject(true);
    sundesk.setBody(tr("%1 crashed when I tried following:", "Crash report body").arg(name) + QLatin1Char('\n'));
    QVariantMap metadata = sundesk.metadata();
    metadata.insert(eventIdKey, eventId);
    metadata.insert(crashReportKey, issueSearchAddress(eventId));
    sundesk.setMetadata(metadata);
    sundesk.setDelegate(this);
    sundesk.presentWindow(window);
    // The crash entries and this delegate belong to this report only: later support messages go without them.
    if (QWidget* shown = sundesk.window()) {
        SundeskIO* client = &sundesk;
        QPointer<QVCrashReportingCoordinator> self(this);
        // The client is held as a plain pointer and must outlive the support window.
        connect(shown, &QObject::destroyed, this, [client, self] {
            QVariantMap remaining = client->metadata();
            remaining.remove(eventIdKey);
            remaining.remove(crashReportKey);
            client->setMetadata(remaining);
            client->setCustomWindowTitle(QString());
            client->setUsesOwnSubject(false);
            client->setBody(QString());
            // A delegate set by other code in the meantime is left in place.
            if (client->delegate() == self.data())
                client->setDelegate(nullptr);
        });
    }
    return true;
}

void QVCrashReportingCoordinator::sundeskDidSendMessage(SundeskIO*, const SundeskIOMessage& message)
{
    const QVariant eventId = message.metadata.value(eventIdKey);
    // A message without the entry gives an invalid variant, so ordinary support messages are
    // ignored here.
    if (eventId.userType() != QMetaType::QString)
        return;
    TelvorClient::captureFeedback(message.body, message.sender, message.email, QStringLiteral("custom"), eventId.toString());
}
