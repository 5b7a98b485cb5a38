/*
 * Shows the first selected photo of the current collection and keeps the viewer's selection in
 * step with it. Navigation changes just the collection's selection indexes; the
 * selectionIndexesChanged signal then loads the photo and pushes the selection, so a change made
 * elsewhere follows the same path. Show and Hide events, caught by a filter on the root view,
 * drive appearing and disappearing, which also add and remove the window's key-down handler.
 * Loading and pushing do nothing until the view is loaded and in a window, so viewDidAppear runs
 * both again.
 */
#include "itemviews/detail/PhotoSingleViewController.h"

#include "itemviews/ActionMenuController.h"
#include "itemviews/detail/DetailDragging.h"
#include "itemviews/detail/PhotoSingleKeys.h"
#include "itemviews/detail/SingleScrollView.h"
#include "library/AssetCollection.h"
#include "library/AssetPasteboard.h"
#include "platform/actions/ActionRouter.h"
#include "ui/base/WindowNotifier.h"
#include "ui/controls/OverlayButton.h"
#include "ui/images/PhotoImageLoader.h"
#include "ui/presentation/ViewerPresentationHost.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QDrag>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kButtonWidth = 36;
constexpr int kButtonHeight = 44;
constexpr int kButtonMargin = 12;

} // namespace

PhotoSingleViewController::PhotoSingleViewController(QObject* parent) : ViewerPresentationController(parent)
{
    setObjectName(QStringLiteral("PhotoSingleViewController"));
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideNavigationButtonsDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &PhotoSingleViewController::hideNavigationButtons);
    addActionHandler("zoomIn:", [this](QObject*) { zoomIn(); });
    addActionHandler("zoomOut:", [this](QObject*) { zoomOut(); });
    addActionHandler("selectPreviousAction:", [this](QObject*) { selectPrevious(); });
    addActionHandler("selectNextAction:", [this](QObject*) { selectNext(); });
    // Next and Previous Photo move through what this view shows, so the viewer's selection follows the screen.
    addActionHandler("selectNextImage:", [this](QObject*) { selectNext(); });
    addActionHandler("selectPreviousImage:", [this](QObject*) { selectPrevious(); });
    addActionHandler("moveLeft:", [this](QObject*) { selectPrevious(); });
    addActionHandler("moveRight:", [this](QObject*) { selectNext(); });
}

// The widgets and the window hold plain pointers to this controller and may outlive it, so each is
// told to forget it. The members are guarded pointers and read as null if the widget went first.
PhotoSingleViewController::~PhotoSingleViewController()
{
    if (m_trackingView)
        m_trackingView->setDelegate(nullptr);
    if (m_imageView)
        m_imageView->setDraggingDelegate(nullptr);
    if (auto* window = qobject_cast<MainWindow*>(m_registeredWindow.data()))
        window->removeKeyDownHandler(this);
}

QWidget* PhotoSingleViewController::loadView()
{
    auto* root = new TrackingView;
    root->setObjectName(QStringLiteral("PhotoSingleView"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollView = new SingleScrollView(root);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    // Created without a parent; setDocumentView puts it under the scroll view's viewport, which
    // then owns it.
    m_imageView = new PhotoSingleImageView;
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setScalesUp(true);
    m_scrollView->setDocumentView(m_imageView);
    layout->addWidget(m_scrollView);
    m_previousButton = new OverlayButton(root);
    m_previousButton->setObjectName(QStringLiteral("previousButton"));
    m_previousButton->setText(QStringLiteral("‹"));
    m_previousButton->setToolTip(tr("Previous Photo"));
    m_nextButton = new OverlayButton(root);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setText(QStringLiteral("›"));
    m_nextButton->setToolTip(tr("Next Photo"));
    for (OverlayButton* button : {m_previousButton.data(), m_nextButton.data()}) {
        // A click on a button must not take the focus that viewDidAppear gives to the photo.
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(false);
        button->hide();
    }
    // Clicks go through the named actions registered in the constructor, so buttons, keys and menu
    // commands end in the same selectPrevious and selectNext.
    connect(m_previousButton, &QPushButton::clicked, this, [this] { performAction("selectPreviousAction:", m_previousButton); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { performAction("selectNextAction:", m_nextButton); });
    // The Show, Hide and Resize handling in eventFilter depends on this; without it the view would
    // never load a photo on appearing.
    root->installEventFilter(this);
    return root;
}

void PhotoSingleViewController::viewDidLoad()
{
    ViewerPresentationController::viewDidLoad();
    m_trackingView = qobject_cast<TrackingView*>(view());
    if (m_trackingView)
        m_trackingView->setDelegate(this);
    // A double click or a pinch below 95 % goes back to the master presentation.
    m_scrollView->setDoubleTarget(nullptr);
    m_scrollView->setDoubleAction("showAll:");
    // The lower limit lies under the pinch-back threshold, so a pinch can first bring the photo to
    // 0.9, say, and the next inward pinch then sends showAll: instead of zooming.
    m_scrollView->setMinMagnification(0.5);
    m_scrollView->setMaxMagnification(10.0);
    // The loader works on m_imageView, so it can only be made once loadView has run.
    // loadSelectedAsset uses it without a null test and relies on the view being loaded.
    m_imageLoader = std::make_unique<PhotoImageLoader>(m_imageView);
    m_imageView->setDraggingDelegate(this);
    m_imageView->setContextMenu(ActionMenuController::shared().makeActionMenu(true, m_imageView));
}

bool PhotoSingleViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view()) {
        switch (event->type()) {
        case QEvent::Show:
            // m_appeared pairs the events: a repeated Show does not register the key handler
            // again, and a Hide without an earlier Show does nothing.
            if (!m_appeared) {
                m_appeared = true;
                updateTopSpacing();
                viewDidAppear();
            }
            break;
        case QEvent::Hide:
            if (m_appeared) {
                m_appeared = false;
                viewWillDisappear();
            }
            break;
        case QEvent::Resize:
            // The overlay buttons are not part of the layout, so they have to be placed again on
            // each resize, also before the view has appeared.
            layoutOverlay();
            if (m_appeared)
                updateTopSpacing();
            break;
        default:
            break;
        }
    }
    return ViewerPresentationController::eventFilter(watched, event);
}

void PhotoSingleViewController::layoutOverlay()
{
    if (!m_previousButton || !m_nextButton)
        return;
    const QRect bounds = view()->rect().adjusted(0, m_topSpacing, 0, 0);
    const int y = bounds.center().y() - kButtonHeight / 2;
    m_previousButton->setGeometry(bounds.left() + kButtonMargin, y, kButtonWidth, kButtonHeight);
    // QRect::right() is the last pixel inside, hence the + 1. In a view 800 wide it is 799, so the
    // button starts at 799 - 12 - 36 + 1 = 752 and ends at 787, leaving 12 pixels free.
    m_nextButton->setGeometry(bounds.right() - kButtonMargin - kButtonWidth + 1, y, kButtonWidth, kButtonHeight);
    // The scroll view fills the same area, so the buttons are raised to stay above it.
    m_previousButton->raise();
    m_nextButton->raise();
}

void PhotoSingleViewController::viewDidAppear()
{
    // The buttons that loading makes visible go away after the delay, unless the mouse enters or
    // moves first and stops the timer.
    scheduleHideNavigationButtons();
    loadSelectedAsset();
    pushSelectedAssetsToViewer();
    if (auto* window = MainWindow::of(view())) {
        window->addKeyDownHandler(this);
        // Remembered because the view may no longer be in this window when the handler has to be
        // removed.
        m_registeredWindow = window;
    }
    // Keys and the photo commands reach this view first while it is on screen.
    if (m_imageView)
        m_imageView->setFocus(Qt::OtherFocusReason);
    updateTopSpacing();
}

// Undoes the registration made in viewDidAppear and stops a running load. The connection to the
// collection's selection stays; the next viewDidAppear loads whatever is selected by then.
void PhotoSingleViewController::viewWillDisappear()
{
    if (auto* window = qobject_cast<MainWindow*>(m_registeredWindow.data()))
        window->removeKeyDownHandler(this);
    m_registeredWindow = nullptr;
    if (m_imageLoader)
        m_imageLoader->cancel();
}

void PhotoSingleViewController::updateTopSpacing()
{
    if (!isViewLoaded() || !isViewInWindow())
        return;
    // Room for whatever the window draws over its content; a Qt window's title bar and tool bars never cover it,
    // so this is only non-zero for a view that reaches the top of a main window's central area from above it.
    QWidget* window = view()->window();
    const int top = view()->mapTo(window, QPoint(0, 0)).y();
    int spacing = 0;
    if (top == 0) {
        if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
            spacing = main->centralWidget()->geometry().top();
    }
    // Resizes come here often, so an unchanged spacing leaves the layout alone.
    if (spacing == m_topSpacing)
        return;
    // Stored before layoutOverlay runs, since that reads m_topSpacing to centre the buttons in the
    // remaining height.
    m_topSpacing = spacing;
    if (QLayout* layout = view()->layout())
        layout->setContentsMargins(0, spacing, 0, 0);
    layoutOverlay();
}

void PhotoSingleViewController::assetCollectionWillChange()
{
    // The member holds a single connection, so the old one has to be cut before
    // attachAssetCollection overwrites it; otherwise the former collection would go on triggering
    // loads.
    disconnect(m_assetSelectionObserver);
}

void PhotoSingleViewController::assetCollectionDidChange() { attachAssetCollection(); }

void PhotoSingleViewController::attachAssetCollection()
{
    if (const AssetCollectionPtr collection = assetCollection()) {
        const auto& selection = collection->selectionIndexes();
        // With nothing selected the first photo is chosen. This happens before the signal is
        // connected, so the load and push at the end of the method run once and not also through
        // the signal.
        if ((!selection || selection->isEmpty()) && collection->count() > 0)
            collection->setSelectionIndexes(IndexSet::range(0, 1));
        m_assetSelectionObserver = connect(collection.get(), &AssetCollection::selectionIndexesChanged, this, [this] {
            loadSelectedAsset();
            pushSelectedAssetsToViewer();
        });
    }
    loadSelectedAsset();
    // The photo on screen is what the commands act on, also when this view chose it itself.
    pushSelectedAssetsToViewer();
}

// The single view's photo is picked here: the first selected photo of the collection the viewer gave it.
void PhotoSingleViewController::loadSelectedAsset()
{
    if (!isViewLoaded() || !isViewInWindow())
        return;
    const AssetCollectionPtr collection = assetCollection();
    const AssetList selected = collection ? collection->selectedAssets() : AssetList();
    const auto& selection = collection ? collection->selectionIndexes() : std::optional<IndexSet>();
    // With several photos selected, only the first is shown and its index alone decides which
    // buttons are enabled.
    if (!selected.empty() && selection && !selection->isEmpty()) {
        const int first = selection->first();
        const int count = collection->count();
        const PHAssetPtr photo = selected.front();
        // Compares identifiers rather than pointers, so another object for the same photo is not
        // treated as new. This has to come before the next line, which overwrites the remembered
        // identifier.
        const bool isNew = !m_assetLocalIdentifier || *m_assetLocalIdentifier != photo->localIdentifier();
        m_assetLocalIdentifier = photo->localIdentifier();
        // The loader may report after this controller is gone, so the callback holds a guarded
        // pointer instead of this.
        QPointer<PhotoSingleViewController> self(this);
        m_imageLoader->loadImage(photo, false, PHImageManagerMaximumSize, isNew, [self](bool shown) {
            if (shown)
                return;
            // Queued, so the message is raised from the controller's event loop and not from
            // inside the loader's callback. The view is tested again because things may have
            // changed while the call waited.
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (!self || !self->isViewLoaded())
                        return;
                    if (WindowNotifier* notifier = WindowNotifier::of(self->view()))
                        notifier->showNotifier(tr("Cannot Load Photo"), tr("Internet connection required"), true);
                },
                Qt::QueuedConnection);
        });
        // Neither direction wraps. With 5 photos, index 0 disables previous and index 4 disables
        // next, as 4 < 4 is false; a single photo disables both.
        m_previousButton->setEnabled(first > 0);
        m_nextButton->setEnabled(first < count - 1);
        m_previousButton->setVisible(m_previousButton->isEnabled());
        m_nextButton->setVisible(m_nextButton->isEnabled());
        return;
    }
    // Cancelled before the image is cleared, so the pending load is given up first. Resetting the
    // identifier makes the same photo count as new if it is selected again.
    m_imageLoader->cancel();
    m_assetLocalIdentifier.reset();
    m_imageView->setImage({});
    for (OverlayButton* button : {m_previousButton.data(), m_nextButton.data()}) {
        button->setEnabled(false);
        button->hide();
    }
}

void PhotoSingleViewController::pushSelectedAssetsToViewer()
{
    const AssetCollectionPtr collection = assetCollection();
    // A view outside a window must not change the viewer's selection, which may belong to another
    // presentation at that time.
    if (!isViewLoaded() || !isViewInWindow() || !collection)
        return;
    if (ViewerPresentationHost* viewer = presentationHost())
        viewer->setSelectedAssets(collection->selectedAssets());
}

void PhotoSingleViewController::selectPrevious()
{
    const AssetCollectionPtr collection = assetCollection();
    if (!collection)
        return;
    const auto& selection = collection->selectionIndexes();
    if (!selection || selection->isEmpty()) {
        collection->setSelectionIndexes(IndexSet::range(0, 1));
        return;
    }
    // Several selected photos collapse to one, counted from the first: {3, 4, 5} becomes {2}. At
    // the start max keeps the index at 0, so {0, 1} becomes {0} and {0} stays as it is.
    const IndexSet target = IndexSet::range(std::max(selection->first() - 1, 0), 1);
    // Setting an equal selection is skipped, so a key held down at the end of the collection does
    // not cause repeated work.
    if (*selection != target)
        collection->setSelectionIndexes(target);
}

void PhotoSingleViewController::selectNext()
{
    const AssetCollectionPtr collection = assetCollection();
    if (!collection)
        return;
    const int count = collection->count();
    const auto& selection = collection->selectionIndexes();
    // With no selection, next begins at the last photo. The count test keeps an empty collection
    // from getting index -1.
    if (!selection || selection->isEmpty()) {
        if (count > 0)
            collection->setSelectionIndexes(IndexSet::range(count - 1, 1));
        return;
    }
    // With 5 photos {3} becomes {4}, and {4} stays because min caps the index at 4.
    const IndexSet target = IndexSet::range(std::min(selection->first() + 1, count - 1), 1);
    if (*selection != target)
        collection->setSelectionIndexes(target);
}

// Steps by a fixed 1.0 around the centre of the visible area. The scroll view clamps the result,
// so 9.5 goes to 10.0 rather than 10.5.
void PhotoSingleViewController::zoomIn()
{
    if (m_scrollView)
        m_scrollView->setMagnification(m_scrollView->magnification() + 1.0);
}

// Clamping makes the steps uneven near the lower limit: 1.2 goes to 0.5, and zooming in from there
// gives 1.5.
void PhotoSingleViewController::zoomOut()
{
    if (m_scrollView)
        m_scrollView->setMagnification(m_scrollView->magnification() - 1.0);
}

// Zoom commands are enabled until the limit is reached, so they go grey exactly when clamping
// would leave the magnification unchanged. Other actions count as valid here.
bool PhotoSingleViewController::validateMenuItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    if (action == "zoomIn:")
        return m_scrollView && m_scrollView->magnification() < m_scrollView->maxMagnification();
    if (action == "zoomOut:")
        return m_scrollView && m_scrollView->magnification() > m_scrollView->minMagnification();
    return true;
}

void PhotoSingleViewController::showNavigationButtons()
{
    // Stopping the timer keeps the buttons up while the mouse is over the view; leaving it starts
    // the delay again.
    m_hideTimer.stop();
    for (OverlayButton* button : {m_previousButton.data(), m_nextButton.data()})
        if (button)
            button->setVisible(button->isEnabled());
}

void PhotoSingleViewController::hideNavigationButtons()
{
    m_hideTimer.stop();
    for (OverlayButton* button : {m_previousButton.data(), m_nextButton.data()})
        if (button)
            button->hide();
}

// Starting a running timer begins the full delay anew.
void PhotoSingleViewController::scheduleHideNavigationButtons() { m_hideTimer.start(); }

void PhotoSingleViewController::mouseEnteredWithTrackingView(TrackingView*, QEvent*) { showNavigationButtons(); }
// Moves count as well as entering: the timer may have hidden the buttons while the pointer was
// already inside, and then no new enter event comes.
void PhotoSingleViewController::mouseMovedWithTrackingView(TrackingView*, QMouseEvent*) { showNavigationButtons(); }
void PhotoSingleViewController::mouseExitedWithTrackingView(TrackingView*, QEvent*) { scheduleHideNavigationButtons(); }

void PhotoSingleViewController::doCommand(const char* selector) { performAction(selector, this); }

bool PhotoSingleViewController::handleKeyDown(QKeyEvent* event)
{
    switch (classifySingleKey(event->key(), event->modifiers())) {
    case PhotoSingleKeyAction::ShowAll:
        // The constructor registers no handler for showAll:, deletePhotos: or removeAssets:, so
        // these go to the router without a target, while the arrows are performed by this
        // controller.
        ActionRouter::shared().sendAction("showAll:", nullptr, this);
        return true;
    case PhotoSingleKeyAction::MoveRight:
        doCommand("moveRight:");
        return true;
    case PhotoSingleKeyAction::MoveLeft:
        doCommand("moveLeft:");
        return true;
    case PhotoSingleKeyAction::DeletePhotos:
        ActionRouter::shared().sendAction("deletePhotos:", nullptr, this);
        return true;
    case PhotoSingleKeyAction::RemoveAssets:
        ActionRouter::shared().sendAction("removeAssets:", nullptr, this);
        return true;
    case PhotoSingleKeyAction::NotConsumed:
        break;
    }
    // False tells the caller that the key was not used here.
    return false;
}

QRectF PhotoSingleViewController::dragImageFrame(QSizeF imageSize, QPointF mouseDown)
{
    // Scales so that the longer side becomes 100: 4000 x 3000 gives 0.025 and a frame of 100 x 75,
    // and smaller images are enlarged. The longer side must be above zero because it is the
    // divisor; beginDraggingImage calls this only when there is an image.
    const qreal scale = kDragImageSide / std::max(imageSize.width(), imageSize.height());
    const QSizeF size(imageSize.width() * scale, imageSize.height() * scale);
    return QRectF(mouseDown - QPointF(size.width() / 2, size.height() / 2), size);
}

void PhotoSingleViewController::beginDraggingImage(PhotoSingleImageView* imageView, QMouseEvent* mouseDown)
{
    const AssetCollectionPtr collection = assetCollection();
    const AssetList selected = collection ? collection->selectedAssets() : AssetList();
    // The selection can be empty, for example without a collection, and then no drag starts.
    if (selected.empty() || !imageView)
        return;
    auto* mimeData = new QMimeData;
    // Only the photo on screen is dragged, even when several are selected.
    AssetPasteboard::write({selected.front()}, *mimeData);
    auto* drag = new QDrag(imageView);
    // QDrag takes ownership of the mime data here.
    drag->setMimeData(mimeData);
    const QPointF location = mouseDown->pos();
    if (imageView->hasImage()) {
        const QImage image = imageView->image();
        const QRectF frame = dragImageFrame(QSizeF(image.size()) / image.devicePixelRatio(), location);
        drag->setPixmap(QPixmap::fromImage(image.scaled(frame.size().toSize() * imageView->devicePixelRatioF(),
                                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        drag->setHotSpot((location - frame.topLeft()).toPoint());
    } else {
        drag->setHotSpot(location.toPoint());
    }
    DetailDragging::run(drag);
}
