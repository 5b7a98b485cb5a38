#pragma once

#include "platform/services/SundeskIO.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// Owns the crash-reporting client: starts it at most once per run, and only with an endpoint; learns at start
// whether the previous run crashed; offers the support window as a crash report at most once a day and passes what
// the user sends on as feedback for that crash.
class QVCrashReportingCoordinator : public QObject, public SundeskIODelegate {
    Q_OBJECT
public:
    // The endpoint is the information property list's "QVTelvorDSN" unless given.
    explicit QVCrashReportingCoordinator(std::optional<QString> endpoint = std::nullopt, QObject* parent = nullptr);

    bool isStarted() const { return m_isStarted; }
    // Called on the main thread with the crash event's identifier when the previous run crashed.
    std::function<void(const QString& eventId)> onCrashDetected;

    void start();
    // True when the support window was presented.
    bool presentFeedbackForEventId(const QString& eventId, QWidget* window, SundeskIO& sundesk);
    void sundeskDidSendMessage(SundeskIO* sundesk, const SundeskIOMessage& message) override;

    // Where the crash service lists the issues of an event.
    static QString issueSearchAddress(const QString& eventId);

private:
    QString m_endpoint;
    bool m_isStarted = false;
};
