/*
 * Connects QActions to the responders that carry them out. Each action holds a selector, and at
 * trigger or validation time the router looks for the receiver, starting from the focus widget and
 * going outwards, unless the item has an explicit target. Installing an item routes its trigger
 * here, and attaching a menu adds validation just before it opens. An application-wide event
 * filter refreshes matching shortcuts before they fire and queues toolbar validation after input.
 * Item settings live in dynamic properties on the action, while responder pointers live in tables
 * cleared when the action or menu is destroyed.
 */
#include "platform/actions/ActionRouter.h"

#include "platform/actions/Responder.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// These names are keys of dynamic properties, so the values disappear with their object. The
// installed mark is used on both actions and menus.
constexpr char selectorProperty[] = "mv.selector";
constexpr char kindProperty[] = "mv.itemKind";
constexpr char installedProperty[] = "mv.routed";
constexpr char tagProperty[] = "mv.tag";

ActionRouter* sharedRouter = nullptr;

// Responders kept for an object (an item's target, a menu's delegate) until the object goes away.
using ResponderTable = QHash<const QObject*, Responder*>;

ResponderTable& explicitTargets()
{
    static ResponderTable targets;
    return targets;
}

ResponderTable& menuDelegates()
{
    static ResponderTable delegates;
    return delegates;
}

// A null responder removes the entry. The table follows the life of the object but not of the
// responder, which must therefore outlive its entry or be taken out first. In the destroyed
// handler the object is half gone, so it serves purely as a key.
void keepResponder(ResponderTable& table, QObject* object, Responder* responder)
{
    if (!responder) {
        table.remove(object);
        return;
    }
    if (!table.contains(object))
        QObject::connect(object, &QObject::destroyed, [&table, object] { table.remove(object); });
    table.insert(object, responder);
}

} // namespace

ActionRouter::ActionRouter(QObject* parent)
    : QObject(parent)
{
    // The first router made becomes the shared one; later ones leave it in place.
    if (!sharedRouter)
        sharedRouter = this;
    // A filter on the application object sees events for widgets in all windows. Without an
    // application there is nothing to filter.
    if (qApp)
        qApp->installEventFilter(this);
}

ActionRouter::~ActionRouter()
{
    if (sharedRouter == this)
        sharedRouter = nullptr;
}

ActionRouter& ActionRouter::shared()
{
    // Owned by the application and deleted with it; the destructor then clears the pointer, so it
    // does not dangle.
    if (!sharedRouter)
        sharedRouter = new ActionRouter(qApp);
    return *sharedRouter;
}

void ActionRouter::setSelector(QAction* item, const QByteArray& action)
{
    item->setProperty(selectorProperty, action);
}

QByteArray ActionRouter::selector(const QAction* item)
{
    return item ? item->property(selectorProperty).toByteArray() : QByteArray();
}

void ActionRouter::setItemKind(QAction* item, ItemKind kind)
{
    item->setProperty(kindProperty, static_cast<int>(kind));
}

ActionRouter::ItemKind ActionRouter::itemKind(const QAction* item)
{
    const QVariant kind = item->property(kindProperty);
    // An item without a stored kind counts as a menu item, so ordinary menu actions need no
    // marking.
    return kind.isValid() ? static_cast<ItemKind>(kind.toInt()) : ItemKind::MenuItem;
}

void ActionRouter::setTarget(QAction* item, Responder* target)
{
    keepResponder(explicitTargets(), item, target);
}

Responder* ActionRouter::target(const QAction* item)
{
    return explicitTargets().value(item, nullptr);
}

void ActionRouter::setTag(QAction* item, qint64 tag)
{
    item->setProperty(tagProperty, tag);
}

qint64 ActionRouter::tag(const QAction* item)
{
    return item ? item->property(tagProperty).toLongLong() : 0;
}

void ActionRouter::setMenuDelegate(QMenu* menu, Responder* delegate)
{
    keepResponder(menuDelegates(), menu, delegate);
}

Responder* ActionRouter::menuDelegate(const QMenu* menu)
{
    return menuDelegates().value(menu, nullptr);
}

void ActionRouter::forgetMenuDelegate(const Responder* delegate)
{
    auto& delegates = menuDelegates();
    // One responder may serve several menus, so the whole table is searched. erase() already
    // returns the following entry, hence no separate increment.
    for (auto it = delegates.begin(); it != delegates.end();)
        it = it.value() == delegate ? delegates.erase(it) : std::next(it);
}

void ActionRouter::setApplicationDelegate(Responder* delegate)
{
    m_delegate = delegate;
}

Responder* ActionRouter::applicationDelegate() const
{
    return m_delegate;
}

void ActionRouter::setFallbackWindow(QWidget* window)
{
    m_fallbackWindow = window;
}

QList<Responder*> ActionRouter::responderChain(QWidget* start) const
{
    // Without a start the search falls back in steps: the focus widget, the active window's
    // remembered focus widget, the active window itself, then the same two choices for the
    // fallback window.
    if (!start)
        start = QApplication::focusWidget();
    if (!start && QApplication::activeWindow())
        start = QApplication::activeWindow()->focusWidget() ? QApplication::activeWindow()->focusWidget()
                                                            : QApplication::activeWindow();
    if (!start && m_fallbackWindow)
        start = m_fallbackWindow->focusWidget() ? m_fallbackWindow->focusWidget() : m_fallbackWindow.data();

    QList<Responder*> chain;
    // Stops at the first window, so a dialog's actions do not reach the responders of its parent
    // window. The application delegate can still take them.
    for (QWidget* widget = start; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (auto* responder = dynamic_cast<Responder*>(widget))
            chain.append(responder);
        // The widget comes before its controller. The check for duplicates matters when one
        // controller is attached to several widgets on the way, or a widget is its own.
        if (auto* controller = Responder::responderForView(widget); controller && !chain.contains(controller))
            chain.append(controller);
    }
    if (m_delegate && !chain.contains(m_delegate))
        chain.append(m_delegate);
    return chain;
}

Responder* ActionRouter::targetForAction(const QByteArray& action, Responder* to, QObject* sender, QWidget* start) const
{
    // An explicit target is returned without asking whether it implements the action, so
    // validate() and sendAction() check that themselves.
    if (to)
        return to;
    if (action.isEmpty())
        return nullptr;
    for (Responder* responder : responderChain(start)) {
        // A responder and then its supplemental target are tried before moving outwards, so a
        // nearer supplemental target wins over a farther responder.
        if (responder->respondsToAction(action))
            return responder;
        if (Responder* supplemental = responder->supplementalTarget(action, sender);
            supplemental && supplemental->respondsToAction(action))
            return supplemental;
    }
    return nullptr;
}

bool ActionRouter::validate(QAction* item, QWidget* start)
{
    if (!item)
        return false;
    const QByteArray action = selector(item);
    bool enabled = true;
    if (!action.isEmpty()) {
        Responder* receiver = targetForAction(action, target(item), item, start);
        if (!receiver || !receiver->respondsToAction(action)) {
            enabled = false;
        } else {
            // The kind decides which validation method of the receiver is asked, and its answer
            // becomes the enabled state.
            switch (itemKind(item)) {
            case ItemKind::MenuItem:
                enabled = receiver->validateMenuItem(item);
                break;
            case ItemKind::ToolbarItem:
                enabled = receiver->validateToolbarItem(item);
                break;
            case ItemKind::Other:
                enabled = receiver->validateUserInterfaceItem(item);
                break;
            }
        }
    }
    item->setEnabled(enabled);
    return enabled;
}

void ActionRouter::validateAll(const QList<QAction*>& items)
{
    for (QAction* item : items)
        validate(item);
}

bool ActionRouter::sendAction(const QByteArray& action, Responder* to, QObject* sender, QWidget* start)
{
    Responder* receiver = targetForAction(action, to, sender, start);
    // The enabled state is not consulted here; a direct caller reaches the receiver even if
    // validation would refuse.
    if (!receiver || !receiver->respondsToAction(action))
        return false;
    receiver->performAction(action, sender);
    // The action may have changed what other items depend on, so the toolbar is checked again.
    setNeedsToolbarValidation();
    return true;
}

void ActionRouter::install(QAction* item)
{
    // A second connection would perform the action twice for one click, so the mark lets repeated
    // calls pass without effect.
    if (!item || item->property(installedProperty).toBool())
        return;
    item->setProperty(installedProperty, true);
    m_installed.append(item);
    // Selector and target are read when the item fires, so changes made after installation count.
    // An item without a selector is left to its other connections.
    connect(item, &QAction::triggered, this, [this, item] {
        const QByteArray action = selector(item);
        if (!action.isEmpty())
            sendAction(action, target(item), item);
    });
}

void ActionRouter::attachMenu(QMenu* menu)
{
    if (!menu || menu->property(installedProperty).toBool())
        return;
    // Marked before going through the items, so a menu met again during the recursion is skipped.
    menu->setProperty(installedProperty, true);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        if (item->menu())
            attachMenu(item->menu());
        install(item);
    }
}

void ActionRouter::attachMenuBar(QMenuBar* menuBar)
{
    // Top-level entries without a menu are passed over and not installed.
    for (QAction* item : menuBar->actions()) {
        if (item->menu())
            attachMenu(item->menu());
    }
}

void ActionRouter::validateMenu(QMenu* menu)
{
    // The delegate runs first because it may add or replace items; the list is read afterwards.
    // For items already known, attaching and installing return at once, so repeated opening adds
    // no connections.
    if (Responder* delegate = menuDelegate(menu))
        delegate->menuNeedsUpdate(menu);
    // Items added while the menu is filled on demand are routed too.
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        if (item->menu())
            attachMenu(item->menu());
        install(item);
        validate(item);
    }
}

void ActionRouter::attachToolbarItem(QAction* item)
{
    if (!item)
        return;
    // The kind belongs to the action, not to the place it is shown: an action also used in a menu
    // is validated as a toolbar item there too.
    setItemKind(item, ItemKind::ToolbarItem);
    install(item);
    m_toolbarItems.append(item);
    setNeedsToolbarValidation();
}

void ActionRouter::validateToolbarItems()
{
    // Cleared before the items are asked, so a request made during their validation schedules a
    // new pass instead of being lost.
    m_toolbarValidationPending = false;
    // Pointers to deleted actions have turned null and are dropped here.
    m_toolbarItems.removeAll(nullptr);
    for (const QPointer<QAction>& item : std::as_const(m_toolbarItems))
        validate(item);
}

void ActionRouter::setNeedsToolbarValidation()
{
    // Requests are merged: a mouse release and the focus change it brings, handled before the
    // timer fires, lead to one pass. The zero timer runs it after the current event has been dealt
    // with.
    if (m_toolbarValidationPending || m_toolbarItems.isEmpty())
        return;
    m_toolbarValidationPending = true;
    QTimer::singleShot(0, this, &ActionRouter::validateToolbarItems);
}

bool ActionRouter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        validateShortcutsMatching(event);
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
        setNeedsToolbarValidation();
        break;
    default:
        break;
    }
    // Events are observed and passed on, not consumed.
    return QObject::eventFilter(watched, event);
}

void ActionRouter::validateShortcutsMatching(QEvent* event)
{
    // Runs before the shortcut map looks for an enabled action, so the action's state is current when it fires.
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // A modifier pressed alone, or a key without a code, selects no action, so the search through
    // the installed items is spared.
    switch (keyEvent->key()) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return;
    default:
        break;
    }
    // The same event travels from the focus widget up to its window; validate once.
    const LastShortcut seen{event, keyEvent->timestamp(), keyEvent->key(), keyEvent->modifiers()};
    // The address alone would not do, since a later event may be created at the same place;
    // timestamp, key and modifiers tell them apart. The stored pointer is compared, not followed.
    if (seen == m_lastShortcut)
        return;
    m_lastShortcut = seen;
    // A character typed with Shift ("+" and "?" on many layouts) is matched by the shortcut map with and without
    // the Shift that produced it ("Ctrl++" fires on Ctrl+Shift+=), so both forms are validated.
    const int modifiers = static_cast<int>(keyEvent->modifiers() & ~Qt::KeypadModifier);
    // The keypad flag is removed so that a keypad key matches a shortcut written without it. If
    // Ctrl+Shift+= arrives as the plus key, the list holds Ctrl+Shift++ and then Ctrl++.
    QList<QKeySequence> pressed{QKeySequence(modifiers | keyEvent->key())};
    if (modifiers & Qt::ShiftModifier)
        pressed.append(QKeySequence((modifiers & ~Qt::ShiftModifier) | keyEvent->key()));
    m_installed.removeAll(nullptr);
    for (const QPointer<QAction>& item : std::as_const(m_installed)) {
        const QList<QKeySequence> shortcuts = item->shortcuts();
        const bool matches = std::any_of(shortcuts.begin(), shortcuts.end(), [&](const QKeySequence& shortcut) {
            return std::any_of(pressed.begin(), pressed.end(), [&](const QKeySequence& sequence) {
                // A shortcut of several strokes is no exact match for this single one, so it is
                // not validated here.
                return shortcut.matches(sequence) == QKeySequence::ExactMatch;
            });
        });
        if (matches)
            validate(item);
    }
}
