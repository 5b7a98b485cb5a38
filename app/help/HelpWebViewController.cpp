/*
 * Turns the window's help actions into calls on a HelpPage and keeps the current topic in step
 * with it. Anchors come from the window, from the page's script and from moves through its
 * history; all pass through setAnchor, and m_isSettingAnchor marks those the page reported so that
 * they do not load it again. The page is first loaded when this widget is shown. Find results
 * arrive in callbacks, which set the state behind the next and previous items.
 */
#include "app/help/HelpWebViewController.h"

#include "app/help/HelpPage.h"
#include "app/help/HelpWindowController.h"
#include "platform/actions/ActionRouter.h"

#include <QAction>
#include <QDesktopServices>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

#include <cstdio>

HelpWebViewController::HelpWebViewController(HelpResources resources, std::unique_ptr<HelpPage> page, QWidget* parent)
    : QWidget(parent)
    , m_resources(std::move(resources))
    , m_page(std::move(page))
{
    setObjectName(QStringLiteral("helpPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page->widget());
    Responder::attachToView(this, this);

    addActionHandler("nextMatch:", [this](QObject*) {
        // Focus moves to the page only when there is text to find; otherwise findNext just clears
        // the highlight and the focus stays.
        if (m_searchString && !m_searchString->isEmpty())
            m_page->widget()->setFocus();
        findNext();
    });
    addActionHandler("previousMatch:", [this](QObject*) {
        if (m_searchString && !m_searchString->isEmpty())
            m_page->widget()->setFocus();
        findPrevious();
    });
    addActionHandler("performFindPanelAction:", [this](QObject* sender) { performFindPanelAction(sender); });
    addActionHandler("goBack:", [this](QObject*) {
        // Set before the call, so that the move is recognized even if the page reports it from
        // within goBack.
        m_followsHistory = true;
        m_page->goBack();
    });
    addActionHandler("goForward:", [this](QObject*) {
        m_followsHistory = true;
        m_page->goForward();
    });
    addActionHandler("openHelpDocumentInBrowser:", [this](QObject*) { openHelpDocumentInBrowser(); });
    addActionHandler("printHelpDocument:", [this](QObject*) {
        if (window()->isVisible())
            m_page->print(window());
    });
}

HelpWebViewController::~HelpWebViewController() = default;

void HelpWebViewController::setWindowController(HelpWindowController* controller)
{
    m_windowController = controller;
}

void HelpWebViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadViewIfNeeded();
}

void HelpWebViewController::loadViewIfNeeded()
{
    // showEvent comes with every showing, but the handlers and the first load are needed once.
    if (m_viewLoaded)
        return;
    m_viewLoaded = true;
    // Both handlers are in place before the first load, so that nothing it reports is lost.
    m_page->setMessageHandler([this](const QString& name, const QVariant& body) {
        userContentControllerDidReceiveScriptMessage(name, body);
    });
    // Back and Forward follow the page's history as it changes, not only at the user's next click or key.
    // Back and Forward move between topics of the page: the topic list follows the address they went to.
    m_page->setNavigationHandler([this](const QUrl& url) {
        ActionRouter::shared().setNeedsToolbarValidation();
        followNavigation(url);
    });
    loadHelpPage(std::nullopt);
}

// The first navigation reported after Back or Forward takes the flag and clears it, even if it is
// then ignored. Addresses are compared without their fragments, so a move to another topic of the
// help page is followed and a move to a different page is not.
void HelpWebViewController::followNavigation(const QUrl& url)
{
    // Only a move through the history: a load the window asked for already carries its topic.
    if (!std::exchange(m_followsHistory, false) || url.adjusted(QUrl::RemoveFragment) != m_resources.pageAt(std::nullopt))
        return;
    const QString fragment = url.fragment();
    // The page is already at this address; without the flag setAnchor would load it again.
    m_isSettingAnchor = true;
    // No fragment means the top of the page, which is held as no anchor rather than an empty one.
    setAnchor(fragment.isEmpty() ? std::nullopt : std::optional<QString>(fragment));
    m_isSettingAnchor = false;
}

void HelpWebViewController::setAnchor(const std::optional<QString>& anchor)
{
    if (anchor == m_anchor)
        return;
    // Stored before the controller is told: if the controller passes the same anchor back, the
    // comparison above ends the exchange.
    m_anchor = anchor;
    if (m_windowController)
        m_windowController->setAnchor(anchor);
    if (m_viewLoaded && !m_isSettingAnchor)
        loadHelpPage(anchor);
}

void HelpWebViewController::loadHelpPage(const std::optional<QString>& anchor)
{
    // Checked at each load, so a page file that disappears later gives the message too.
    if (m_resources.pageExists()) {
        m_page->load(m_resources.pageAt(anchor));
        return;
    }
    std::fprintf(stdout, "Help page %s is missing.\n", m_resources.pageUrl.toString().toLocal8Bit().constData());
    std::fflush(stdout);
    m_page->showMessage(tr("Help is not available"));
}

void HelpWebViewController::userContentControllerDidReceiveScriptMessage(const QString& name, const QVariant& body)
{
    // Messages with another name or a body that is not text are ignored.
    if (name != QLatin1String("scrolledToAnchor") || body.userType() != QMetaType::QString)
        return;
    // The reader scrolled here, so the topic is passed on without a load that would move the page.
    m_isSettingAnchor = true;
    setAnchor(body.toString());
    m_isSettingAnchor = false;
}

void HelpWebViewController::search(const QString& text)
{
    // An empty text is stored too; findNext then clears the highlight.
    m_searchString = text;
    if (!text.isEmpty())
        m_page->widget()->setFocus();
    findNext();
}

void HelpWebViewController::findNext()
{
    find(false);
}

void HelpWebViewController::findPrevious()
{
    find(true);
}

void HelpWebViewController::find(bool backwards)
{
    // The answer may come after this widget is gone; the QPointer is null by then and the callback
    // does nothing.
    QPointer<HelpWebViewController> self(this);
    if (!m_searchString || m_searchString->isEmpty()) {
        m_page->findText(QString(), false, false, [self](bool) {
            if (!self)
                return;
            // Whatever the page answers to an empty search, it does not count as a match.
            self->m_searchMatchFound = false;
            ActionRouter::shared().setNeedsToolbarValidation();
        });
        return;
    }
    m_page->findText(*m_searchString, false, backwards, [self](bool found) {
        if (!self)
            return;
        self->m_searchMatchFound = found;
        // The next and previous items depend on the result, so they are validated again when it
        // arrives.
        ActionRouter::shared().setNeedsToolbarValidation();
    });
}

void HelpWebViewController::performFindPanelAction(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    if (!item)
        return;
    // The menu items share one action, and the tag of the sender tells them apart.
    switch (ActionRouter::tag(item)) {
    case ShowFindPanel:
        if (!m_searchField)
            return;
        m_searchField->setFocus(Qt::ShortcutFocusReason);
        m_searchField->selectAll();
        return;
    case Next:
        // The handler registered under this name also moves the focus to the page, which findNext
        // alone would not do.
        performAction("nextMatch:", sender);
        return;
    case Previous:
        performAction("previousMatch:", sender);
        return;
    default:
        return;
    }
}

void HelpWebViewController::openHelpDocumentInBrowser()
{
    // Passes the current anchor, so the browser opens at the topic shown here.
    QDesktopServices::openUrl(m_resources.browsablePageAt(m_anchor));
}

bool HelpWebViewController::validateToolbarItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    // An item without an action is left enabled.
    if (action.isEmpty())
        return true;
    if (action == "goBack:")
        return m_page->canGoBack();
    if (action == "goForward:")
        return m_page->canGoForward();
    // Follows the last result reported: after a search without a match, both directions are
    // disabled.
    if (action == "previousMatch:" || action == "nextMatch:")
        return m_searchMatchFound;
    return true;
}

bool HelpWebViewController::validateMenuItem(QAction* item)
{
    // Only the find items are judged here; other items stay enabled.
    if (ActionRouter::selector(item) != "performFindPanelAction:")
        return true;
    switch (ActionRouter::tag(item)) {
    case ShowFindPanel:
        return bool(m_searchField);
    case Next:
    case Previous:
        return m_searchMatchFound;
    // Tags that performFindPanelAction ignores are disabled.
    default:
        return false;
    }
}
