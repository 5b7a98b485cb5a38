#include "app/AppDelegate.h"

#include "app/BundleInfo.h"
#include "app/LibraryOpening.h"
#include "library/ApplicationDelegateHook.h"
#include "app/MainMenu.h"
#include "app/MainWindowController.h"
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
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int firstIncompatibleMajorVersion = 28;
const QString makerHost = QStringLiteral("www.quorvel.com");
// A build setting (MORVANE_UPDATE_FEED); none by default, and Check for Updates then says that updates are not
// checked.
const QString updateFeed = QStringLiteral(MORVANE_UPDATE_FEED);
const QString storePage = QStringLiteral("https://www.quorvel.com/morvane/");
const QString newsFeed = QStringLiteral("https://www.quorvel.com/morvane/news.xml");
const QString versionHistory = QStringLiteral("https://www.quorvel.com/morvane/releasenotes/");
const QString textTokenFormatTransformerName = QStringLiteral("TextTokenFormatTransformer");
constexpr int crashReportingQuestionDelay = 2000;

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
    std::fflush(stdout);
}

} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : AppDelegate(Services(), parent)
{
}

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.library)
        m_services.library = makeLibraryOpening();
    if (!m_services.terminate)
        m_services.terminate = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    addActionHandler("quit:", [this](QObject*) { terminate(); });
    addActionHandler("showHelp:", [this](QObject*) { showHelp(std::nullopt); });
    m_keywordWindowController = std::make_unique<KeywordWindowController>();
    m_keywordWindowController->setAlertRunner(m_services.runAlert);
    addActionHandler("showKeywordWindow:", [this](QObject*) { m_keywordWindowController->showWindow(); });
    addActionHandler("toggleKeywordHotKeys:", [this](QObject*) {
        m_keywordWindowController->setKeywordHotKeysEnabled(!m_keywordWindowController->keywordHotKeysEnabled());
    });
    addActionHandler("manageKeywordPalettes:", [this](QObject*) { manageKeywordPalettes(); });
    addActionHandler("manageRenamePresets:", [this](QObject*) { manageRenamePresets(); });
    ActionRouter::shared().setApplicationDelegate(this);
    ApplicationDelegateHook::setIncrementDaysActivelyUsed([self = QPointer<AppDelegate>(this)] {
        if (self)
            self->incrementDaysActivelyUsed();
    });
    // The palettes file lives in the application's own folder.
    KeywordPaletteManager::shared().setApplicationSupportURLProvider(&AppDelegate::applicationSupportURL);
    NamePresetManager::shared().setApplicationSupportURLProvider(&AppDelegate::applicationSupportURL);
}

AppDelegate::~AppDelegate()
{
    if (ActionRouter::shared().applicationDelegate() == this) {
        ActionRouter::shared().setApplicationDelegate(nullptr);
        ApplicationDelegateHook::setIncrementDaysActivelyUsed(nullptr);
    }
    delete m_mainWindowController.data();
}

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
    QWidget* window = mainWindowForSheet();
    if (!window)
        return;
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

bool AppDelegate::validateMenuItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    if (action == "toggleKeywordHotKeys:") {
        item->setChecked(m_keywordWindowController->keywordHotKeysEnabled());
        const MainViewerViewController* viewer =
            m_mainWindowController ? m_mainWindowController->viewerViewController() : nullptr;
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

void AppDelegate::step(const QString& name) const
{
    if (m_services.launchStep)
        m_services.launchStep(name);
}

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
    if (m_terminationRequested)
        return;
    registerValueTransformers();
    runMoveToApplicationsPrompt();
    installURLEventHandler();
}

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
    if (m_services.runAlert(alert) == 0) {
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
    const QString currentName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    MoveToApplicationsPrompt::run(moveTargetName(BundleInfo::string(QStringLiteral("CFBundleName")),
                                                 BundleInfo::string(QStringLiteral("CFBundleShortVersionString")),
                                                 currentName));
}

void AppDelegate::installURLEventHandler()
{
    step(QStringLiteral("installURLEventHandler"));
}

void AppDelegate::applicationDidFinishLaunching()
{
    Q_ASSERT(Dispatch::isMainThread());
    setUpCrashReporting();
    // Windows never merge into tabs here; there is nothing to turn off.
    step(QStringLiteral("disableAutomaticWindowTabbing"));
    setUpUpdater();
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
    if (m_allowLoadingMainWindowController) {
        step(QStringLiteral("openLibrary"));
        m_services.library->performOnManagerQueue(continuation);
    } else {
        Dispatch::runOnMain(continuation);
    }
    QTimer::singleShot(0, this, &AppDelegate::fixDefaultHandlerForURLScheme);
}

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
    alert.informativeText = tr("%1\n\n%2\n\nMorvane has not changed it. You may quit, or work in the system library "
                               "for now.",
                               "Library open failure - informative")
                                .arg(failure->path, failure->reason);
    alert.buttons = QStringList{tr("Quit", "Quit"), tr("Open the System Library", "Library open failure - button")};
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
    }
    m_didFinishLaunching = true;
    // The previous value was taken as the previous date used when the defaults were initialised.
    UserDefaults::standard().setObject(AppClock::now(), DefaultsKeys::dateLastUsed);
}

void AppDelegate::activate()
{
    if (m_mainWindowController)
        m_mainWindowController->showWindow(this);
}

void AppDelegate::openURL(const QString& url)
{
    activate();
    // No host of the scheme is handled in this version.
    printLine(QStringLiteral("Failed to handle %1").arg(url));
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() const
{
    if (MoveToApplicationsPrompt::isMoveInProgress())
        return false;
    if (!m_allowLoadingMainWindowController)
        return false;
    return m_didFinishLaunching;
}

void AppDelegate::setUpCrashReporting()
{
    step(QStringLiteral("setUpCrashReporting"));
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.objectForKey(DefaultsKeys::sendCrashReports).isValid()) {
        const QVariant earlier = defaults.objectForKey(DefaultsKeys::sendCrashReportsEarlierName);
        const int type = earlier.userType();
        if (type == QMetaType::Bool || type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double) {
            defaults.setBool(defaults.boolForKey(DefaultsKeys::sendCrashReportsEarlierName), DefaultsKeys::sendCrashReports);
            defaults.removeObject(DefaultsKeys::sendCrashReportsEarlierName);
        }
    }
    if (defaults.objectForKey(DefaultsKeys::sendCrashReports).isValid()) {
        if (defaults.boolForKey(DefaultsKeys::sendCrashReports))
            startCrashReporting();
        return;
    }
    if (MorvaneDefaults(defaults).daysActivelyUsed() > 0) {
        QPointer<AppDelegate> self(this);
        Dispatch::runAfter(crashReportingQuestionDelay, [self] {
            if (self)
                self->askForCrashReportingConsent();
        });
    }
}

void AppDelegate::askForCrashReportingConsent()
{
    step(QStringLiteral("askForCrashReportingConsent"));
}

void AppDelegate::startCrashReporting()
{
    step(QStringLiteral("startCrashReporting"));
}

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
    m_services.runAlert(alert);
    terminate();
}

void AppDelegate::updaterDidFailWithError(VTUpdater*, const QString& error, bool userInitiated)
{
    if (!userInitiated)
        return;
    QPointer<AppDelegate> self(this);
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

void AppDelegate::showLicenseAgreementIfNeeded()
{
    step(QStringLiteral("showLicenseAgreementIfNeeded"));
}

void AppDelegate::showHelpWindow()
{
    step(QStringLiteral("showHelp"));
    showHelp(std::nullopt);
}

void AppDelegate::showHelp(const std::optional<QString>& anchor)
{
    if (m_services.showHelp) {
        m_services.showHelp(anchor);
        return;
    }
    if (!m_helpWindowController)
        m_helpWindowController = std::make_unique<HelpWindowController>();
    m_helpWindowController->show();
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

void AppDelegate::fixDefaultHandlerForURLScheme()
{
    step(QStringLiteral("fixDefaultHandlerForURLScheme"));
}

void AppDelegate::incrementDaysActivelyUsed()
{
    Q_ASSERT(Dispatch::isMainThread());
    if (m_didIncrementDaysActivelyUsed)
        return;
    UserDefaults& defaults = UserDefaults::standard();
    MorvaneDefaults typed(defaults);
    const std::optional<QDateTime> lastActive = defaults.dateForKey(DefaultsKeys::dateLastActive);
    const QDateTime now = AppClock::now();
    if (!lastActive || lastActive->toLocalTime().date() != now.toLocalTime().date()) {
        typed.setDaysActivelyUsed(typed.daysActivelyUsed() + 1);
        defaults.setObject(now, DefaultsKeys::dateLastActive);
    }
    m_didIncrementDaysActivelyUsed = true;
}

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

QMenuBar* AppDelegate::makeMainMenu()
{
    QMenuBar* menuBar = MainMenu::build();
    ActionRouter::shared().attachMenuBar(menuBar);
    // The Help menu's own search field sits at the top of the menu that holds the help command.
    for (QAction* entry : menuBar->actions()) {
        QMenu* menu = entry->menu();
        if (menu && std::any_of(menu->actions().cbegin(), menu->actions().cend(),
                                [](const QAction* item) { return ActionRouter::selector(item) == "showHelp:"; }))
            new HelpMenuSearch(HelpSearcher::shared(), menu);
    }
    return menuBar;
}
