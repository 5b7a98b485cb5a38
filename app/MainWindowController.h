#pragma once

#include "platform/photos/PHAssetCollection.h"
#include "ui/base/WindowNotifier.h"
#include "platform/actions/Responder.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class InspectorViewController;
class MainSidebarViewController;
class MainSplitViewController;
class MainTitlebarAccessoryViewController;
class MainViewerViewController;
class MainWindow;
class NotifierWindowController;
class QAction;
class QPropertyAnimation;
class QToolBar;
class QWidget;
class SplitViewItem;

namespace Dispatch {
class DelayedCall;
}

// Owns the main window: the three columns (sidebar, viewer, inspector) with the inspector following the viewer's
// selection, the toolbar, the titlebar accessory and the short notices shown over the window. Menu and toolbar
// actions that nobody in the focus chain handles are searched for in the split view and the three columns.
class MainWindowController : public QObject, public Responder, public WindowNotifier {
    Q_OBJECT
public:
    // Runs fn after the delay unless cancelled; tests use their own clock.
    using Scheduler = std::function<std::shared_ptr<Dispatch::DelayedCall>(int milliseconds, std::function<void()> fn)>;

    explicit MainWindowController(QObject* parent = nullptr);
    ~MainWindowController() override;

    // Builds the window on first use.
    MainWindow* window();
    bool isWindowLoaded() const { return !m_window.isNull(); }
    void showWindow(QObject* sender);

    MainSidebarViewController* sidebarViewController() const;
    MainViewerViewController* viewerViewController() const;
    InspectorViewController* inspectorViewController() const;
    MainSplitViewController* mainSplitViewController() const;
    SplitViewItem* sidebarSplitViewItem() const { return m_sidebarSplitViewItem; }
    SplitViewItem* viewerSplitViewItem() const { return m_viewerSplitViewItem; }
    SplitViewItem* inspectorSplitViewItem() const { return m_inspectorSplitViewItem; }
    MainTitlebarAccessoryViewController* titlebarAccessoryViewController() const;
    QAction* titlebarAccessoryViewControllerToggleButton() const;
    bool titlebarAccessoryViewIsHidden() const { return m_titlebarAccessoryViewIsHidden; }
    NotifierWindowController* notifierWindowController() const { return m_notifierWindowController; }
    QToolBar* toolbar() const;

    // The collection chosen in the sidebar (none: nothing chosen); the viewer shows it.
    const PHAssetCollectionPtr& collection() const { return m_collection; }
    void setCollection(const PHAssetCollectionPtr& collection);

    // Toolbar delegate.
    QStringList toolbarDefaultItemIdentifiers() const;
    QStringList toolbarAllowedItemIdentifiers() const;
    QStringList toolbarSelectableItemIdentifiers() const;
    // A new item for the identifier, the viewer's item for the viewer's identifiers, or none.
    QAction* toolbarItemForItemIdentifier(const QString& identifier, bool willBeInsertedIntoToolbar);

    // A transient notice over the window, dismissed 1.2 seconds after the last call.
    void showNotifier(const QString& title, const std::optional<QString>& subtitle, bool warning) override;
    void dismissNotifier();
    QPropertyAnimation* notifierFadeAnimation() const;
    void setScheduler(Scheduler scheduler);

    void toggleInspector();
    void toggleTitlebarAccessory();

    Responder* supplementalTarget(const QByteArray& action, QObject* sender) override;
    bool validateMenuItem(QAction* item) override;
    bool validateToolbarItem(QAction* item) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowDidLoad();
    void applyInitialFrame();
    // Once the window manager has decorated the first window, its size is corrected to keep them on screen.
    void fitFirstFrame();
    void saveFrame();
    void buildToolbar();
    void scheduleSidebarTrackingSeparatorUpdate();
    void updateSidebarTrackingSeparator();
    QAction* makeToolbarItem(const QString& identifier, const QByteArray& action, const QString& label,
                             const QString& paletteLabel, const QString& toolTip, const QString& symbol);
    void syncInspectorAssets();

    QPointer<MainWindow> m_window;
    bool m_fitsFirstFrame = false;
    int m_firstFrameAttempts = 0;
    QPointer<MainSidebarViewController> m_sidebarViewController;
    QPointer<MainViewerViewController> m_viewerViewController;
    QPointer<InspectorViewController> m_inspectorViewController;
    QPointer<MainSplitViewController> m_mainSplitViewController;
    SplitViewItem* m_sidebarSplitViewItem = nullptr;
    SplitViewItem* m_viewerSplitViewItem = nullptr;
    SplitViewItem* m_inspectorSplitViewItem = nullptr;
    PHAssetCollectionPtr m_collection;
    QPointer<MainTitlebarAccessoryViewController> m_titlebarAccessory;
    QPointer<QAction> m_accessoryToggleButton;
    bool m_titlebarAccessoryViewIsHidden = true;
    NotifierWindowController* m_notifierWindowController;
    QPointer<QToolBar> m_toolbar;
    QPointer<QWidget> m_sidebarTrackingSpacer;
    std::shared_ptr<Dispatch::DelayedCall> m_pendingDismiss;
    QPointer<QPropertyAnimation> m_fade;
    Scheduler m_scheduler;
};
