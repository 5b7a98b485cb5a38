#pragma once

#include "library/LibraryTypes.h"

#include <QDeadlineTimer>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppDelegate;
class MainWindow;
class QAbstractItemView;
class QAction;
class QWidget;

// Drives the running application as its user does: finds widgets by object name, sends Qt Test key and mouse events
// to them, waits for the outcome on the event loop (the library's change queue, the widgets' state) and reads the
// result back through the photo library. A step that does not see what it expects records why; the journey stops.
class JourneyDriver {
public:
    JourneyDriver(AppDelegate& delegate, QString screenshotFolder);

    MainWindow* window() const;
    // The widget of that object name shown in the main window (or inside `within`), waited for.
    QWidget* widget(const QString& objectName, QWidget* within = nullptr);
    template <class T> T* find(const QString& objectName, QWidget* within = nullptr)
    {
        return qobject_cast<T*>(widget(objectName, within));
    }

    // A window of its own of that object name, waited for (none when it never shows).
    QWidget* topLevel(const QString& objectName);
    // Closes a window from its title bar and gives the keys back to the main window, as the window manager does.
    void closeWindow(QWidget* window);
    // Whether a widget of that name shows now (no waiting: for what must be hidden).
    bool isShown(const QString& objectName) const;

    QAbstractItemView* sidebar();
    QAbstractItemView* grid();
    QAbstractItemView* list();
    // The sidebar row with that title (folders are expanded on the way); invalid when there is none.
    QModelIndex sidebarRow(const QString& title);
    QString headerSubtitle();
    QString headerTitle();

    void click(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton);
    void clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton);
    void clickSidebarRow(const QString& title);
    // Presses the left button at `fromAt`, drags past the start distance and on to `toAt` in `to`, and releases
    // there: a drag the platform carries (its own event loop runs while the events arrive).
    void drag(QWidget* from, const QPoint& fromAt, QWidget* to, const QPoint& toAt);
    void key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(QWidget* widget, const QString& text);
    // The key of a menu command (one the main menu has), pressed once the last change has completed: an undo
    // pressed earlier is dropped by design.
    void command(QWidget* widget, const QByteArray& selector, Qt::Key key, Qt::KeyboardModifiers modifiers);
    // Clicks `opener` at `at` (a menu button, a menu bar title) and, in the menu that opens, the item with that text
    // (a menu that runs its own loop is answered from inside it). False when no such item showed.
    bool chooseFromMenu(QWidget* opener, const QPoint& at, const QString& itemText);
    // Opens the main menu that holds the command and clicks its item, as a user without its key does.
    bool chooseMenuCommand(const QByteArray& selector);
    // The main menu's item for a command ("undo:"), as the menu bar holds it.
    QAction* menuItem(const QByteArray& selector) const;

    // A step begins: every wait until the next one shares one guard, so a failing step ends after one guard however
    // many lookups it makes, and what it could not find is noted for its failure line.
    void beginStep();
    QString notes() const { return m_notes.join(QStringLiteral("; ")); }
    // Runs the event loop until `done` holds; the deadline only guards against a hang. A wait inside a wait (a
    // lookup inside an expected state) looks once: the outer wait asks again as events arrive.
    bool waitUntil(const std::function<bool()>& done);
    // Every change handed to the library so far has completed (its undo is registered).
    bool waitForChanges();

    // The photos the shown collection holds, in its order, read through the library.
    AssetList albumPhotos(const QString& title) const;
    // A photo as the library has it now.
    static PHAssetPtr current(const PHAssetPtr& photo);
    static QSet<QString> keywordsOf(const PHAssetPtr& photo);
    // The photos the grid or list shows at those rows.
    AssetList shownPhotos(const std::vector<int>& rows);
    std::vector<int> selectedRows(QAbstractItemView* view) const;

    // Saves the window as it looks now as `name`.png in the screenshot folder (none: no screenshots).
    void screenshot(const QString& name);
    QString screenshotFolder() const { return m_screenshotFolder; }

private:
    void note(const QString& text);
    void activateLikeTheWindowManager();

    AppDelegate& m_delegate;
    QString m_screenshotFolder;
    QDeadlineTimer m_stepGuard{QDeadlineTimer::Forever};
    bool m_waiting = false;
    QStringList m_notes;
};
