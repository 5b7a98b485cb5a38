#include "app/tests/journeys/JourneyDriver.h"

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/MainWindowController.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryTask.h"
#include "platform/actions/ActionRouter.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/testing/EventPump.h"
#include "ui/window/MainWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Only a guard against a hang, for a whole step: a loaded machine may take far longer than a quiet one.
constexpr int kGuardMs = 60000;

bool shown(const QWidget* widget)
{
    if (!widget || !widget->isVisible() || !widget->window()->isVisible())
        return false;
    // A collapsed split pane stays visible, at no width or moved out of its parent's bounds.
    for (const QWidget* each = widget; each->parentWidget() && !each->isWindow(); each = each->parentWidget())
        if (!each->geometry().intersects(each->parentWidget()->rect()))
            return false;
    return true;
}

} // namespace

JourneyDriver::JourneyDriver(AppDelegate& delegate, QString screenshotFolder)
    : m_delegate(delegate), m_screenshotFolder(std::move(screenshotFolder))
{
}

MainWindow* JourneyDriver::window() const
{
    MainWindowController* controller = m_delegate.mainWindowController();
    return controller && controller->isWindowLoaded() ? controller->window() : nullptr;
}

QWidget* JourneyDriver::widget(const QString& objectName, QWidget* within)
{
    QWidget* found = nullptr;
    const bool nested = m_waiting;
    const bool seen = waitUntil([&] {
        QWidget* root = within ? within : window();
        if (!root)
            return false;
        for (QWidget* candidate : root->findChildren<QWidget*>(objectName))
            if (shown(candidate)) {
                found = candidate;
                return true;
            }
        return false;
    });
    if (!seen && !nested)
        note(QStringLiteral("no widget \"%1\" shows").arg(objectName));
    return found;
}

QWidget* JourneyDriver::topLevel(const QString& objectName)
{
    QWidget* found = nullptr;
    const bool nested = m_waiting;
    const bool seen = waitUntil([&] {
        for (QWidget* candidate : QApplication::topLevelWidgets())
            if (candidate->objectName() == objectName && candidate->isVisible())
                found = candidate;
        return found != nullptr;
    });
    if (!seen && !nested)
        note(QStringLiteral("no window \"%1\" shows").arg(objectName));
    return found;
}

void JourneyDriver::closeWindow(QWidget* closed)
{
    if (!closed)
        return;
    closed->close();
    activateLikeTheWindowManager();
}

bool JourneyDriver::isShown(const QString& objectName) const
{
    if (!window())
        return false;
    const QList<QWidget*> all = window()->findChildren<QWidget*>(objectName);
    return std::any_of(all.begin(), all.end(), [](const QWidget* candidate) { return shown(candidate); });
}

QAbstractItemView* JourneyDriver::sidebar()
{
    return find<QAbstractItemView>(QStringLiteral("MainSidebarOutlineView"));
}

QAbstractItemView* JourneyDriver::grid()
{
    QWidget* container = widget(QStringLiteral("PhotoGridView"));
    return container ? find<QAbstractItemView>(QStringLiteral("collectionView"), container) : nullptr;
}

QAbstractItemView* JourneyDriver::list()
{
    return find<QAbstractItemView>(QStringLiteral("PhotoListTableView"));
}

QModelIndex JourneyDriver::sidebarRow(const QString& title)
{
    auto* tree = qobject_cast<QTreeView*>(sidebar());
    if (!tree)
        return {};
    QModelIndex found;
    waitUntil([&] {
        const QAbstractItemModel* model = tree->model();
        std::function<QModelIndex(const QModelIndex&)> search = [&](const QModelIndex& parent) -> QModelIndex {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data(Qt::DisplayRole).toString() == title)
                    return index;
                if (model->hasChildren(index)) {
                    if (const QModelIndex inner = search(index); inner.isValid()) {
                        tree->expand(index);
                        return inner;
                    }
                }
            }
            return {};
        };
        found = search({});
        return found.isValid();
    });
    if (!found.isValid() && !m_waiting)
        note(QStringLiteral("no sidebar row \"%1\"").arg(title));
    return found;
}

QString JourneyDriver::headerSubtitle()
{
    auto* label = find<QLabel>(QStringLiteral("subtitle"), widget(QStringLiteral("HeaderView")));
    return label ? label->text() : QString();
}

QString JourneyDriver::headerTitle()
{
    auto* label = find<QLabel>(QStringLiteral("albumTitle"), widget(QStringLiteral("HeaderView")));
    return label ? label->text() : QString();
}

void JourneyDriver::activateLikeTheWindowManager()
{
    // A window manager activates the window below when the active one goes (a sheet that ended); without one
    // (offscreen, a bare virtual display) the hidden window would keep the keys.
    QWidget* active = QApplication::activeWindow();
    if (!window() || (active && active->isVisible()))
        return;
    window()->activateWindow();
    waitUntil([this] { return QApplication::activeWindow() == window(); });
}

void JourneyDriver::click(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    if (!widget)
        return;
    pumpEvents();
    activateLikeTheWindowManager();
    if (button == Qt::RightButton) {
        QTest::mousePress(widget, button, modifiers, at);
        QTest::mouseRelease(widget, button, modifiers, at);
        // A right press asks for the context menu the way the window system does.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at), modifiers);
        QApplication::sendEvent(widget, &menu);
        return;
    }
    QTest::mouseClick(widget, button, modifiers, at);
}

void JourneyDriver::clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    if (!view)
        return;
    const QModelIndex index = view->model()->index(row, 0);
    if (!index.isValid())
        return;
    view->scrollTo(index);
    pumpEvents();
    // A view lays its cells out after a change; the click goes where the cell is drawn once it is there.
    pumpUntil([&] {
        const QRect cell = view->visualRect(index);
        return !cell.isEmpty() && view->indexAt(cell.center()) == index;
    }, int(std::max<qint64>(0, m_stepGuard.remainingTime())));
    click(view->viewport(), view->visualRect(index).center(), modifiers, button);
}

void JourneyDriver::clickSidebarRow(const QString& title)
{
    const QModelIndex index = sidebarRow(title);
    if (!index.isValid())
        return;
    sidebar()->scrollTo(index);
    pumpEvents();
    click(sidebar()->viewport(), sidebar()->visualRect(index).center());
}

namespace {

// What the platform does with a drag it carries: enter, move and drop (or leave) on the target, with the data of
// the drag the source made.
void deliverDrag(QDrag* drag, QWidget* to, const QPoint& toAt)
{
    QMimeData* data = drag->mimeData();
    // Before the platform has taken it, a drag carries no actions yet: what the item views offer.
    const Qt::DropActions actions = drag->supportedActions() == Qt::IgnoreAction
        ? Qt::CopyAction | Qt::MoveAction | Qt::LinkAction
        : drag->supportedActions();
    QDragEnterEvent enter(toAt, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &enter);
    QDragMoveEvent move(toAt, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &move);
    if (move.isAccepted()) {
        QDropEvent drop(toAt, actions, data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(move.dropAction());
        QApplication::sendEvent(to, &drop);
    } else {
        QDragLeaveEvent leave;
        QApplication::sendEvent(to, &leave);
    }
}

QDrag* madeDrag(QWidget* source)
{
    QDrag* drag = nullptr;
    for (QDrag* made : source->window()->findChildren<QDrag*>())
        if (made->mimeData())
            drag = made;
    return drag;
}

} // namespace

void JourneyDriver::drag(QWidget* from, const QPoint& fromAt, QWidget* to, const QPoint& toAt)
{
    if (!from || !to)
        return;
    // The widget that took the press holds the pointer until the release: every move and the release go to it,
    // wherever on the screen the pointer is (a drag reads the screen position; the release, once the drop is
    // done, reaches that widget so that it knows the button is up).
    auto pointer = [from](QEvent::Type type, const QPoint& global) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, from->mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(from, &event);
    };
    auto moveTo = [pointer](QWidget* widget, const QPoint& at) { pointer(QEvent::MouseMove, widget->mapToGlobal(at)); };
    // On a platform that carries drags these arrive while the drag's own loop runs.
    QTimer carried;
    carried.setSingleShot(true);
    QObject::connect(&carried, &QTimer::timeout, to, [to, toAt, moveTo, pointer] {
        moveTo(to, toAt + QPoint(0, 1));
        moveTo(to, toAt);
        pointer(QEvent::MouseButtonRelease, to->mapToGlobal(toAt));
    });
    carried.start(0);
    // The offscreen platform ends every drag at once. A source that announces its drag gets it delivered while the
    // drag is on (as it would be inside the platform's loop); otherwise the drag it made (deleted later) is
    // delivered once the platform has returned.
    bool delivered = false;
    auto deliver = [&] {
        if (delivered || !carried.isActive() || QGuiApplication::platformName() != QLatin1String("offscreen"))
            return;
        if (QDrag* drag = madeDrag(from)) {
            carried.stop();
            delivered = true;
            deliverDrag(drag, to, toAt);
        }
    };
    QMetaObject::Connection announced;
    if (auto* grid = qobject_cast<PhotoGridCollectionView*>(from->parentWidget()))
        announced = QObject::connect(grid, &PhotoGridCollectionView::dragStarted, grid, [&] { deliver(); });
    QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, fromAt);
    const int distance = QApplication::startDragDistance() + 4;
    for (int step = 1; step <= 3; ++step)
        moveTo(from, fromAt + QPoint(distance * step, distance * step) / 3);
    QObject::disconnect(announced);
    deliver();
    if (delivered)
        QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, fromAt);
}

void JourneyDriver::key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // A user's key comes after the event loop has turned since their last action (the viewer hears of a new
    // selection on the next turn).
    pumpEvents();
    activateLikeTheWindowManager();
    if (widget)
        QTest::keyClick(widget, key, modifiers);
}

void JourneyDriver::command(QWidget* widget, const QByteArray& selector, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    waitForChanges();
    if (!menuItem(selector)) {
        note(QStringLiteral("the main menu has no %1").arg(QString::fromLatin1(selector)));
        return;
    }
    // A journey presses the key the menu shows for the command (the desktop may keep the usual one for itself).
    const QKeySequence pressed(int(key) | int(modifiers));
    QList<QKeySequence> keys;
    for (QAction* each : MainMenu::allItems(window()->menuBar()))
        if (ActionRouter::selector(each) == selector)
            keys += each->shortcuts();
    if (!keys.contains(pressed))
        note(QStringLiteral("%1 is not a key of %2 (%3)")
                 .arg(pressed.toString(QKeySequence::PortableText), QString::fromLatin1(selector),
                      QKeySequence::listToString(keys, QKeySequence::PortableText)));
    // The key press itself has the router validate the command (menus validate when they open).
    this->key(widget, key, modifiers);
}

void JourneyDriver::type(QWidget* widget, const QString& text)
{
    pumpEvents();
    activateLikeTheWindowManager();
    if (widget)
        QTest::keyClicks(widget, text);
}

bool JourneyDriver::chooseFromMenu(QWidget* opener, const QPoint& at, const QString& itemText)
{
    if (!opener)
        return false;
    bool chosen = false;
    // Asked again on every turn of whichever loop runs: the menu's own, or this one.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, opener, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;
        for (QAction* item : menu->actions())
            if (item->text() == itemText && item->isEnabled()) {
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
                return;
            }
        note(QStringLiteral("the menu has no enabled item \"%1\"").arg(itemText));
        menu->close();
        chosen = true;
    });
    answer.start(10);
    click(opener, at);
    waitUntil([&] { return chosen && !QApplication::activePopupWidget(); });
    return chosen && !m_notes.contains(QStringLiteral("the menu has no enabled item \"%1\"").arg(itemText));
}

bool JourneyDriver::chooseMenuCommand(const QByteArray& selector)
{
    QAction* item = menuItem(selector);
    QMenuBar* bar = window() ? window()->menuBar() : nullptr;
    if (!item || !bar) {
        note(QStringLiteral("the main menu has no %1").arg(QString::fromLatin1(selector)));
        return false;
    }
    waitForChanges();
    for (QAction* title : bar->actions())
        if (title->menu() && title->menu()->actions().contains(item))
            return chooseFromMenu(bar, bar->actionGeometry(title).center(), item->text());
    note(QStringLiteral("%1 is not in a menu of the menu bar").arg(QString::fromLatin1(selector)));
    return false;
}

QAction* JourneyDriver::menuItem(const QByteArray& selector) const
{
    if (!window() || !window()->menuBar())
        return nullptr;
    for (QAction* item : MainMenu::allItems(window()->menuBar()))
        if (ActionRouter::selector(item) == selector)
            return item;
    return nullptr;
}

void JourneyDriver::beginStep()
{
    m_stepGuard = QDeadlineTimer(kGuardMs);
    m_notes.clear();
}

void JourneyDriver::note(const QString& text)
{
    if (!m_notes.contains(text))
        m_notes.append(text);
}

bool JourneyDriver::waitUntil(const std::function<bool()>& done)
{
    if (m_waiting)
        return done();
    if (m_stepGuard.isForever())
        beginStep();
    m_waiting = true;
    const bool reached = pumpUntil(done, int(std::max<qint64>(0, m_stepGuard.remainingTime())));
    m_waiting = false;
    return reached;
}

bool JourneyDriver::waitForChanges()
{
    const bool nested = m_waiting;
    const bool done = waitUntil([] {
        for (const auto& task : PhotoLibraryTask::tasks())
            if (!task->isReady())
                return false;
        return true;
    });
    if (!done && !nested)
        note(QStringLiteral("a change to the library did not complete"));
    return done;
}

AssetList JourneyDriver::albumPhotos(const QString& title) const
{
    for (const PHAssetCollectionPtr& album :
         PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::Album, PHAssetCollectionSubtype::Any, {}))
        if (album->localizedTitle() == title) {
            AssetList photos;
            for (const PHAssetPtr& photo : PHAsset::fetchAssets(
                     *album, PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(*album, PhotoLibraryManager::makeFetchOptions())))
                photos.push_back(photo);
            return photos;
        }
    return {};
}

PHAssetPtr JourneyDriver::current(const PHAssetPtr& photo)
{
    const AssetList found = PhotoLibraryManager::fetchAssetsByLocalIdentifier({photo->localIdentifier()});
    return found.empty() ? nullptr : found.front();
}

QSet<QString> JourneyDriver::keywordsOf(const PHAssetPtr& photo)
{
    const PHAssetPtr now = current(photo);
    return now ? PHAssetExtension::morvaneFetchKeywordTitles(*now).value_or(QSet<QString>()) : QSet<QString>();
}

AssetList JourneyDriver::shownPhotos(const std::vector<int>& rows)
{
    QAbstractItemView* view = grid();
    QStringList identifiers;
    for (int row : rows)
        identifiers.append(view->model()->index(row, 0).data(AssetCollectionItemModel::LocalIdentifierRole).toString());
    return PhotoLibraryManager::fetchAssetsByLocalIdentifier(identifiers);
}

std::vector<int> JourneyDriver::selectedRows(QAbstractItemView* view) const
{
    std::vector<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void JourneyDriver::screenshot(const QString& name)
{
    if (m_screenshotFolder.isEmpty() || !window())
        return;
    pumpEvents();
    QDir().mkpath(m_screenshotFolder);
    QPixmap shot = window()->grab();
    // Sheets, panels and an open menu are windows of their own: drawn where they stand over the main window.
    QPainter painter(&shot);
    // A sheet over a sheet comes after the one it stands on.
    std::vector<std::pair<int, QWidget*>> above;
    for (QWidget* each : QApplication::topLevelWidgets()) {
        int depth = 0;
        QWidget* below = each->parentWidget();
        for (; below && below != window(); below = below->parentWidget())
            ++depth;
        if (below && each->isVisible() && !each->inherits("QMenu"))
            above.emplace_back(depth, each);
    }
    std::stable_sort(above.begin(), above.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, each] : above)
        painter.drawPixmap(window()->mapFromGlobal(each->mapToGlobal(QPoint())), each->grab());
    if (QWidget* popup = QApplication::activePopupWidget())
        painter.drawPixmap(window()->mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
    painter.end();
    shot.save(QDir(m_screenshotFolder).filePath(name + QStringLiteral(".png")));
}
