/*
 * Builds the help window: an outline pane and a page pane side by side in a splitter, with a
 * toolbar and find shortcuts. Commands are selector strings registered with ActionRouter and aimed
 * at the page pane, while the search field's text goes through performSearchAction to that pane's
 * search. The topic shown is one anchor held here, which setAnchor passes to both panes; each pane
 * is given this window in return. The constructor has to make the page pane and the toolbar before
 * it adds items, as the item helpers use both.
 */
#include "app/help/HelpWindowController.h"

#include "app/help/HelpSourceViewController.h"
#include "app/help/HelpWebViewController.h"
#include "app/help/HelpPageModule.h"
#include "platform/actions/ActionRouter.h"

#include <QAction>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>

HelpSearchField::HelpSearchField(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("helpSearchField"));
    setPlaceholderText(tr("Search"));
    setClearButtonEnabled(true);
    // A QLineEdit expands sideways by default, so without this cap it would compete with the
    // toolbar's spacer for the free width.
    setMaximumWidth(220);
}

HelpWindowController::HelpWindowController(HelpResources resources, PageFactory makePage, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Morvane Help"));
    // The page is made first because the pane takes ownership of it through the move below.
    std::unique_ptr<HelpPage> page = makePage ? makePage() : makeWebEngineHelpPage();
    auto* split = new QSplitter(this);
    m_sourceViewController = new HelpSourceViewController(resources.indexPath, split);
    m_webViewController = new HelpWebViewController(resources, std::move(page), split);
    split->addWidget(m_sourceViewController);
    split->addWidget(m_webViewController);
    // Only pane 1, the page, stretches: widening the window widens the page and leaves the
    // outline's width alone.
    split->setStretchFactor(1, 1);
    // 220 + 680 makes the 900 the window is resized to at the end.
    split->setSizes({220, 680});
    setCentralWidget(split);
    m_sourceViewController->setWindowController(this);
    m_webViewController->setWindowController(this);

    QToolBar* toolbar = addToolBar(tr("Help"));
    toolbar->setObjectName(QStringLiteral("helpToolbar"));
    toolbar->setMovable(false);
    addToolbarItem(tr("Back"), "goBack:", style()->standardIcon(QStyle::SP_ArrowBack));
    addToolbarItem(tr("Forward"), "goForward:", style()->standardIcon(QStyle::SP_ArrowForward));
    // A toolbar has no stretch of its own; the empty expanding widget pushes what follows to the
    // right edge.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    addToolbarItem(tr("Previous Match"), "previousMatch:", style()->standardIcon(QStyle::SP_ArrowUp));
    addToolbarItem(tr("Next Match"), "nextMatch:", style()->standardIcon(QStyle::SP_ArrowDown));
    m_searchField = new HelpSearchField(toolbar);
    toolbar->addWidget(m_searchField);
    addToolbarItem(tr("Open in Browser"), "openHelpDocumentInBrowser:", style()->standardIcon(QStyle::SP_DirOpenIcon));
    addToolbarItem(tr("Print"), "printHelpDocument:", style()->standardIcon(QStyle::SP_FileIcon));
    m_webViewController->setSearchField(m_searchField);
    connect(m_searchField, &QLineEdit::returnPressed, this, &HelpWindowController::performSearchAction);
    // A search field that is emptied (its clear button, or the text deleted) ends the search at once.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An unset search string counts as empty, so clearing text that was typed but not searched
        // does nothing. With "key" as the search string, clearing the field does run the empty
        // search.
        if (text.isEmpty() && m_webViewController->searchString().value_or(QString()) != text)
            performSearchAction();
    });

    // This window has no menu bar of its own: its find commands are window shortcuts.
    addFindItem(tr("Find…"), "Ctrl+F", HelpWebViewController::ShowFindPanel);
    addFindItem(tr("Find Next"), "Ctrl+G", HelpWebViewController::Next);
    addFindItem(tr("Find Previous"), "Ctrl+Shift+G", HelpWebViewController::Previous);

    Responder::attachToView(this, this);
    resize(900, 620);
}

HelpWindowController::~HelpWindowController() = default;

QAction* HelpWindowController::addToolbarItem(const QString& text, const QByteArray& action, const QIcon& icon)
{
    // The toolbar is looked up among the window's children, so it must have been added before the
    // first call.
    QAction* item = findChild<QToolBar*>()->addAction(icon, text);
    item->setObjectName(QString::fromLatin1(action));
    ActionRouter::setSelector(item, action);
    ActionRouter::setTarget(item, m_webViewController);
    ActionRouter::shared().attachToolbarItem(item);
    return item;
}

void HelpWindowController::addFindItem(const QString& text, const char* shortcut, qint64 tag)
{
    auto* item = new QAction(text, this);
    item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    item->setShortcutContext(Qt::WindowShortcut);
    ActionRouter::setSelector(item, "performFindPanelAction:");
    ActionRouter::setTag(item, tag);
    ActionRouter::setItemKind(item, ActionRouter::ItemKind::MenuItem);
    ActionRouter::setTarget(item, m_webViewController);
    ActionRouter::shared().install(item);
    // A QAction's shortcut works only once the action belongs to a widget; with the window context
    // it then fires while this window is active.
    addAction(item);
}

void HelpWindowController::setAnchor(const std::optional<QString>& anchor)
{
    // The new anchor is stored before the panes hear of it, so a pane that calls back with the
    // same one stops here instead of looping. No anchor and an empty string count as different.
    if (anchor == m_anchor)
        return;
    m_anchor = anchor;
    m_sourceViewController->setAnchor(anchor);
    m_webViewController->setAnchor(anchor);
}

void HelpWindowController::performSearchAction()
{
    m_webViewController->search(m_searchField->text());
}

Responder* HelpWindowController::supplementalTarget(const QByteArray& action, QObject* sender)
{
    // The base class's answer wins; the page pane is offered only for actions it responds to.
    if (Responder* target = Responder::supplementalTarget(action, sender))
        return target;
    return m_webViewController->respondsToAction(action) ? m_webViewController : nullptr;
}
