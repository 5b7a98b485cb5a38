/*
 * Builds the main window on first request and runs it: sidebar, photo viewer and inspector side by
 * side, below a toolbar and a bar that can be hidden. The viewer exists from construction on, the
 * other parts only once the window is loaded, so methods that may run earlier test their pointers.
 * A collection chosen in the sidebar passes through setCollection() to the viewer, whose selection
 * goes on to the inspector. An event filter stores the window's frame and keeps the toolbar
 * separator in line with the sidebar. Brief notices appear in a child window and fade out after a
 * delay.
 */
#include "app/MainWindowController.h"

#include "app/KeywordPanes.h"
#include "app/NamingPanes.h"
#include "app/TrackLogSheetsRegistration.h"

#include "app/MainMenu.h"
#include "app/MainSplitViewController.h"
#include "app/MainTitlebarAccessoryViewController.h"
#include "app/MainWindowToolbarIdentifiers.h"
#include "app/NotifierContentView.h"
#include "app/NotifierWindow.h"
#include "app/NotifierWindowController.h"
#include "app/WindowPlacement.h"
#include "app/ViewerPanes.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/AssetCollection.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHAssetCollection.h"
#include "resources/MorvaneResources.h"
#include "ui/base/ActionForwarding.h"
#include "ui/base/SplitViewItem.h"
#include "ui/base/WindowNotifier.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/sidebar/MainSidebarViewController.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace Ids = MainWindowToolbarIdentifiers;

namespace {

const QString frameAutosaveName = QStringLiteral("MainWindow");
const QString splitAutosaveName = QStringLiteral("MainWindow");
// Counted from the latest notice, since showNotifier() cancels the countdown before it; the fade
// comes on top of this.
constexpr int notifierDismissDelay = 1200;
constexpr int initialSidebarWidth = 220;
constexpr int initialInspectorWidth = 260;
constexpr int notifierFadeDuration = 400;
const QString warningPrefix = QStringLiteral("\u26A0\uFE0F ");

// Gives "NSWindow Frame MainWindow", in the style of AppKit's saved frames. Reading and writing
// both use it, so a change here would lose the stored position.
QString frameKey()
{
    return QStringLiteral("NSWindow Frame ") + frameAutosaveName;
}

QIcon symbolImage(const QString& symbol)
{
    // Done here so that an icon does not depend on other code having registered the resources
    // first.
    MorvaneResources::initialize();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(symbol));
}

// The gap after the sidebar button that ends where the sidebar column ends, with the column's divider line.
class SidebarTrackingSeparator : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        // The line stands on the last pixel column, which updateSidebarTrackingSeparator() brings
        // to the sidebar's edge by setting the width.
        painter.drawLine(width() - 1, 4, width() - 1, height() - 4);
    }
};

} // namespace

// The comma expression runs the four registrations before the viewer is constructed, so that the
// makers they install are in place for anything the viewer builds. Keep the new expression last:
// its value initialises the member.
MainWindowController::MainWindowController(QObject* parent)
    : QObject(parent)
    , m_viewerViewController((registerViewerPanes(), registerKeywordPanes(), registerNamingPanes(),
                               registerTrackLogSheets(), new MainViewerViewController(this)))
    , m_notifierWindowController(new NotifierWindowController(this))
    , m_scheduler(&Dispatch::runAfter)
{
    // Done once only, because the fill functions append to the menu.
    MainMenu::fillSortMenu(m_viewerViewController->sortMenu());
    MainMenu::fillFilterMenu(m_viewerViewController->filterMenu());
    // Notices from the viewer are shown as plain ones, without the warning prefix.
    m_viewerViewController->setNoticePresenter(
        [this](const QString& title, const QString& subtitle) { showNotifier(title, subtitle, false); });
    addActionHandler("toggleInspector:", [this](QObject*) { toggleInspector(); });
    addActionHandler("toggleTitlebarAccessory:", [this](QObject*) { toggleTitlebarAccessory(); });
    // Does nothing itself; having a handler makes this controller count as a receiver of the
    // command.
    addActionHandler("mediaTypeFilter:", [](QObject*) {});
}

MainWindowController::~MainWindowController()
{
    if (m_pendingDismiss)
        m_pendingDismiss->cancel();
    // Comes before the window is deleted, so that a selection change during the teardown cannot
    // call back into this half-destroyed controller.
    if (m_viewerViewController)
        disconnect(m_viewerViewController, nullptr, this, nullptr);
    // The window was made without a parent, so it is freed here; the pointer is null, and the
    // delete does nothing, when window() was never called.
    delete m_window.data();
}

// Null until windowDidLoad() has made the sidebar.
MainSidebarViewController* MainWindowController::sidebarViewController() const
{
    return m_sidebarViewController;
}

MainViewerViewController* MainWindowController::viewerViewController() const
{
    return m_viewerViewController;
}

InspectorViewController* MainWindowController::inspectorViewController() const
{
    return m_inspectorViewController;
}

MainSplitViewController* MainWindowController::mainSplitViewController() const
{
    return m_mainSplitViewController;
}

MainTitlebarAccessoryViewController* MainWindowController::titlebarAccessoryViewController() const
{
    return m_titlebarAccessory;
}

// Null until the toolbar factory has made the item for this button.
QAction* MainWindowController::titlebarAccessoryViewControllerToggleButton() const
{
    return m_accessoryToggleButton;
}

QToolBar* MainWindowController::toolbar() const
{
    return m_toolbar;
}

// Null until the first notice is dismissed; the same animation then serves every later one.
QPropertyAnimation* MainWindowController::notifierFadeAnimation() const
{
    return m_fade;
}

// Creates the window at the first call. The member is set before windowDidLoad() runs, which needs
// it; a nested call during loading therefore gets the same window instead of building a second
// one.
MainWindow* MainWindowController::window()
{
    if (!m_window) {
        m_window = new MainWindow;
        m_window->setWindowTitle(QStringLiteral("Morvane"));
        Responder::attachToView(m_window, this);
        WindowNotifier::registerNotifier(m_window, this, this);
        windowDidLoad();
    }
    return m_window;
}

// Also brings a window that is already open to the front, and names it to the router as the
// fallback each time.
void MainWindowController::showWindow(QObject*)
{
    MainWindow* mainWindow = window();
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
    ActionRouter::shared().setFallbackWindow(mainWindow);
}

// Runs once for each window made. The order counts: all three columns must exist before their
// widths are set, stored widths come after the starting ones, and the toolbar is last because its
// separator is measured against the sidebar.
void MainWindowController::windowDidLoad()
{
    Q_ASSERT(m_window);
    applyInitialFrame();
    m_window->installEventFilter(this);

    m_mainSplitViewController = new MainSplitViewController(this);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    m_sidebarViewController = new MainSidebarViewController(this);
    // The sidebar asks for the current collection through the first function and hands over a new
    // choice through the second, so it needs no knowledge of this class.
    m_sidebarViewController->setWindowController(
        this, [this] { return m_collection; }, [this](const PHAssetCollectionPtr& chosen) { setCollection(chosen); });
    auto sidebar = SplitViewItem::sidebar(m_sidebarViewController);
    sidebar->setMinimumThickness(160);
    sidebar->setHoldingPriority(290);
    sidebar->setCanCollapse(true);
    sidebar->setAllowsFullHeightLayout(true);
    // The item is moved into the split view controller and the local one must not be used again.
    // The returned handle is kept to ask later whether the column is collapsed.
    m_sidebarSplitViewItem = m_mainSplitViewController->addSplitViewItem(std::move(sidebar));

    // setCollection() may have been called before the window existed; if nothing was chosen yet,
    // this passes a null collection.
    m_viewerViewController->showCollection(m_collection);
    auto viewer = SplitViewItem::contentList(m_viewerViewController);
    // The lowest of the three priorities: 280 here, 290 for the sidebar and 300 for the inspector.
    // Only their order relates the columns, so keep it when changing one.
    viewer->setHoldingPriority(280);
    viewer->setCanCollapse(false);
    m_viewerSplitViewItem = m_mainSplitViewController->addSplitViewItem(std::move(viewer));

    m_inspectorViewController = new InspectorViewController(this);
    // Passes on the selection as it is now; the connection made below brings only later changes.
    syncInspectorAssets();
    const AssetCollectionPtr shown = m_viewerViewController->assetCollection();
    // With no collection shown the inspector accepts attributes. setCollection() applies the same
    // rule, so change both together.
    m_inspectorViewController->setAcceptsAssetAttributes(shown ? shown->acceptsAssetAttributes() : true);
    // Every selection change of the viewer reaches the inspector.
    connect(m_viewerViewController, &MainViewerViewController::selectedAssetsChanged, this,
            &MainWindowController::syncInspectorAssets);
    auto inspector = SplitViewItem::make(m_inspectorViewController);
    inspector->setHoldingPriority(300);
    inspector->setCanCollapse(true);
    m_inspectorSplitViewItem = m_mainSplitViewController->addSplitViewItem(std::move(inspector));

    m_titlebarAccessory = new MainTitlebarAccessoryViewController(this);
    // Toggling before the window was loaded changed only the flag, which takes effect here.
    m_titlebarAccessory->setHidden(m_titlebarAccessoryViewIsHidden);
    contentLayout->addWidget(m_titlebarAccessory->view());
    // The stretch gives the split view all the spare height. The bar above has a fixed height and
    // takes no room while hidden.
    contentLayout->addWidget(m_mainSplitViewController->view(), 1);
    m_window->setCentralWidget(content);

    // Starting widths for a first launch; stored ones replace them.
    const int width = m_window->width();
    // In a window 1400 wide the viewer gets 1400 - 220 - 260 = 920. Below 480 the difference would
    // be negative, so qMax() holds it at 0.
    m_mainSplitViewController->splitView()->setSizes({initialSidebarWidth, qMax(0, width - initialSidebarWidth - initialInspectorWidth), initialInspectorWidth});
    m_mainSplitViewController->setAutosaveName(splitAutosaveName);
    // Collapsing the sidebar and dragging its divider both move the edge that the toolbar
    // separator follows.
    connect(m_mainSplitViewController, &SplitViewController::splitViewItemCollapsedChanged, this,
            &MainWindowController::scheduleSidebarTrackingSeparatorUpdate);
    connect(m_mainSplitViewController->splitView(), &QSplitter::splitterMoved, this,
            &MainWindowController::scheduleSidebarTrackingSeparatorUpdate);

    buildToolbar();
    // Gives the new buttons their enabled state and tool tips at once instead of leaving them as
    // made.
    ActionRouter::shared().validateToolbarItems();
}

namespace {

// One rectangle for each screen, without the space reserved by panels or docks.
QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

// The width of the window manager's border on each side: with the outer top at 100 and the
// content's top at 130, the top margin is 30. All four are zero while the frame is unknown, which
// fitFirstFrame() tests with isNull().
QMargins decorationsOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

} // namespace

// Restores the stored "x y width height" if it has exactly four whole numbers and a positive size,
// and otherwise sets up a first launch. A negative x or y is accepted, since a screen may lie to
// the left of or above the primary one.
void MainWindowController::applyInitialFrame()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    Q_ASSERT(primary);
    if (!primary)
        return;
    // A missing value becomes an empty string, which splits into one empty part and so fails the
    // test for four.
    const QStringList stored = UserDefaults::standard().stringForKey(frameKey()).value_or(QString()).split(QLatin1Char(' '));
    if (stored.size() == 4) {
        bool ok[4] = {};
        const QRect frame(stored[0].toInt(&ok[0]), stored[1].toInt(&ok[1]), stored[2].toInt(&ok[2]),
                          stored[3].toInt(&ok[3]));
        if (ok[0] && ok[1] && ok[2] && ok[3] && frame.width() > 0 && frame.height() > 0) {
            // The screens may have changed since the frame was stored, so the present ones are
            // passed along with it.
            m_window->setGeometry(WindowPlacement::restoredFrame(frame, availableAreas(), primary->availableGeometry(),
                                                                 decorationsOf(m_window)));
            return;
        }
    }
    // The whole screen, less what panels take and the window manager's decorations, which are known only once the
    // window is shown: fitFirstFrame() corrects the size then.
    m_fitsFirstFrame = true;
    m_window->setGeometry(WindowPlacement::firstFrame(primary->availableGeometry(), decorationsOf(m_window)));
}

void MainWindowController::fitFirstFrame()
{
    // The window manager tells its decorations a moment after the window is shown, and Qt sends no event for it:
    // look for them for a short while (never, when there are none).
    constexpr int interval = 50;
    // The counter rises only while no decorations are found. The 40th look gives up, after 39
    // waits of 50 ms, so about two seconds in all.
    constexpr int attempts = 40;
    const QMargins decorations = decorationsOf(m_window);
    if (decorations.isNull() && ++m_firstFrameAttempts < attempts) {
        QTimer::singleShot(interval, this, &MainWindowController::fitFirstFrame);
        return;
    }
    // Cleared both on success and on giving up, so that a later Show event does not resize the
    // window again.
    m_fitsFirstFrame = false;
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    // Without decorations the frame set by applyInitialFrame() stands.
    if (screen && !decorations.isNull())
        m_window->setGeometry(WindowPlacement::firstFrame(screen->availableGeometry(), decorations));
}

// Stores the content's rectangle without decorations, matching the setGeometry() that restores it.
// Minimised and full-screen states are skipped, so the last ordinary frame remains for the next
// start.
void MainWindowController::saveFrame()
{
    if (!m_window || m_window->isMinimized() || m_window->isFullScreen())
        return;
    const QRect frame = m_window->geometry();
    // Must stay four whole numbers divided by single spaces, such as "100 80 1400 900", because
    // applyInitialFrame() splits at the space.
    UserDefaults::standard().setObject(
        QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()), frameKey());
}

// Only observes: each event is passed on to the base class, so the window still handles it.
bool MainWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // Keeps a geometry that was set before the window is shown from being stored as if the
            // user had chosen it.
            if (m_window->isVisible())
                saveFrame();
            if (event->type() == QEvent::Resize)
                scheduleSidebarTrackingSeparatorUpdate();
            break;
        case QEvent::Show:
            // The counter is above 0 once a search is waiting on its timer, so hiding and showing
            // the window meanwhile does not start a second one.
            if (m_fitsFirstFrame && m_firstFrameAttempts == 0)
                fitFirstFrame();
            scheduleSidebarTrackingSeparatorUpdate();
            break;
        // The toolbar's contents can shift without any change in the window's size, and the
        // separator's start shifts with them.
        case QEvent::LayoutRequest:
            scheduleSidebarTrackingSeparatorUpdate();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The order is the order on screen. The tracking separator must directly follow the sidebar
// button, as it fills the rest of the sidebar's width.
QStringList MainWindowController::toolbarDefaultItemIdentifiers() const
{
    return {Ids::toggleSidebar,     Ids::sidebarTrackingSeparator, Ids::editKeywords,  Ids::editLocations,
            Ids::loadTrackLog,      Ids::renameAssets,             Ids::flexibleSpace, Ids::toolbarViewModeGroup,
            Ids::flexibleSpace,     Ids::space,                    Ids::toggleHeader,  Ids::toggleInspector};
}

// The default set plus the sort and filter menus.
QStringList MainWindowController::toolbarAllowedItemIdentifiers() const
{
    return {Ids::editKeywords,  Ids::editLocations, Ids::loadTrackLog,    Ids::renameAssets,
            Ids::toolbarViewModeGroup, Ids::sortAssets, Ids::filterAssets, Ids::toggleSidebar,
            Ids::toggleHeader,  Ids::toggleInspector, Ids::sidebarTrackingSeparator, Ids::space,
            Ids::flexibleSpace};
}

// Empty, as no item stays selected the way a tab would.
QStringList MainWindowController::toolbarSelectableItemIdentifiers() const
{
    return {};
}

// The action belongs to this controller, not to the toolbar. QAction has no field for the palette
// label or the symbol's name, so both are kept as dynamic properties.
QAction* MainWindowController::makeToolbarItem(const QString& identifier, const QByteArray& action,
                                               const QString& label, const QString& paletteLabel,
                                               const QString& toolTip, const QString& symbol)
{
    auto* item = new QAction(symbolImage(symbol), label, this);
    item->setObjectName(identifier);
    item->setIconText(label);
    item->setToolTip(toolTip);
    item->setProperty("paletteLabel", paletteLabel);
    // toggleTitlebarAccessory() replaces this name and then loads the icon from it.
    item->setProperty("symbol", symbol);
    ActionRouter::setSelector(item, action);
    ActionRouter::setItemKind(item, ActionRouter::ItemKind::ToolbarItem);
    return item;
}

// Makes a new action at each call, except for sorting, filtering and the view modes: those items
// belong to the viewer and are handed out as they are. Null means that the identifier is unknown
// here or the viewer is gone.
QAction* MainWindowController::toolbarItemForItemIdentifier(const QString& identifier, bool)
{
    if (identifier == Ids::sortAssets)
        return m_viewerViewController ? m_viewerViewController->toolbarSortMenuItem() : nullptr;
    if (identifier == Ids::filterAssets)
        return m_viewerViewController ? m_viewerViewController->toolbarFilterMenuItem() : nullptr;
    if (identifier == Ids::toolbarViewModeGroup)
        return m_viewerViewController ? m_viewerViewController->toolbarViewItemGroup() : nullptr;

    if (identifier == Ids::toggleSidebar)
        return makeToolbarItem(identifier, "toggleSidebar:", tr("Sidebar", "Sidebar toolbar item label"),
                               tr("Show / Hide sidebar", "Sidebar toolbar item palettelabel"),
                               tr("Show / Hide sidebar", "Sidebar toolbar item tool tip"), QStringLiteral("sidebar.left"));
    if (identifier == Ids::toggleTitlebarAccessory) {
        QAction* item = makeToolbarItem(
            identifier, "toggleTitlebarAccessory:", tr("Hide", "Additional accessories toolbar item label"),
            tr("Show / Hide Additional Accessories", "Additional accessories toolbar item palettelabel"),
            tr("Show / Hide Additional Accessories", "Additional accessories toolbar item tool tip"),
            QStringLiteral("menubar.arrow.up.rectangle"));
        // This button names its receiver outright. It is also remembered, so that
        // toggleTitlebarAccessory() can change its text and icon.
        ActionRouter::setTarget(item, this);
        m_accessoryToggleButton = item;
        return item;
    }
    if (identifier == Ids::editKeywords)
        return makeToolbarItem(identifier, "editKeywords:", tr("Keywords", "Keywords toolbar item label"),
                               tr("Show / Hide Keywords Palette", "Keywords toolbar item palettelabel"),
                               tr("Show / Hide Keywords Palette", "Keywords toolbar item tool tip"), QStringLiteral("tag"));
    if (identifier == Ids::editLocations)
        return makeToolbarItem(identifier, "editLocations:", tr("Locations", "Locations toolbar item label"),
                               tr("Show / Hide Geocoding Map", "Locations toolbar item palettelabel"),
                               tr("Show / Hide Geocoding Map", "Locations toolbar item tool tip"), QStringLiteral("map"));
    if (identifier == Ids::loadTrackLog)
        return makeToolbarItem(identifier, "loadTrackLog:", tr("GPX Track", "GPX Track toolbar item label"),
                               tr("Apply GPX Track Locations", "GPX Track toolbar item palettelabel"),
                               tr("Apply GPX Track Locations", "GPX Track toolbar item tool tip"),
                               QStringLiteral("line.diagonal.arrow"));
    if (identifier == Ids::renameAssets)
        return makeToolbarItem(identifier, "renameAssets:", tr("Change Titles", "Change Titles toolbar item label"),
                               tr("Batch Change Titles", "Change Titles toolbar item palettelabel"),
                               tr("Batch Change Titles", "Change Titles toolbar item tool tip"),
                               QStringLiteral("pencil.circle"));
    if (identifier == Ids::toggleInspector)
        return makeToolbarItem(identifier, "toggleInspector:", tr("Info", "Info toolbar item label"),
                               tr("Show / Hide Info", "Info toolbar item palettelabel"),
                               tr("Show / Hide Info", "Info toolbar item tool tip"), QStringLiteral("sidebar.right"));
    return nullptr;
}

void MainWindowController::buildToolbar()
{
    m_toolbar = new QToolBar(m_window);
    m_toolbar->setObjectName(QStringLiteral("MainWindowToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(22, 22));
    // A main window's context menu lists the toggle action of each toolbar; hiding it keeps the
    // user from switching this one off there.
    m_toolbar->toggleViewAction()->setVisible(false);
    m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);
    // The presentation group sits in the middle between the two flexible spaces around it.
    m_toolbar->setProperty("centeredItemIdentifier", Ids::toolbarViewModeGroup);

    for (const QString& identifier : toolbarDefaultItemIdentifiers()) {
        if (identifier == Ids::flexibleSpace || identifier == Ids::space) {
            // QToolBar has no spacer items, so empty widgets stand in: an expanding one takes up
            // spare width, a plain one is 16 pixels wide.
            auto* spacer = new QWidget(m_toolbar);
            spacer->setObjectName(identifier);
            if (identifier == Ids::flexibleSpace)
                spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            else
                spacer->setFixedWidth(16);
            m_toolbar->addWidget(spacer);
            continue;
        }
        if (identifier == Ids::sidebarTrackingSeparator) {
            m_sidebarTrackingSpacer = new SidebarTrackingSeparator(m_toolbar);
            m_sidebarTrackingSpacer->setObjectName(identifier);
            m_toolbar->addWidget(m_sidebarTrackingSpacer);
            continue;
        }
        QAction* item = toolbarItemForItemIdentifier(identifier, true);
        if (!item)
            continue; // the toolbar leaves out what the factory does not know
        m_toolbar->addAction(item);
        // An item without a selector has no command to look up, so the router is not asked to
        // validate it.
        if (!ActionRouter::selector(item).isEmpty())
            ActionRouter::shared().attachToolbarItem(item);
    }
    updateSidebarTrackingSeparator();
}

// One turn may queue several updates; each just measures again. The timer is bound to this object,
// so a waiting call is dropped when the controller is destroyed.
void MainWindowController::scheduleSidebarTrackingSeparatorUpdate()
{
    // After the columns have their sizes for this turn.
    QTimer::singleShot(0, this, &MainWindowController::updateSidebarTrackingSeparator);
}

// Sets the spacer's width so that its right edge meets the sidebar's. The two have different
// parents, so both are measured in window coordinates: a sidebar ending at 220 and a spacer
// starting at 60 give 160.
void MainWindowController::updateSidebarTrackingSeparator()
{
    if (!m_sidebarTrackingSpacer || !m_toolbar || !m_sidebarViewController || !m_window)
        return;
    QWidget* sidebar = m_sidebarViewController->view();
    // A collapsed sidebar counts as ending at 0, whatever width its widget still reports.
    const int sidebarEnd = m_sidebarSplitViewItem && m_sidebarSplitViewItem->isCollapsed()
                               ? 0
                               : sidebar->mapTo(m_window, QPoint(sidebar->width(), 0)).x();
    const int spacerStart = m_sidebarTrackingSpacer->mapTo(m_window, QPoint(0, 0)).x();
    // With the sidebar collapsed the difference is zero or negative, and the spacer shrinks to the
    // one pixel its line needs. Setting an unchanged width asks for no new layout, so the updates
    // come to rest.
    m_sidebarTrackingSpacer->setFixedWidth(qMax(1, sidebarEnd - spacerStart));
}

// Hands over the whole selection rather than a change, so it can be called at any time; before the
// inspector exists it does nothing.
void MainWindowController::syncInspectorAssets()
{
    if (m_inspectorViewController && m_viewerViewController)
        m_inspectorViewController->setSelection(m_viewerViewController->selection());
}

void MainWindowController::setCollection(const PHAssetCollectionPtr& collection)
{
    // Stored even without a window: windowDidLoad() shows it later, and the sidebar reads it back.
    m_collection = collection;
    if (!m_viewerViewController)
        return;
    m_viewerViewController->showCollection(collection);
    if (m_inspectorViewController) {
        // Asked only after showCollection(), since before that the viewer would answer for the
        // previous collection.
        const AssetCollectionPtr shown = m_viewerViewController->assetCollection();
        m_inspectorViewController->setAcceptsAssetAttributes(shown ? shown->acceptsAssetAttributes() : true);
    }
}

void MainWindowController::toggleInspector()
{
    // The state is read from the split view item rather than kept here, so a collapse made in
    // another way is reversed correctly.
    if (m_inspectorViewController && m_mainSplitViewController && m_inspectorSplitViewItem)
        m_inspectorSplitViewItem->setCollapsed(!m_inspectorSplitViewItem->isCollapsed());
}

// The flag is the lasting state; the bar and the button follow it when they exist. The button's
// texts name what the next click will do.
void MainWindowController::toggleTitlebarAccessory()
{
    m_titlebarAccessoryViewIsHidden = !m_titlebarAccessoryViewIsHidden;
    if (m_titlebarAccessory)
        m_titlebarAccessory->setHidden(m_titlebarAccessoryViewIsHidden);
    if (!m_accessoryToggleButton)
        return;
    if (m_titlebarAccessoryViewIsHidden) {
        m_accessoryToggleButton->setIconText(tr("Show", "Additional accessories titlebar accessory view button label"));
        m_accessoryToggleButton->setToolTip(
            tr("Show Additional accessories", "Additional accessories titlebar accessory view button tool tip"));
        m_accessoryToggleButton->setProperty("symbol", QStringLiteral("menubar.arrow.up.rectangle"));
    } else {
        m_accessoryToggleButton->setIconText(tr("Hide", "Additional accessories titlebar accessory view button label"));
        m_accessoryToggleButton->setToolTip(
            tr("Hide Additional accessories", "Additional accessories titlebar accessory view button tool tip"));
        m_accessoryToggleButton->setProperty("symbol", QStringLiteral("menubar.arrow.down.rectangle"));
    }
    m_accessoryToggleButton->setIcon(symbolImage(m_accessoryToggleButton->property("symbol").toString()));
}

// Lets a command reach a column that does not have the focus. The base class's answer wins; after
// it the split view, sidebar, viewer and inspector are offered in that order.
Responder* MainWindowController::supplementalTarget(const QByteArray& action, QObject* sender)
{
    Responder* const baseAnswer = Responder::supplementalTarget(action, sender);
    if (baseAnswer)
        return baseAnswer;
    // Until the window is loaded no column is offered, not even the viewer, which already exists.
    if (!m_mainSplitViewController)
        return nullptr;
    QList<PlatformViewController*> candidates{m_mainSplitViewController};
    if (m_sidebarViewController)
        candidates.append(m_sidebarViewController);
    if (m_viewerViewController)
        candidates.append(m_viewerViewController);
    if (m_inspectorViewController)
        candidates.append(m_inspectorViewController);
    return ActionForwarding::search(nullptr, candidates, action, sender);
}

// The title says what choosing the item would do, so it changes with the panel's state. The
// inspector command stays disabled until the window is loaded; the other commands are accepted as
// they are.
bool MainWindowController::validateMenuItem(QAction* item)
{
    if (ActionRouter::selector(item) == "toggleInspector:") {
        const bool collapsed = m_inspectorSplitViewItem && m_inspectorSplitViewItem->isCollapsed();
        item->setText(collapsed ? tr("Show Info", "Toggle inspector menu item title")
                                : tr("Hide Info", "Toggle inspector menu item title"));
        return m_inspectorViewController && m_mainSplitViewController && m_inspectorSplitViewItem;
    }
    return true;
}

// Changes only the tool tip; the label stays "Info", so the button keeps its width.
bool MainWindowController::validateToolbarItem(QAction* item)
{
    if (ActionRouter::selector(item) == "toggleInspector:") {
        const bool collapsed = m_inspectorSplitViewItem && m_inspectorSplitViewItem->isCollapsed();
        item->setToolTip(collapsed ? tr("Show Info", "Toggle inspector toolbar item tool tip")
                                   : tr("Hide Info", "Toggle inspector toolbar item tool tip"));
    }
    return true;
}

// Affects later notices only; a countdown already running keeps its course. What the scheduler
// returns must be cancellable, or null.
void MainWindowController::setScheduler(Scheduler scheduler)
{
    m_scheduler = std::move(scheduler);
}

// There is one notice at a time: a new call replaces the texts and restarts the countdown. With a
// second call 1000 after the first, the fade begins at 1000 + 1200 = 2200, not at 1200.
void MainWindowController::showNotifier(const QString& title, const std::optional<QString>& subtitle, bool warning)
{
    if (m_pendingDismiss)
        m_pendingDismiss->cancel();
    // The scheduled call may come after this controller is destroyed, so it goes through a
    // QPointer.
    m_pendingDismiss = m_scheduler(notifierDismissDelay, [self = QPointer<MainWindowController>(this)] {
        if (self)
            self->dismissNotifier();
    });

    NotifierWindow* notice = m_notifierWindowController->window();
    if (!notice || !m_window)
        return;
    // A fade left over from the previous notice would go on dimming the new one. Stopping does not
    // emit finished(), so the notice is not hidden, and the opacity is then set back to full.
    if (m_fade)
        m_fade->stop();
    notice->setWindowOpacity(1.0);
    m_window->addChildWindow(notice);

    const QString shownTitle = warning ? warningPrefix + title : title;
    m_notifierWindowController->setTitle(shownTitle);
    m_notifierWindowController->titleTextField()->setText(shownTitle);
    m_notifierWindowController->setSubtitle(subtitle);
    m_notifierWindowController->subtitleTextField()->setText(subtitle.value_or(QString()));

    // Wider notices wrap their subtitle and grow in height instead.
    if (QLayout* layout = notice->layout()) {
        // The new texts have only marked the inner layout; size from them now, not at the next event.
        if (QWidget* content = m_notifierWindowController->contentView())
            content->updateGeometry();
        layout->invalidate();
        layout->activate();
        // The preferred width, held between the minimum and the maximum: a hint of 500 with a
        // maximum of 400 gives 400. The height is then worked out for that width, so wrapped lines
        // fit.
        const int width = qBound(notice->minimumSizeHint().width(), notice->sizeHint().width(), notice->maximumWidth());
        notice->resize(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : notice->sizeHint().height());
    }
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = notice->geometry();
        // Centred on the whole screen that shows the main window, not on the window itself. This
        // comes after the resize, because the centre depends on the final size.
        frame.moveCenter(screen->geometry().center());
        notice->move(frame.topLeft());
    }
    notice->show();
    notice->raise();
}

void MainWindowController::dismissNotifier()
{
    // Keeps the call below from asking for a notice window when none was ever loaded.
    if (!m_notifierWindowController->isWindowLoaded())
        return;
    QPointer<NotifierWindow> notice = m_notifierWindowController->window();
    if (m_window)
        m_window->removeChildWindow(notice);
    if (!m_fade) {
        m_fade = new QPropertyAnimation(notice, "windowOpacity", this);
        m_fade->setDuration(notifierFadeDuration);
        m_fade->setEndValue(0.0);
        // finished() comes only when the fade reaches its end, so a fade stopped by a new notice
        // leaves the window visible.
        connect(m_fade, &QPropertyAnimation::finished, this, [notice] {
            if (notice)
                notice->hide();
        });
    }
    m_fade->stop();
    // Starts from the present opacity, so a dismissal in the middle of a fade goes on from, say,
    // 0.4 instead of jumping back to 1.
    m_fade->setStartValue(notice->windowOpacity());
    m_fade->start();
}
