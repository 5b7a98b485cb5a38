#pragma once

#include "app/QVAboutWindowController.h"
#include "app/SettingsURL.h"
#include "platform/actions/Responder.h"
#include "platform/services/OperatingSystemVersion.h"
#include "platform/services/VTUpdater.h"
#include "ui/base/Alert.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class HelpWindowController;
class NewsletterPrompt;
class PreferencesWindowController;
class QVCrashReportingCoordinator;
class SundeskIO;
class KeywordWindowController;
class LibraryOpening;
class MainWindowController;
class QMenu;
class QMenuBar;

// The application's delegate: decides whether the application may run here, registers what the windows bind
// through, brings up the updater and, once the photo library is open, the main window; counts the days on which the
// library was changed; quits. Everything runs on the main thread.
class AppDelegate : public QObject, public Responder, public VTUpdaterDelegate, public QVAboutWindowDelegate {
    Q_OBJECT
public:
    // What start-up reaches outside the shell; tests put their own in.
    struct Services {
        std::function<OperatingSystemVersion()> systemVersion = &OperatingSystemVersion::current;
        AlertRunner runAlert = &runModalAlert;
        std::shared_ptr<LibraryOpening> library;   // the stand-in when none
        std::function<void()> terminate;            // ends the event loop when none
        // Shows the help window, at a topic when given one; the real window when none.
        std::function<void(const std::optional<QString>& anchor)> showHelp;
        // Observes each launch step by name, in order (tests check the order with it).
        std::function<void(const QString& step)> launchStep;
        // Starts a helper program with its arguments, no shell in between; the real one when none.
        std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
        // Opens an address in the user's browser; the desktop's when none.
        std::function<bool(const QUrl& url)> openURL;
        // The crash-reporting endpoint; the information property list's "QVTelvorDSN" when none.
        std::optional<QString> crashReportingEndpoint;
        // Runs a call on the main thread after a delay; the event loop's timer when none.
        std::function<void(int milliseconds, std::function<void()> call)> runAfter;
    };

    explicit AppDelegate(QObject* parent = nullptr);
    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    bool applicationShouldTerminateAfterLastWindowClosed() const;
    void applicationWillTerminate() {}
    // True once something asked to quit (before the event loop runs, the caller ends the program).
    bool terminationRequested() const { return m_terminationRequested; }
    void terminate();

    bool allowLoadingMainWindowController() const { return m_allowLoadingMainWindowController; }
    bool didFinishLaunching() const { return m_didFinishLaunching; }
    MainWindowController* mainWindowController() const { return m_mainWindowController; }
    VTUpdater* updater() const { return m_updater; }
    HelpWindowController* helpWindowController() const { return m_helpWindowController.get(); }
    // The one keyword window of the application, made with the delegate.
    KeywordWindowController* keywordWindowController() const { return m_keywordWindowController.get(); }
    void showHelp(const std::optional<QString>& anchor);

    // Shows the main window in front (a later start asked for it).
    void activate();
    // A URL of the application's scheme from the command line: handled, and a failure printed as the reply line.
    void openURL(const QString& url);
    // A URL of the application's scheme, handed over by a later start: the reply goes back to it. Any confirmation
    // comes after the reply.
    URLEventReply handleGetURLEvent(const std::optional<QString>& directObject);
    // The host "settings": true when the URL asks for a key and a value that can be stored; the user confirms later.
    bool handleSettingsURL(const QUrl& url);
    // CFBundleDisplayName, else the application's own name; none when neither is known.
    static std::optional<QString> applicationDisplayName();

    // Counts today as a day of active use, at most once per run and once per calendar day.
    void incrementDaysActivelyUsed();
    // The application's folder for its own files, created when missing; none when it cannot be had.
    static std::optional<QString> applicationSupportURL();
    // The name under which the move prompt would move the application.
    static QString moveTargetName(const QString& bundleName, const QString& shortVersion, const QString& currentName);

    void setUpUpdater();

    // The newsletter question, when its rules allow it now (the viewer asks each time it shows a photo large).
    void promptForNewsletterIfNeeded();
    bool canPromptForNewsletter() const;
    QVAboutWindowController* aboutWindowController();
    PreferencesWindowController* preferencesWindowController();
    // The about window tells the delegate once the licence agreement was on screen.
    void noteLicenseAgreementDisplay() override;
    // The crash-reporting coordinator once consent exists.
    QVCrashReportingCoordinator* telvorCoordinator() const { return m_telvorCoordinator.get(); }
    // After a crash: the support window as a crash report over the main (else the active) window. While the main
    // window is still to come (the previous run's crash is learnt in the first launch step), the offer waits for it.
    void presentCrashFeedback(const QString& eventId);
    // The support client, configured on first use.
    SundeskIO& sharedSundesk();
    // The version of the licence agreement this build ships.
    static constexpr qint64 currentLicenseAgreementVersion = 20260115;
    // The main menu with every command; its items reach their receivers through the action router.
    QMenuBar* makeMainMenu();

    bool validateMenuItem(QAction* item) override;

    void updaterDidFinishCheckingForUpdates(VTUpdater* updater) override;
    void updaterDidFailWithError(VTUpdater* updater, const QString& error, bool userInitiated) override;

protected:
    // Steps whose behaviour belongs to other parts of the shell; each is filled in where that part is built.
    virtual void installURLEventHandler();
    virtual void setUpCrashReporting();
    virtual void askForCrashReportingConsent();
    virtual void startCrashReporting();
    virtual void showLicenseAgreementIfNeeded();
    virtual void showHelpWindow();
    virtual void registerHelpSearch();
    virtual void fixDefaultHandlerForURLScheme();

private:
    void step(const QString& name) const;
    void addMenuActions();
    bool openExternalURL(const QUrl& url) const;
    void logFirstResponder() const;
    void confirmSettingsChange(const SettingsURL::Request& request);
    void applyVersionGate();
    void registerValueTransformers();
    void runMoveToApplicationsPrompt();
    void continueLaunching();
    // The main window when it can take a sheet now (it exists and shows none).
    QWidget* mainWindowForSheet() const;
    void manageKeywordPalettes();
    // Opens the name presets editor as a sheet over the main window when it has none.
    void manageRenamePresets();
    // Asks what to do when the chosen library exists but did not open; true when it did ask.
    bool answerLibraryOpenFailure();

    Services m_services;
    bool m_allowLoadingMainWindowController = false;
    bool m_didFinishLaunching = false;
    bool m_didIncrementDaysActivelyUsed = false;
    bool m_terminationRequested = false;
    QPointer<MainWindowController> m_mainWindowController;
    QPointer<VTUpdater> m_updater;
    std::unique_ptr<HelpWindowController> m_helpWindowController;
    std::unique_ptr<KeywordWindowController> m_keywordWindowController;
    std::unique_ptr<NewsletterPrompt> m_newsletterPrompt;
    std::unique_ptr<QVAboutWindowController> m_aboutWindowController;
    std::unique_ptr<PreferencesWindowController> m_preferencesWindowController;
    std::unique_ptr<QVCrashReportingCoordinator> m_telvorCoordinator;
    // The crash whose feedback waits for the main window.
    std::optional<QString> m_crashAwaitingWindow;
    QMenu* m_sundeskMenu = nullptr;
    bool m_sundeskConfigured = false;
};
