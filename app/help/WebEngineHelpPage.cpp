/*
 * Shows the help page in a QWebEngineView and carries load, find, history and print requests to
 * it. Two paths lead back: page scripts call the bridge over the web channel, which passes on a
 * name and a body, and the view's signals pass its current address to the navigation handler. The
 * channel and the bridge are children of the view and are deleted with it.
 */
#include "app/help/WebEngineHelpPage.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

WebEngineHelpPage::WebEngineHelpPage()
    : m_view(new QWebEngineView)
    , m_channel(new QWebChannel(m_view))
    , m_bridge(new HelpPageBridge(m_view))
{
    m_view->setObjectName(QStringLiteral("helpWebView"));
    m_channel->registerObject(QStringLiteral("help"), m_bridge);
    m_view->page()->setWebChannel(m_channel);
    const auto navigated = [this] {
        if (m_navigationHandler)
            m_navigationHandler(m_view->url());
    };
    // Both signals report, so the handler can get the same address twice for one load. The success
    // flag of loadFinished is dropped, so a failed load reports too.
    QObject::connect(m_view, &QWebEngineView::urlChanged, m_view, navigated);
    QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, navigated);
}

WebEngineHelpPage::~WebEngineHelpPage() = default;

QWidget* WebEngineHelpPage::widget()
{
    return m_view;
}

void WebEngineHelpPage::setMessageHandler(MessageHandler handler)
{
    m_bridge->handler = std::move(handler);
}

void WebEngineHelpPage::setNavigationHandler(NavigationHandler handler)
{
    m_navigationHandler = std::move(handler);
}

void WebEngineHelpPage::load(const QUrl& url)
{
    m_view->load(url);
}

void WebEngineHelpPage::findText(const QString& text, bool caseSensitive, bool backwards, std::function<void(bool)> done)
{
    QWebEnginePage::FindFlags flags;
    if (caseSensitive)
        flags |= QWebEnginePage::FindCaseSensitively;
    if (backwards)
        flags |= QWebEnginePage::FindBackward;
    // The result arrives later, when the view may be gone; the guarded pointer then drops the
    // answer.
    QPointer<QWebEngineView> view(m_view);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    m_view->findText(text, flags, [view, done = std::move(done)](const QWebEngineFindTextResult& result) {
        if (view && done)
            done(result.numberOfMatches() > 0);
    });
#else
    m_view->findText(text, flags, [view, done = std::move(done)](bool found) {
        if (view && done)
            done(found);
    });
#endif
}

void WebEngineHelpPage::showMessage(const QString& text)
{
    // Escaping keeps markup characters in the text visible: "a < b" goes in as "a &lt; b".
    m_view->setHtml(QStringLiteral("<html><body style=\"font-family: sans-serif; margin: 28px\"><p>%1</p></body></html>")
                        .arg(text.toHtmlEscaped()));
}

bool WebEngineHelpPage::canGoBack() const
{
    return m_view->history()->canGoBack();
}

bool WebEngineHelpPage::canGoForward() const
{
    return m_view->history()->canGoForward();
}

void WebEngineHelpPage::goBack()
{
    m_view->back();
}

void WebEngineHelpPage::goForward()
{
    m_view->forward();
}

void WebEngineHelpPage::print(QWidget* window)
{
    // Shared because printing outlasts this method: the empty callbacks below exist to hold a
    // copy.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The printer lives until the page has finished printing into it.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QObject::connect(m_view, &QWebEngineView::printFinished, m_view, [printer](bool) {}, Qt::SingleShotConnection);
    // The connection is made first so that the finish signal can't be missed.
    m_view->print(printer.get());
#else
    m_view->page()->print(printer.get(), [printer](bool) {});
#endif
}
