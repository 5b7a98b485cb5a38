/*
 * Tells the user which permission is needed, in a small window that does not block the
 * application. Requests go through the one shared kit; a presenter set by a test receives the
 * panel identifier instead, and then no window is made.
 */
#include "platform/services/Gatewise.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

std::function<void(const QString&)>& presenter()
{
    static std::function<void(const QString&)> instance;
    return instance;
}

QString explanation(const QString& panelIdentifier)
{
    // The photo library has its own instructions; other panels share a general sentence.
    if (panelIdentifier == GatewisePrivacyPhotos)
        return QCoreApplication::translate("Gatewise",
                                           "Morvane needs full access to your photo library. Allow it in the photo "
                                           "library tool's settings (\"authorizationStatus\" set to \"authorized\"), "
                                           "then open Morvane again.");
    return QCoreApplication::translate("Gatewise", "Morvane needs your permission. Allow it in your system's settings.");
}

} // namespace

Gatewise& Gatewise::sharedKit()
{
    // Made on first use and kept until the program ends, so callers may hold the reference.
    static Gatewise kit;
    return kit;
}

void Gatewise::askAccessForPanelIdentifier(const QString& panelIdentifier)
{
    if (presenter()) {
        presenter()(panelIdentifier);
        return;
    }
    // One window at a time; asking again brings it forward.
    static QPointer<QMessageBox> shown;
    // The box deletes itself when closed, which sets the QPointer to null, so the next request
    // builds a new one.
    if (!shown) {
        shown = new QMessageBox(QMessageBox::Information, QCoreApplication::translate("Gatewise", "Privacy"),
                                explanation(panelIdentifier), QMessageBox::Ok);
        shown->setObjectName(QStringLiteral("GatewisePrivacyPanel"));
        shown->setAttribute(Qt::WA_DeleteOnClose);
        // Not modal: show() returns at once and the caller goes on without an answer.
        shown->setModal(false);
    }
    shown->show();
    shown->raise();
}

void Gatewise::setPresenterForTesting(std::function<void(const QString&)> presenterFunction)
{
    // An empty function brings the window back.
    presenter() = std::move(presenterFunction);
}
