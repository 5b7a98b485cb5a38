#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class Responder;

// Stands in for the responder chain and item validation. A QAction names its action by selector; the router finds
// the receiver by walking focus widget → ancestors (each followed by the controller attached to it) → application
// delegate, asking each responder and its supplemental target. Menus are validated before they open, shortcuts
// before they fire, toolbar items after user input and on request.
class ActionRouter : public QObject {
    Q_OBJECT
public:
    enum class ItemKind { MenuItem, ToolbarItem, Other };

    explicit ActionRouter(QObject* parent = nullptr);
    ~ActionRouter() override;

    // The application's router (made on first use when none was made before).
    static ActionRouter& shared();

    static void setSelector(QAction* item, const QByteArray& action);
    static QByteArray selector(const QAction* item);
    static void setItemKind(QAction* item, ItemKind kind);
    static ItemKind itemKind(const QAction* item);
    // An item with an explicit target sends to it instead of searching the chain.
    static void setTarget(QAction* item, Responder* target);
    static Responder* target(const QAction* item);
    // An item's tag, which validation and actions read (its represented object is QAction::data()).
    static void setTag(QAction* item, qint64 tag);
    static qint64 tag(const QAction* item);

    // A menu's delegate is asked to fill the menu each time before it opens (the menu must be attached).
    static void setMenuDelegate(QMenu* menu, Responder* delegate);
    static Responder* menuDelegate(const QMenu* menu);
    // A responder going away stops being any menu's delegate.
    static void forgetMenuDelegate(const Responder* delegate);

    void setApplicationDelegate(Responder* delegate);
    Responder* applicationDelegate() const;
    // The window searched when no widget has the keyboard focus (the main window).
    void setFallbackWindow(QWidget* window);

    // The chain from a widget outwards; start none means the focus widget (else the fallback window).
    QList<Responder*> responderChain(QWidget* start = nullptr) const;
    // With a target, that target; otherwise the first responder of the chain that implements the action, directly or
    // through its supplemental target.
    Responder* targetForAction(const QByteArray& action, Responder* to, QObject* sender, QWidget* start = nullptr) const;

    // Sets the item's enabled state from its target's validation; an item without an action is enabled and an action
    // nobody implements disables it. Returns the new state.
    bool validate(QAction* item, QWidget* start = nullptr);
    void validateAll(const QList<QAction*>& items);
    // Finds the receiver and performs; false when nobody takes the action.
    bool sendAction(const QByteArray& action, Responder* to, QObject* sender, QWidget* start = nullptr);

    // Routes the item's trigger through the router (once per item).
    void install(QAction* item);
    // Installs every item of the menu and its submenus and validates each menu before it opens.
    void attachMenu(QMenu* menu);
    void attachMenuBar(QMenuBar* menuBar);
    // Toolbar items are validated after user input (coalesced) and by validateToolbarItems().
    void attachToolbarItem(QAction* item);
    void validateToolbarItems();
    void setNeedsToolbarValidation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void validateShortcutsMatching(QEvent* event);
    void validateMenu(QMenu* menu);

    Responder* m_delegate = nullptr;
    QPointer<QWidget> m_fallbackWindow;
    QList<QPointer<QAction>> m_installed;
    QList<QPointer<QAction>> m_toolbarItems;
    bool m_toolbarValidationPending = false;
    struct LastShortcut {
        const QEvent* event = nullptr;
        ulong timestamp = 0;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool operator==(const LastShortcut&) const = default;
    };
    LastShortcut m_lastShortcut;
};
