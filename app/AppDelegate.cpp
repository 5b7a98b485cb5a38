/*
 * Takes the application from launch to quit: it checks the system version, opens the library,
 * shows the main window, and answers menu commands, links, crash reports and update results.
 * applicationWillFinishLaunching must run before applicationDidFinishLaunching, because it sets
 * m_allowLoadingMainWindowController, which decides whether a library and a main window are opened
 * at all. The second call ends by scheduling continueLaunching, where the main window is made.
 * m_terminationRequested and m_didFinishLaunching tell later callbacks how far the run has come.
 * Work handed to Dispatch holds a QPointer to the delegate, so it does nothing once the delegate
 * is gone.
 */
#include "app/AppDelegate.h"

#include "app/BundleInfo.h"
#include "app/LibraryOpening.h"
#include "library/ApplicationDelegateHook.h"
#include "app/MainMenu.h"
#include "app/MainWindowController.h"
#include "app/NewsletterPrompt.h"
#include "app/QVCrashReportingCoordinator.h"
#include "platform/services/SundeskIO.h"
#include "app/PreferencesWindowController.h"
#include "app/QVAboutWindowController.h"
#include "app/help/HelpMenuSearch.h"
#include "app/help/HelpSearcher.h"
#include "app/help/HelpWindowController.h"
#include "app/SingleItemBooleanTransformer.h"
#include "ui/base/AppClock.h"
#include "ui/base/DefaultsKeys.h"
#include "ui/base/MorvaneDefaults.h"
#include "keywords/views/editor/KeywordPalettesViewController.h"
#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/views/window/KeywordWindowController.h"
#include "naming/presets/NamePresetManager.h"
#include "naming/views/RenamePresetsViewController.h"
#include "library/AssetCollection.h"
#include "naming/TextTokenFormatTransformer.h"
#include "naming/ValueTransformer.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/services/MoveToApplicationsPrompt.h"
#include "viewer/MainViewerViewController.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardPaths>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The gate compares with less than, so major version 27 passes and 28 is refused.
constexpr int firstIncompatibleMajorVersion = 28;
// A bare host without a scheme, because the version alert shows it as text and nothing opens it.
const QString makerHost = QStringLiteral("www.quorvel.com");
// A build setting (MORVANE_UPDATE_FEED); none by default, and Check for Updates then says that updates are not
// checked.
const QString updateFeed = QStringLiteral(MORVANE_UPDATE_FEED);
const QString storePage = QStringLiteral("https://www.quorvel.com/morvane/");
const QString newsFeed = QStringLiteral("https://www.quorvel.com/morvane/news.xml");
const QString versionHistory = QStringLiteral("https://www.quorvel.com/morvane/releasenotes/");
const QString newsletterSignUp = QStringLiteral("https://www.quorvel.com/newsletter/");
const QString supportHost = QStringLiteral("support.quorvel.com");
const QString supportFormIdentifier = QStringLiteral("m0rvane7q2x5k8c1d4f6h9j3lp");
const QString textTokenFormatTransformerName = QStringLiteral("TextTokenFormatTransformer");
constexpr int crashReportingQuestionDelay = 2000;

// Strict parsing rejects text that QUrl would otherwise repair. The scheme test then rejects
// relative references: "settings/theme" is a valid QUrl but has no scheme, so it gives nullopt.
std::optional<QUrl> urlOrNone(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

void printLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    // Standard output is usually fully buffered when it goes to a file or a pipe; the flush makes
    // the line appear at once there too.
    std::fflush(stdout);
}

} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : AppDelegate(Services(), parent)
{
}

// The gaps in the services are filled first, because the keyword window and the newsletter prompt
// made further down take their alert runner from m_services. The hooks come after addMenuActions,
// which makes the prompt that one of them leads to.
AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.library)
        m_services.library = makeLibraryOpening();
    // QCoreApplication::quit has no effect before the event loop runs. The zero timer holds the
    // request until the loop turns, so a quit asked for early in the launch still counts.
    if (!m_services.terminate)
        m_services.terminate = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    addActionHandler("quit:", [this](QObject*) { terminate(); });
    addActionHandler("showHelp:", [this](QObject*) { showHelp(std::nullopt); });
    m_keywordWindowController = std::make_unique<KeywordWindowController>();
    m_keywordWindowController->setAlertRunner(m_services.runAlert);
    addActionHandler("showKeywordWindow:", [this](QObject*) { m_keywordWindowController->showWindow(); });
    // Flips whatever state the controller reports now. The check mark is not touched here;
    // validateMenuItem sets it from the same state.
    addActionHandler("toggleKeywordHotKeys:", [this](QObject*) {
        m_keywordWindowController->setKeywordHotKeysEnabled(!m_keywordWindowController->keywordHotKeysEnabled());
    });
    addActionHandler("manageKeywordPalettes:", [this](QObject*) { manageKeywordPalettes(); });
    addActionHandler("manageRenamePresets:", [this](QObject*) { manageRenamePresets(); });
    addMenuActions();
    ActionRouter::shared().setApplicationDelegate(this);
    // The hook is static and can outlive this object, hence the QPointer. The destructor withdraws
    // it as well, but only while this delegate is the registered one.
    ApplicationDelegateHook::setIncrementDaysActivelyUsed([self = QPointer<AppDelegate>(this)] {
        if (self)
            self->incrementDaysActivelyUsed();
    });
    ApplicationDelegateHook::setPromptForNewsletterIfNeeded([self = QPointer<AppDelegate>(this)] {
        if (self)
            self->promptForNewsletterIfNeeded();
    });
    // The palettes file lives in the application's own folder.
    KeywordPaletteManager::shared().setApplicationSupportURLProvider(&AppDelegate::applicationSupportURL);
    NamePresetManager::shared().setApplicationSupportURLProvider(&AppDelegate::applicationSupportURL);
}

// Handlers are found by their selector text, so each string here must match the one set on a menu
// item exactly. The two attach selectors, for example, are set on the items made in sharedSundesk.
void AppDelegate::addMenuActions()
{
    // promptForNewsletterIfNeeded and canPromptForNewsletter use this pointer without a test, so
    // it must be made before either can be called.
    m_newsletterPrompt = std::make_unique<NewsletterPrompt>(UserDefaults::standard(), m_services.runAlert, [this] {
        if (const std::optional<QUrl> page = NewsletterPrompt::newsletterPage(newsletterSignUp, applicationDisplayName()))
            openExternalURL(*page);
    });
    addActionHandler("showAboutWindow:", [this](QObject*) { aboutWindowController()->showWindow(); });
    addActionHandler("showPreferences:", [this](QObject*) { preferencesWindowController()->showWindow(); });
    addActionHandler("showReleaseNotes:", [this](QObject*) {
        if (const std::optional<QUrl> page = urlOrNone(versionHistory))
            openExternalURL(*page);
    });
    addActionHandler("signUpForNews:", [this](QObject*) {
        if (const std::optional<QUrl> page = NewsletterPrompt::newsletterPage(newsletterSignUp, applicationDisplayName()))
            openExternalURL(*page);
    });
    addActionHandler("showURL:", [this](QObject* sender) {
        // Only a menu item carries the address to open.
        const auto* item = qobject_cast<const QAction*>(sender);
        // An item without data holds an invalid variant and is ignored here. makeMainMenu stores
        // the address as a QString, which is the one type accepted.
        if (!item || item->data().userType() != QMetaType::QString)
            return;
        if (const std::optional<QUrl> url = urlOrNone(item->data().toString()))
            openExternalURL(*url);
    });
    // m_updater is null until setUpUpdater has run; until then the command does nothing.
    addActionHandler("checkForUpdates:", [this](QObject* sender) {
        if (m_updater)
            m_updater->checkForUpdates(sender);
    });
    addActionHandler("checkForNews:", [this](QObject* sender) {
        if (m_updater)
            m_updater->checkForNews(sender);
    });
    addActionHandler("logFirstResponder:", [this](QObject*) { logFirstResponder(); });
    addActionHandler("openSupportAndFeedbackWindow:", [this](QObject*) {
        sharedSundesk().presentWindow(m_mainWindowController ? m_mainWindowController->window() : nullptr);
    });
    // The preferences are looked up by bundle identifier, so without one there is nothing to
    // attach.
    addActionHandler("attachPreferences:", [this](QObject*) {
        if (!BundleInfo::bundleIdentifier().isEmpty())
            sharedSundesk().addAttachment(
                SundeskIOAttachment::attachmentWithPreferencesForIdentifier(BundleInfo::bundleIdentifier()));
    });
    addActionHandler("attachConsoleLog:", [this](QObject*) {
        sharedSundesk().addAttachment(SundeskIOAttachment::attachmentWithApplicationLog());
    });
}

// Configures the shared support form at the first call and returns it unchanged at later ones.
// Going through this method rather than SundeskIO::sharedSundesk() is what guarantees that host,
// form and attachment menu are set before the form is used. The destructor reads the same flag to
// know whether there is a menu to withdraw.
SundeskIO& AppDelegate::sharedSundesk()
{
    SundeskIO& sundesk = SundeskIO::sharedSundesk();
    if (m_sundeskConfigured)
        return sundesk;
    m_sundeskConfigured = true;
    sundesk.setApiHost(supportHost);
    sundesk.setFormIdentifier(supportFormIdentifier);
    sundesk.setProductName(QStringLiteral("Morvane"));
    sundesk.setSubjectTypes({SundeskIOSubjectQuestion, SundeskIOSubjectProblem, SundeskIOSubjectFeatureRequest,
                             SundeskIOSubjectOther});
    sundesk.setSupportedLanguages({QStringLiteral("en"), QStringLiteral("de")});
    sundesk.setMetadata({});
    // If the support folder cannot be determined or created, the form is left without an outbox
    // folder from here.
    if (const std::optional<QString> support = applicationSupportURL())
        sundesk.setOutboxFolder(*support + QStringLiteral("/SupportOutbox"));
    // The attachment items reach the delegate through the action router.
    m_sundeskMenu = new QMenu;
    const std::pair<QString, QByteArray> items[] = {{tr("Preferences"), "attachPreferences:"},
                                                    {tr("Console Log"), "attachConsoleLog:"}};
    for (const auto& [title, action] : items) {
        QAction* item = m_sundeskMenu->addAction(title);
        ActionRouter::setSelector(item, action);
    }
    ActionRouter::shared().attachMenu(m_sundeskMenu);
    sundesk.setMenu(m_sundeskMenu);
    return sundesk;
}

// The openURL hook, when present, replaces the desktop's handler entirely. The menu commands
// ignore the result.
bool AppDelegate::openExternalURL(const QUrl& url) const
{
    return m_services.openURL ? m_services.openURL(url) : QDesktopServices::openUrl(url);
}

// Writes four lines to standard output. The focus is read from the main window even when another
// window is active, so the last line can name a widget that is not receiving keys at the moment.
void AppDelegate::logFirstResponder() const
{
    // Gives "nil" for null, the class name for an object without a name, and both otherwise, such
    // as QWidget "sidebar".
    const auto describe = [](const QObject* object) {
        if (!object)
            return QStringLiteral("nil");
        const QString name = object->objectName();
        return name.isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                              : QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(object->metaObject()->className()), name);
    };
    QWidget* morvaneWindow = m_mainWindowController ? m_mainWindowController->window() : nullptr;
    printLine(QStringLiteral("key window: ") + describe(QApplication::activeWindow()));
    QWidget* active = QApplication::activeWindow();
    // The cast yields null when the active window is not a QMainWindow. With a dialog in front,
    // the key window line names the dialog and this line says "nil".
    printLine(QStringLiteral("main window: ") + describe(qobject_cast<QMainWindow*>(active)));
    printLine(QStringLiteral("morvane window: ") + describe(morvaneWindow));
    printLine(QStringLiteral("first responder: ") + describe(morvaneWindow ? morvaneWindow->focusWidget() : nullptr));
}

void AppDelegate::promptForNewsletterIfNeeded()
{
    m_newsletterPrompt->promptIfNeeded();
}

bool AppDelegate::canPromptForNewsletter() const
{
    return m_newsletterPrompt->canPrompt();
}

// Made at the first request and kept. The member stays null until then, and continueLaunching
// relies on that to tell whether the licence agreement may already be open.
QVAboutWindowController* AppDelegate::aboutWindowController()
{
    if (!m_aboutWindowController) {
        m_aboutWindowController = std::make_unique<QVAboutWindowController>();
        m_aboutWindowController->setDelegate(this);
    }
    return m_aboutWindowController.get();
}

PreferencesWindowController* AppDelegate::preferencesWindowController()
{
    if (!m_preferencesWindowController)
        m_preferencesWindowController = std::make_unique<PreferencesWindowController>();
    return m_preferencesWindowController.get();
}

// Records the version that showLicenseAgreementIfNeeded compares with at launch. Raising
// currentLicenseAgreementVersion makes the agreement open again for users who have an older number
// stored.
void AppDelegate::noteLicenseAgreementDisplay()
{
    UserDefaults::standard().setInteger(currentLicenseAgreementVersion, DefaultsKeys::licenseAgreementVersion);
}

// Shared objects are disconnected only where they still point at this delegate or at something it
// owns. If another delegate has registered in the meantime, its registration and hooks stay in
// place.
AppDelegate::~AppDelegate()
{
    if (ActionRouter::shared().applicationDelegate() == this) {
        ActionRouter::shared().setApplicationDelegate(nullptr);
        ApplicationDelegateHook::setIncrementDaysActivelyUsed(nullptr);
        ApplicationDelegateHook::setPromptForNewsletterIfNeeded(nullptr);
    }
    // Null when the launch did not get as far as the main window; delete then does nothing.
    delete m_mainWindowController.data();
    if (m_sundeskConfigured && SundeskIO::sharedSundesk().menu() == m_sundeskMenu)
        SundeskIO::sharedSundesk().setMenu(nullptr);
    if (m_telvorCoordinator && SundeskIO::sharedSundesk().delegate() == m_telvorCoordinator.get())
        SundeskIO::sharedSundesk().setDelegate(nullptr);
    // The menu was made without a parent, so the delegate must delete it. This comes after the
    // support form has let go of it, so the form is not left with a dangling pointer.
    delete m_sundeskMenu;
}

// Returns the main window if it can take a sheet now, otherwise null. A visible modal dialog
// anywhere below the window blocks it, since findChildren searches the whole tree; hidden and
// non-modal dialogs do not. The two manage commands and their menu validation share this test.
QWidget* AppDelegate::mainWindowForSheet() const
{
    QWidget* window = m_mainWindowController ? m_mainWindowController->window() : nullptr;
    if (!window)
        return nullptr;
    for (const QDialog* dialog : window->findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            return nullptr;
    return window;
}

void AppDelegate::manageKeywordPalettes()
{
    // Tested again although validateMenuItem disables the item, because the window's state can
    // change between validation and the command.
    QWidget* window = mainWindowForSheet();
    if (!window)
        return;
    // The editor has no parent, so the closing callback has to free it. deleteLater puts that off
    // until control is back in the event loop, because the callback belongs to a sheet that the
    // editor itself presented.
    auto* editor = new KeywordPalettesViewController(nullptr);
    editor->presentAsSheet(window, [editor] { editor->deleteLater(); });
}

void AppDelegate::manageRenamePresets()
{
    QWidget* window = mainWindowForSheet();
    if (!window)
        return;
    auto* editor = new RenamePresetsViewController(nullptr);
    editor->presentAsSheet(window, [editor] { editor->deleteLater(); });
}

// Returns whether the item is enabled, and for the hot key item also brings the check mark up to
// date. Selectors not handled here go to the base class.
bool AppDelegate::validateMenuItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    if (action == "toggleKeywordHotKeys:") {
        item->setChecked(m_keywordWindowController->keywordHotKeysEnabled());
        const MainViewerViewController* viewer =
            m_mainWindowController ? m_mainWindowController->viewerViewController() : nullptr;
        // A collection that does not accept attributes shows the item unchecked and disabled, even
        // with hot keys switched on. The setting itself is not changed, so the check mark returns
        // with the next suitable collection. Without a viewer or a collection the item stays
        // enabled.
        if (viewer && viewer->assetCollection() && !viewer->assetCollection()->acceptsAssetAttributes()) {
            item->setChecked(false);
            return false;
        }
        return true;
    }
    if (action == "manageKeywordPalettes:" || action == "manageRenamePresets:")
        return mainWindowForSheet() != nullptr;
    return Responder::validateMenuItem(item);
}

// Reports a stage of the launch to the optional hook and has no other effect. A name is reported
// before the stage's work, so it does not say that the work succeeded; showMainWindow is the
// exception and follows the call that shows the window.
void AppDelegate::step(const QString& name) const
{
    if (m_services.launchStep)
        m_services.launchStep(name);
}

// The flag is set before the hook is called, because quitting may be deferred and other callbacks
// can still run. They read it to avoid a second alert or a second quit.
void AppDelegate::terminate()
{
    m_terminationRequested = true;
    m_services.terminate();
}

void AppDelegate::applicationWillFinishLaunching()
{
    Q_ASSERT(Dispatch::isMainThread());
    m_didFinishLaunching = false;
    applyVersionGate();
    // Quitting at the gate ends the method here, before the user could be asked to move an
    // application that is about to close. Choosing the update check instead lets the launch go on,
    // with the main window barred.
    if (m_terminationRequested)
        return;
    registerValueTransformers();
    runMoveToApplicationsPrompt();
    installURLEventHandler();
}

// Decides whether this run may open the library and the main window. A refused version still goes
// on running if the user wants to check for updates; the updater callbacks then end the run.
void AppDelegate::applyVersionGate()
{
    step(QStringLiteral("versionGate"));
    if (m_services.systemVersion().majorVersion < firstIncompatibleMajorVersion) {
        m_allowLoadingMainWindowController = true;
        return;
    }
    m_allowLoadingMainWindowController = false;
    Alert alert;
    alert.style = Alert::Style::Critical;
    alert.messageText = tr("Please update Morvane", "Incompatible macOS Version - message");
    alert.informativeText = tr("Morvane does not work on this version of macOS. Please download the latest Morvane "
                               "from %1",
                               "Incompatible macOS Version - informative")
                                .arg(makerHost);
    alert.buttons = QStringList{tr("Check for Updates", "Check for Updates"), tr("Quit", "Quit")};
    // The answer is an index into the buttons, so their order matters: 0 checks for updates, and
    // every other answer quits.
    if (m_services.runAlert(alert) == 0) {
        // The updater is needed earlier here than in a normal launch. When
        // applicationDidFinishLaunching calls setUpUpdater later, it finds m_updater set and
        // returns.
        setUpUpdater();
        m_updater->checkForUpdates(this);
        return;
    }
    terminate();
}

void AppDelegate::registerValueTransformers()
{
    step(QStringLiteral("registerValueTransformers"));
    // The windows and sheets made later bind through these names.
    ValueTransformer::setValueTransformer(std::make_shared<SingleItemBooleanTransformer>(),
                                          SingleItemBooleanTransformer::name);
    ValueTransformer::setValueTransformer(std::make_shared<TextTokenFormatTransformer>(),
                                          textTokenFormatTransformerName);
}

// A lower-case b anywhere in the version marks a beta: "Morvane" with "2.1b3" gives "Morvane
// Beta.app", and with "2.1" gives "Morvane.app". Without a bundle name the current name is
// returned as it is, with no suffix added.
QString AppDelegate::moveTargetName(const QString& bundleName, const QString& shortVersion, const QString& currentName)
{
    if (bundleName.isEmpty())
        return currentName;
    const QString name = shortVersion.contains(QLatin1Char('b')) ? QStringLiteral("%1 Beta").arg(bundleName) : bundleName;
    return name + QStringLiteral(".app");
}

void AppDelegate::runMoveToApplicationsPrompt()
{
    step(QStringLiteral("moveToApplicationsPrompt"));
    // The last component of the executable's path, used when the bundle has no name:
    // "/opt/bin/morvane" gives "morvane".
    const QString currentName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    MoveToApplicationsPrompt::run(moveTargetName(BundleInfo::string(QStringLiteral("CFBundleName")),
                                                 BundleInfo::string(QStringLiteral("CFBundleShortVersionString")),
                                                 currentName));
}

void AppDelegate::installURLEventHandler()
{
    step(QStringLiteral("installURLEventHandler"));
}

// Starts the services that can do without a main window, then schedules continueLaunching. Crash
// reporting comes first; a crash it announces before the window exists is kept by
// presentCrashFeedback until continueLaunching picks it up.
void AppDelegate::applicationDidFinishLaunching()
{
    Q_ASSERT(Dispatch::isMainThread());
    setUpCrashReporting();
    // Windows never merge into tabs here; there is nothing to turn off.
    step(QStringLiteral("disableAutomaticWindowTabbing"));
    setUpUpdater();
    // Runs from the event loop after this method has returned. The agreement may therefore open
    // before the main window, which continueLaunching allows for.
    QTimer::singleShot(0, this, &AppDelegate::showLicenseAgreementIfNeeded);
    if (UserDefaults::standard().boolForKey(DefaultsKeys::showHelpOnLaunch)) {
        QPointer<AppDelegate> self(this);
        Dispatch::runOnMain([self] {
            if (self)
                self->showHelpWindow();
        });
    }
    registerHelpSearch();

    QPointer<AppDelegate> self(this);
    auto continuation = [self] {
        if (self)
            self->continueLaunching();
    };
    // With the window allowed, the launch continues through the library's queue, so that the
    // opening comes before the window. With the window barred the library is left alone and the
    // same continuation goes straight to the main thread.
    if (m_allowLoadingMainWindowController) {
        step(QStringLiteral("openLibrary"));
        m_services.library->performOnManagerQueue(continuation);
    } else {
        Dispatch::runOnMain(continuation);
    }
    QTimer::singleShot(0, this, &AppDelegate::fixDefaultHandlerForURLScheme);
}

// Returns true when it has taken over the launch, either by quitting or by queuing another
// attempt, and the caller must then stop. False means that there was no failure. The second
// attempt goes through continueLaunching again, so a failure of the system library is reported in
// the same way.
bool AppDelegate::answerLibraryOpenFailure()
{
    const std::optional<LibraryOpening::Failure> failure = m_services.library->openFailure();
    if (!failure)
        return false;
    step(QStringLiteral("libraryOpenFailure"));
    Alert alert;
    alert.style = Alert::Style::Critical;
    alert.messageText = tr("The library “%1” cannot be opened.", "Library open failure - message")
                            .arg(QFileInfo(failure->path).fileName());
    // Both values are passed to one arg call, which replaces the markers in a single pass. A path
    // that contains "%2" is shown as it is and does not swallow the reason.
    alert.informativeText = tr("%1\n\n%2\n\nMorvane has not changed it. You may quit, or work in the system library "
                               "for now.",
                               "Library open failure - informative")
                                .arg(failure->path, failure->reason);
    alert.buttons = QStringList{tr("Quit", "Quit"), tr("Open the System Library", "Library open failure - button")};
    // Index 1 is the system library button; any other answer quits.
    if (m_services.runAlert(alert) != 1) {
        terminate();
        return true;
    }
    m_services.library->useSystemLibrary();
    QPointer<AppDelegate> self(this);
    m_services.library->performOnManagerQueue([self] {
        if (self)
            self->continueLaunching();
    });
    return true;
}

// Can run more than once: after a library failure the first pass returns before
// m_didFinishLaunching is set, and the queued pass completes the launch. With the window barred it
// skips the window but still marks the launch as finished.
void AppDelegate::continueLaunching()
{
    step(QStringLiteral("continueLaunching"));
    if (m_allowLoadingMainWindowController && answerLibraryOpenFailure())
        return;
    if (m_allowLoadingMainWindowController) {
        delete m_mainWindowController.data();
        m_mainWindowController = new MainWindowController(this);
        m_mainWindowController->window()->setMenuBar(makeMainMenu());
        m_mainWindowController->showWindow(this);
        step(QStringLiteral("showMainWindow"));
        // The licence agreement opened at launch stays in front of the window that came after it.
        if (m_aboutWindowController && m_aboutWindowController->isWindowLoaded()
            && m_aboutWindowController->window()->isVisible())
            m_aboutWindowController->showWindow();
    }
    // From here on presentCrashFeedback no longer holds a crash back, and closing the last window
    // may end the run.
    m_didFinishLaunching = true;
    // The previous value was taken as the previous date used when the defaults were initialised.
    UserDefaults::standard().setObject(AppClock::now(), DefaultsKeys::dateLastUsed);
    // The exchange empties the member as it reads it, so a crash that was held back is presented
    // once.
    if (const std::optional<QString> crash = std::exchange(m_crashAwaitingWindow, std::nullopt)) {
        QPointer<AppDelegate> self(this);
        Dispatch::runOnMain([self, eventId = *crash] {
            if (self)
                self->presentCrashFeedback(eventId);
        });
    }
}

void AppDelegate::activate()
{
    if (m_mainWindowController)
        m_mainWindowController->showWindow(this);
}

// A link that is accepted prints nothing; a refused one leaves a single line on standard output.
void AppDelegate::openURL(const QString& url)
{
    const URLEventReply reply = handleGetURLEvent(url);
    if (reply.failed())
        printLine(reply.line());
}

// Two failures are told apart: text that is absent, too long or not an absolute URL cannot be
// extracted, while a good URL that is no valid settings request could not be handled. An empty
// reply means that the request was accepted, not that the preference changed, as the user may
// still cancel.
URLEventReply AppDelegate::handleGetURLEvent(const std::optional<QString>& directObject)
{
    Q_ASSERT(Dispatch::isMainThread());
    // The length is tested before parsing, so overlong text does not reach QUrl. Text of exactly
    // maximumLength still passes.
    const std::optional<QUrl> url = directObject && directObject->size() <= SettingsURL::maximumLength
        ? urlOrNone(*directObject)
        : std::nullopt;
    if (!url)
        return URLEventReply::failure(SettingsURL::unableToExtractURL,
                                      QStringLiteral("Unable to extract url from key direct object"));
    if (url->host().toLower() == QLatin1String("settings") && handleSettingsURL(*url))
        return {};
    return URLEventReply::failure(SettingsURL::failedToHandle,
                                  QStringLiteral("Failed to handle %1").arg(url->toString(QUrl::FullyEncoded)));
}

// Returns true as soon as the request parses. Nothing is written here; the question is left to
// confirmSettingsChange, and its outcome does not reach the sender of the link.
bool AppDelegate::handleSettingsURL(const QUrl& url)
{
    const std::optional<SettingsURL::Request> request = SettingsURL::parse(url);
    if (!request)
        return false;
    QPointer<AppDelegate> self(this);
    Dispatch::runOnMain([self, request = *request] {
        if (self)
            self->confirmSettingsChange(request);
    });
    return true;
}

// Nothing is stored unless the user picks the first button. A request without a value means
// removal, and both the question and the write treat it apart from a request that carries one.
void AppDelegate::confirmSettingsChange(const SettingsURL::Request& request)
{
    activate();
    Alert confirmation;
    confirmation.style = Alert::Style::Warning;
    confirmation.messageText = tr("Change the “%1” preference?", "Settings URL question: message").arg(request.key);
    confirmation.informativeText = request.value
        ? tr("A link asks to set it to “%1”.", "Settings URL question: informative")
              .arg(SettingsURL::describe(*request.value))
        : tr("A link asks to remove it, so that its default applies.", "Settings URL question: informative, removal");
    confirmation.buttons = QStringList{tr("Change", "Settings URL question: confirm"),
                                       tr("Cancel", "Settings URL question: cancel")};
    if (m_services.runAlert(confirmation) != 0)
        return;
    UserDefaults& defaults = UserDefaults::standard();
    if (request.value)
        defaults.setObject(*request.value, request.key);
    else
        defaults.removeObject(request.key);
    Alert result;
    result.style = Alert::Style::Informational;
    result.messageText = tr("Preferences", "Settings URL confirmation: message");
    // The key and value come from a link, so all three texts go through one arg call. A value of
    // "%3" is then shown literally instead of turning into the application's name.
    result.informativeText = tr("The “%1” preference is now set to “%2”. You may have to quit and relaunch %3 for this "
                                "change to take effect.",
                                "Settings URL confirmation: informative")
                                 .arg(request.key,
                                      request.value ? SettingsURL::describe(*request.value) : QStringLiteral("<null>"),
                                      applicationDisplayName().value_or(QStringLiteral("Morvane")));
    result.buttons = QStringList{QStringLiteral("OK")};
    m_services.runAlert(result);
}

// A string in the bundle wins, even an empty one. Qt's name is the fallback and must not be empty;
// when neither serves, callers get nullopt and choose their own default.
std::optional<QString> AppDelegate::applicationDisplayName()
{
    const QVariant displayName = BundleInfo::dictionary().value(QStringLiteral("CFBundleDisplayName"));
    if (displayName.userType() == QMetaType::QString)
        return displayName.toString();
    const QString name = QGuiApplication::applicationDisplayName();
    if (!name.isEmpty())
        return name;
    return std::nullopt;
}

// Three cases keep the application running without windows: a move in progress, a run refused by
// the version gate, where an update check may still be pending, and a launch that is not complete.
// In the last case, closing the licence agreement early would otherwise quit before the main
// window appears.
bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() const
{
    if (MoveToApplicationsPrompt::isMoveInProgress())
        return false;
    if (!m_allowLoadingMainWindowController)
        return false;
    return m_didFinishLaunching;
}

// Settles one of three states: a stored yes starts reporting, a stored no leaves it off, and no
// stored answer may lead to the question. An answer under the earlier name is carried over first,
// so those users are not asked again.
void AppDelegate::setUpCrashReporting()
{
    step(QStringLiteral("setUpCrashReporting"));
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.objectForKey(DefaultsKeys::sendCrashReports).isValid()) {
        const QVariant earlier = defaults.objectForKey(DefaultsKeys::sendCrashReportsEarlierName);
        const int type = earlier.userType();
        // Only a boolean or a number counts as an earlier answer. A stored 1 becomes true under
        // the new name and the old entry is removed; text is left where it is, and the question
        // stays open.
        if (type == QMetaType::Bool || type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double) {
            defaults.setBool(defaults.boolForKey(DefaultsKeys::sendCrashReportsEarlierName), DefaultsKeys::sendCrashReports);
            defaults.removeObject(DefaultsKeys::sendCrashReportsEarlierName);
        }
    }
    // Validity is tested apart from the value, because boolForKey alone cannot tell a stored no
    // from a missing answer.
    if (defaults.objectForKey(DefaultsKeys::sendCrashReports).isValid()) {
        if (defaults.boolForKey(DefaultsKeys::sendCrashReports))
            startCrashReporting();
        return;
    }
    // With a count of 0 active days the question is put off to a later launch.
    if (MorvaneDefaults(defaults).daysActivelyUsed() > 0) {
        QPointer<AppDelegate> self(this);
        auto ask = [self] {
            if (self)
                self->askForCrashReportingConsent();
        };
        if (m_services.runAfter)
            m_services.runAfter(crashReportingQuestionDelay, ask);
        else
            Dispatch::runAfter(crashReportingQuestionDelay, ask);
    }
}

void AppDelegate::askForCrashReportingConsent()
{
    step(QStringLiteral("askForCrashReportingConsent"));
    Alert alert;
    alert.style = Alert::Style::Warning;
    alert.messageText = tr("Help us improve Morvane.", "Crash reporting consent alert title");
    alert.informativeText = tr("Allow Morvane to automatically upload anonymized reports should Morvane ever crash.\n\n"
                               "You may change this setting at any time in Morvane settings.",
                               "Crash reporting consent alert message");
    alert.buttons = QStringList{tr("Yes", "Crash reporting consent: allow"),
                                tr("Maybe Later", "Crash reporting consent: defer"),
                                tr("No", "Crash reporting consent: deny")};
    // Index 1, Maybe Later, stores nothing, so a later launch asks again. Only 0 and 2 leave an
    // answer behind.
    const int answer = m_services.runAlert(alert);
    if (answer == 0) {
        UserDefaults::standard().setBool(true, DefaultsKeys::sendCrashReports);
        startCrashReporting();
    } else if (answer == 2) {
        UserDefaults::standard().setBool(false, DefaultsKeys::sendCrashReports);
    }
}

void AppDelegate::startCrashReporting()
{
    step(QStringLiteral("startCrashReporting"));
    if (m_telvorCoordinator)
        return;
    m_telvorCoordinator = std::make_unique<QVCrashReportingCoordinator>(m_services.crashReportingEndpoint);
    QPointer<AppDelegate> self(this);
    // Set before start(), so that a crash found while starting already has a receiver.
    m_telvorCoordinator->onCrashDetected = [self](const QString& eventId) {
        if (self)
            self->presentCrashFeedback(eventId);
    };
    m_telvorCoordinator->start();
}

// Holds the crash back while a main window is still expected, and otherwise shows it over the main
// window or, failing that, the active one. One identifier is kept, so a later crash replaces one
// that is waiting. If there is no window at all, nothing is shown.
void AppDelegate::presentCrashFeedback(const QString& eventId)
{
    if (m_allowLoadingMainWindowController && !m_didFinishLaunching && !m_terminationRequested) {
        m_crashAwaitingWindow = eventId;
        return;
    }
    QWidget* window = m_mainWindowController ? m_mainWindowController->window() : nullptr;
    if (!window || !window->isVisible())
        window = QApplication::activeWindow();
    if (!window)
        return;
    if (m_telvorCoordinator)
        m_telvorCoordinator->presentFeedbackForEventId(eventId, window, sharedSundesk());
}

// Has an effect once per run, whether the version gate or the normal launch gets here first.
void AppDelegate::setUpUpdater()
{
    step(QStringLiteral("setUpUpdater"));
    if (m_updater)
        return;
    auto* updater = new VTUpdater(this);
    updater->setFeedURL(QUrl(updateFeed));
    updater->setStoreURL(urlOrNone(storePage));
    updater->setNewsFeedURL(urlOrNone(newsFeed));
    updater->setVersionHistoryURL(urlOrNone(versionHistory));
    updater->setDisablesInPlaceDowngrades(true);
    updater->setReleaseNotesHelper(std::make_shared<VTQuorvelReleaseNotesHelper>());
    updater->setDelegate(this);
    m_updater = updater;
    // Starting comes last, when the feeds, the options and the delegate are in place.
    updater->start();
}

void AppDelegate::updaterDidFinishCheckingForUpdates(VTUpdater*)
{
    // Refused by the version gate there is no window to return to, and here no dock or menu to quit from: once the
    // user has seen that no update was found, the run is over.
    if (m_allowLoadingMainWindowController || m_terminationRequested)
        return;
    Alert alert;
    alert.style = Alert::Style::Informational;
    alert.messageText = tr("No Update Available", "Update check - no update - message");
    const QString version = BundleInfo::string(QStringLiteral("CFBundleShortVersionString"));
    alert.informativeText = version.isEmpty()
        ? tr("You have the newest version of Morvane.", "Update check - no update - informative")
        : tr("Morvane %1 is the newest version available.", "Update check - no update - informative with version")
              .arg(version);
    alert.buttons = QStringList{tr("Quit", "Quit")};
    // Quit is the only button, so the answer is not read.
    m_services.runAlert(alert);
    terminate();
}

void AppDelegate::updaterDidFailWithError(VTUpdater*, const QString& error, bool userInitiated)
{
    // Failures of checks that the user did not ask for stay silent.
    if (!userInitiated)
        return;
    QPointer<AppDelegate> self(this);
    // The error text is copied into the closure, because the reference need not outlive this call.
    Dispatch::runOnMain([self, error] {
        if (!self)
            return;
        Alert alert;
        alert.style = Alert::Style::Warning;
        alert.messageText = tr("Update Check Failed", "Update Check Failed");
        alert.informativeText = error;
        alert.buttons = QStringList{tr("OK", "OK")};
        self->m_services.runAlert(alert);
        // Refused by the version gate there is no window to return to: once the user has read why, the run is over.
        if (!self->m_allowLoadingMainWindowController && !self->m_terminationRequested)
            self->terminate();
    });
}

// Opens the agreement when no version is stored or the stored one is older. If the current version
// were 3, a stored 2 would open it, and a stored 3 or 4 would not.
void AppDelegate::showLicenseAgreementIfNeeded()
{
    step(QStringLiteral("showLicenseAgreementIfNeeded"));
    UserDefaults& defaults = UserDefaults::standard();
    const QVariant stored = defaults.objectForKey(DefaultsKeys::licenseAgreementVersion);
    if (stored.isValid() && defaults.integerForKey(DefaultsKeys::licenseAgreementVersion) >= currentLicenseAgreementVersion)
        return;
    aboutWindowController()->showLicenseAgreementWindow();
}

void AppDelegate::showHelpWindow()
{
    step(QStringLiteral("showHelp"));
    showHelp(std::nullopt);
}

// The showHelp hook replaces the window entirely. Without an anchor the window comes up with
// whatever page it already shows.
void AppDelegate::showHelp(const std::optional<QString>& anchor)
{
    if (m_services.showHelp) {
        m_services.showHelp(anchor);
        return;
    }
    if (!m_helpWindowController)
        m_helpWindowController = std::make_unique<HelpWindowController>();
    m_helpWindowController->show();
    // show() alone would leave a window that is already open behind the others, so it is also
    // raised and activated.
    m_helpWindowController->raise();
    m_helpWindowController->activateWindow();
    if (anchor)
        m_helpWindowController->setAnchor(anchor);
}

void AppDelegate::registerHelpSearch()
{
    step(QStringLiteral("registerHelpSearch"));
    HelpSearcher::shared().setOpenHandler([self = QPointer<AppDelegate>(this)](const QString& anchor) {
        if (self)
            self->showHelp(anchor);
    });
}

// Runs at each completed launch call, so the link handler is set again if it was changed in
// between. The tool is started detached: the launch does not wait for it, and its result is not
// looked at.
void AppDelegate::fixDefaultHandlerForURLScheme()
{
    step(QStringLiteral("fixDefaultHandlerForURLScheme"));
    // The desktop's own tool records the default; a desktop without it has no default to fix.
    const QStringList arguments{QStringLiteral("default"), QStringLiteral("morvane.desktop"),
                                QStringLiteral("x-scheme-handler/morvane")};
    if (m_services.startProgram) {
        m_services.startProgram(QStringLiteral("xdg-mime"), arguments);
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!program.isEmpty())
        QProcess::startDetached(program, arguments);
}

// Adds at most one day per run and one per local calendar date. Last active at 23:50 and now 00:10
// adds a day after twenty minutes, while two launches on the same date add one between them. A run
// left open past midnight is not counted again, because the flag stays set.
void AppDelegate::incrementDaysActivelyUsed()
{
    Q_ASSERT(Dispatch::isMainThread());
    if (m_didIncrementDaysActivelyUsed)
        return;
    UserDefaults& defaults = UserDefaults::standard();
    MorvaneDefaults typed(defaults);
    const std::optional<QDateTime> lastActive = defaults.dateForKey(DefaultsKeys::dateLastActive);
    const QDateTime now = AppClock::now();
    // Both times are converted to local time before their dates are compared; near midnight the
    // same moments can fall on different dates in another zone.
    if (!lastActive || lastActive->toLocalTime().date() != now.toLocalTime().date()) {
        typed.setDaysActivelyUsed(typed.daysActivelyUsed() + 1);
        defaults.setObject(now, DefaultsKeys::dateLastActive);
    }
    m_didIncrementDaysActivelyUsed = true;
}

// Returns the folder after making sure that it exists; mkpath also succeeds when it is already
// there. The bundle identifier must be present but is not part of the path. Callers must handle
// nullopt, which also covers a folder that could not be created.
std::optional<QString> AppDelegate::applicationSupportURL()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return std::nullopt;
    if (BundleInfo::bundleIdentifier().isEmpty())
        return std::nullopt;
    const QString folder = dataHome + QStringLiteral("/Morvane");
    if (!QDir().mkpath(folder)) {
        printLine(QStringLiteral("Unexpected error: could not create the folder %1.").arg(folder));
        return std::nullopt;
    }
    return folder;
}

// The menus are walked one level deep, so the address and the search field reach items directly in
// a top-level menu, not those in submenus.
QMenuBar* AppDelegate::makeMainMenu()
{
    QMenuBar* menuBar = MainMenu::build();
    ActionRouter::shared().attachMenuBar(menuBar);
    // The web item carries its address as its represented object.
    for (QAction* entry : menuBar->actions())
        if (QMenu* menu = entry->menu())
            for (QAction* item : menu->actions())
                if (ActionRouter::selector(item) == "showURL:")
                    item->setData(storePage);
    // The Help menu's own search field sits at the top of the menu that holds the help command.
    for (QAction* entry : menuBar->actions()) {
        QMenu* menu = entry->menu();
        // The menu is recognised by the command it holds and not by its title, so a translated
        // title makes no difference.
        if (menu && std::any_of(menu->actions().cbegin(), menu->actions().cend(),
                                [](const QAction* item) { return ActionRouter::selector(item) == "showHelp:"; }))
            new HelpMenuSearch(HelpSearcher::shared(), menu);
    }
    return menuBar;
}
