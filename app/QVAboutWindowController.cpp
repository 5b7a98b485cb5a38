/*
 * Builds the about window on first request and switches between three HTML documents in it.
 * window() is the gate: it runs windowDidLoad() when there is no window yet, and the show methods
 * call it before touching any widget. A page change goes through showView(), which swaps the
 * visible text view, and chooseButton(), which disables the button of the current page. The
 * licence display is reported from two places, a page switch and a window activation, both passing
 * through one check of visibility and active page.
 */
#include "app/QVAboutWindowController.h"

#include "app/BundleInfo.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/about/%1.html").arg(name);
}

// The text of a document, or empty when it cannot be read.
QString loadDocument(const std::optional<QUrl>& url)
{
    if (!url)
        return {};
    // QFile wants a resource path with a leading colon: qrc:/about/Credits.html has the path
    // /about/Credits.html and becomes :/about/Credits.html. Other URLs are read as local files, so
    // a web address yields an empty path and thus an empty document.
    const QString path = url->scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url->path() : url->toLocalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

std::optional<QUrl> bundledURL(const QString& name)
{
    if (!QFile::exists(resourcePath(name)))
        return std::nullopt;
    return QUrl(QStringLiteral("qrc:/about/%1.html").arg(name));
}

QTextBrowser* makeTextView(const QString& name)
{
    auto* view = new QTextBrowser;
    view->setObjectName(name);
    view->setReadOnly(true);
    view->setOpenExternalLinks(true);
    // The grey one-point border around the text area.
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("QTextBrowser { border: 1px solid grey; }"));
    // Starts hidden; showView() reveals one view at a time.
    view->hide();
    return view;
}

} // namespace

QVAboutWindowController::QVAboutWindowController(QObject* parent)
    : QObject(parent)
    , m_creditsURL(bundledURL(QStringLiteral("Credits")))
{
}

QVAboutWindowController::~QVAboutWindowController()
{
    // The window has no parent to delete it, so this object must.
    delete m_window.data();
}

QString QVAboutWindowController::bundledDocument(const QString& name)
{
    return loadDocument(bundledURL(name));
}

void QVAboutWindowController::setLicenseAgreementURL(const std::optional<QUrl>& url)
{
    m_licenseAgreementURL = url;
    // The flag separates "set to none" from "never set": both leave the optional empty, but only
    // the second falls back to the bundled document at load.
    m_licenseAgreementURLSet = true;
    if (!m_window)
        return;
    m_licenseAgreementView->setHtml(loadDocument(url));
    // Deleting the button also takes it out of its layout and clears the QPointer, which
    // chooseButton() tests before use.
    if (!url && m_licenseAgreementButton)
        delete m_licenseAgreementButton.data();
}

void QVAboutWindowController::setAcknowledgmentsURL(const std::optional<QUrl>& url)
{
    m_acknowledgmentsURL = url;
    m_acknowledgmentsURLSet = true;
    if (!m_window)
        return;
    m_acknowledgmentsView->setHtml(loadDocument(url));
    if (!url && m_acknowledgmentsButton)
        delete m_acknowledgmentsButton.data();
}

QWidget* QVAboutWindowController::window()
{
    if (!m_window)
        windowDidLoad();
    return m_window;
}

void QVAboutWindowController::windowDidLoad()
{
    // Assigned before anything else because the URL setters return early without a window, and
    // showCredits() at the end calls window(), which would otherwise start loading again.
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("QVAboutWindowController"));
    // Closing only hides the window, so showWindow() brings the same one back on the page last
    // chosen.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->installEventFilter(this);

    if (m_appName.isEmpty())
        m_appName = BundleInfo::string(QStringLiteral("CFBundleName"));
    if (m_appVersion.isEmpty())
        m_appVersion = tr("Version %1 (Build %2)")
                           .arg(BundleInfo::string(QStringLiteral("CFBundleShortVersionString")),
                                BundleInfo::string(QStringLiteral("CFBundleVersion")));
    if (m_appCopyright.isEmpty())
        m_appCopyright = BundleInfo::string(QStringLiteral("NSHumanReadableCopyright"));
    m_window->setWindowTitle(tr("About %1").arg(m_appName));

    auto* name = new QLabel(m_appName);
    name->setObjectName(QStringLiteral("appName"));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    name->setFont(bold);
    auto* version = new QLabel(m_appVersion);
    version->setObjectName(QStringLiteral("appVersion"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* copyright = new QLabel(m_appCopyright);
    copyright->setObjectName(QStringLiteral("appCopyright"));

    m_creditsButton = new QPushButton(tr("Credits"));
    m_creditsButton->setObjectName(QStringLiteral("creditsButton"));
    m_licenseAgreementButton = new QPushButton(tr("License Agreement"));
    m_licenseAgreementButton->setObjectName(QStringLiteral("licenseAgreementButton"));
    m_acknowledgmentsButton = new QPushButton(tr("Acknowledgments"));
    m_acknowledgmentsButton->setObjectName(QStringLiteral("acknowledgmentsButton"));
    connect(m_creditsButton, &QPushButton::clicked, this, &QVAboutWindowController::showCredits);
    connect(m_licenseAgreementButton, &QPushButton::clicked, this, &QVAboutWindowController::showLicenseAgreement);
    connect(m_acknowledgmentsButton, &QPushButton::clicked, this, &QVAboutWindowController::showAcknowledgments);

    m_creditsView = makeTextView(QStringLiteral("creditsView"));
    m_licenseAgreementView = makeTextView(QStringLiteral("licenseAgreementView"));
    m_acknowledgmentsView = makeTextView(QStringLiteral("acknowledgmentsView"));
    m_placeHolderView = new QWidget;
    m_placeHolderView->setObjectName(QStringLiteral("placeHolderView"));
    auto* placeHolderLayout = new QVBoxLayout(m_placeHolderView);
    placeHolderLayout->setContentsMargins(0, 0, 0, 0);
    // All three views sit in one layout; hidden widgets take no room there, so the visible one
    // fills the whole area.
    for (QTextBrowser* view : {m_creditsView, m_licenseAgreementView, m_acknowledgmentsView})
        placeHolderLayout->addWidget(view);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_creditsButton);
    buttons->addWidget(m_licenseAgreementButton);
    buttons->addWidget(m_acknowledgmentsButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addWidget(copyright, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->addWidget(m_placeHolderView, 1);
    m_window->resize(560, 480);

    // The setters do the remaining work: they fill the view and remove the button when there is no
    // document. Without a URL set beforehand they are given the bundled one.
    setLicenseAgreementURL(m_licenseAgreementURLSet ? m_licenseAgreementURL : bundledURL(QStringLiteral("License")));
    setAcknowledgmentsURL(m_acknowledgmentsURLSet ? m_acknowledgmentsURL
                                                  : bundledURL(QStringLiteral("Acknowledgments")));
    m_creditsView->setHtml(loadDocument(m_creditsURL));
    showCredits();
}

void QVAboutWindowController::showWindow()
{
    QWidget* shown = window();
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void QVAboutWindowController::showCreditsWindow()
{
    showWindow();
    showCredits();
}

void QVAboutWindowController::showLicenseAgreementWindow()
{
    // Order matters: showView() reports the licence only while the window is visible, so switching
    // the page first would miss that report.
    showWindow();
    showLicenseAgreement();
}

void QVAboutWindowController::showAcknowledgmentsWindow()
{
    showWindow();
    showAcknowledgments();
}

void QVAboutWindowController::chooseButton(QPushButton* chosen)
{
    for (QPushButton* button : {m_creditsButton.data(), m_licenseAgreementButton.data(), m_acknowledgmentsButton.data()})
        if (button)
            button->setEnabled(button != chosen);
}

void QVAboutWindowController::showCredits()
{
    window();
    showView(m_creditsView);
    chooseButton(m_creditsButton);
}

void QVAboutWindowController::showLicenseAgreement()
{
    window();
    showView(m_licenseAgreementView);
    chooseButton(m_licenseAgreementButton);
}

void QVAboutWindowController::showAcknowledgments()
{
    window();
    showView(m_acknowledgmentsView);
    chooseButton(m_acknowledgmentsButton);
}

void QVAboutWindowController::showView(QTextBrowser* view)
{
    // Choosing the page already showing changes nothing and sends no second report.
    if (view == m_activeView)
        return;
    if (m_activeView)
        m_activeView->hide();
    view->show();
    // Must be set before the report, which compares it with the licence view.
    m_activeView = view;
    noteLicenseAgreementDisplay();
}

void QVAboutWindowController::noteLicenseAgreementDisplay()
{
    if (!m_window || !m_window->isVisible() || m_activeView != m_licenseAgreementView)
        return;
    if (m_delegate)
        m_delegate->noteLicenseAgreementDisplay();
}

bool QVAboutWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Covers the licence page being already chosen when the window comes to the front. Each such
    // activation reports again, so the delegate must accept repeats.
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        noteLicenseAgreementDisplay();
    return QObject::eventFilter(watched, event);
}
