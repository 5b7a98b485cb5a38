/*
 * Builds an AppDelegate on services that are lambdas writing to the lists of the surrounding
 * struct. A test sets the answer, calls the delegate and then reads the lists.
 */
#pragma once

#include "app/AppDelegate.h"
#include "app/LibraryOpening.h"
#include "app/MainWindowController.h"

#include <QList>
#include <QUrl>

#include <memory>

// An application delegate that reaches nothing outside the test: the library never opens, alerts are answered by
// the test, and addresses, programs, launch steps and delayed calls are only recorded.
struct QuietDelegate {
    class UnopenedLibrary : public LibraryOpening {
    public:
        // Drops the function, so work meant for the manager queue does not run.
        void performOnManagerQueue(std::function<void()>) override {}
    };

    QList<Alert> alerts;
    // Read each time an alert runs, so a test can change it after construction.
    int answer = 0;
    QList<QUrl> opened;
    QStringList steps;
    QList<std::pair<int, std::function<void()>>> scheduled;
    // The lambdas capture this, so the struct must not move while the delegate lives. Being
    // declared last, the delegate is destroyed before the lists.
    std::unique_ptr<AppDelegate> delegate;

    explicit QuietDelegate(std::function<void(AppDelegate::Services&)> adjust = {})
    {
        AppDelegate::Services services;
        services.runAlert = [this](const Alert& alert) {
            alerts.append(alert);
            return answer;
        };
        services.library = std::make_shared<UnopenedLibrary>();
        services.terminate = [] {};
        services.startProgram = [](const QString&, const QStringList&) { return true; };
        services.openURL = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        services.showHelp = [](const std::optional<QString>&) {};
        services.launchStep = [this](const QString& step) { steps.append(step); };
        services.runAfter = [this](int milliseconds, std::function<void()> call) {
            scheduled.append({milliseconds, std::move(call)});
        };
        // Runs after the defaults are filled in and before they are moved away, so a test replaces
        // just the services it names.
        if (adjust)
            adjust(services);
        delegate = std::make_unique<AppDelegate>(std::move(services));
    }
};
