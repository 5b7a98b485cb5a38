#pragma once

#include "ui/controls/OverlayButton.h"
#include "ui/controls/PhotoSingleImageView.h"
#include "ui/controls/TrackingView.h"
#include "ui/presentation/ViewerPresentationController.h"
#include "ui/window/KeyDownHandler.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class PhotoImageLoader;
class SingleScrollView;

// One photo at a time, large and zoomable: the first selected photo of the collection it is given (the shown
// collection, or a snapshot of its selection). Previous and next move the collection's selection without wrapping,
// and every move is told to the viewer, so what the inspector and the commands act on is the photo on screen.
// Space or a double click goes back to the master presentation, Delete removes the photo, Ctrl+Delete deletes it,
// dragging the photo drags it out, and the zoom commands step the magnification by 1.
class PhotoSingleViewController : public ViewerPresentationController,
                                  public KeyDownHandler,
                                  public PhotoSingleImageViewDraggingDelegate,
                                  public TrackingViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHideNavigationButtonsDelayMs = 500;
    static constexpr int kDragImageSide = 100;

    explicit PhotoSingleViewController(QObject* parent = nullptr);
    ~PhotoSingleViewController() override;

    SingleScrollView* scrollView() const { return m_scrollView; }
    PhotoSingleImageView* imageView() const { return m_imageView; }
    OverlayButton* previousButton() const { return m_previousButton; }
    OverlayButton* nextButton() const { return m_nextButton; }
    std::optional<QString> assetLocalIdentifier() const { return m_assetLocalIdentifier; }
    PhotoImageLoader* imageLoader() const { return m_imageLoader.get(); }

    void loadSelectedAsset();
    void zoomIn();
    void zoomOut();
    void selectPrevious();
    void selectNext();
    void showNavigationButtons();
    void hideNavigationButtons();
    void scheduleHideNavigationButtons();
    bool isHideNavigationButtonsPending() const { return m_hideTimer.isActive(); }
    void updateTopSpacing();

    bool handleKeyDown(QKeyEvent* event) override;
    void beginDraggingImage(PhotoSingleImageView* view, QMouseEvent* mouseDown) override;
    void mouseEnteredWithTrackingView(TrackingView* view, QEvent* event) override;
    void mouseExitedWithTrackingView(TrackingView* view, QEvent* event) override;
    void mouseMovedWithTrackingView(TrackingView* view, QMouseEvent* event) override;

    bool validateMenuItem(QAction* item) override;

    // The drag frame for an image of `imageSize` around the mouse-down point: its longer side 100 points.
    static QRectF dragImageFrame(QSizeF imageSize, QPointF mouseDown);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void assetCollectionWillChange() override;
    void assetCollectionDidChange() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachAssetCollection();
    void pushSelectedAssetsToViewer();
    void viewDidAppear();
    void viewWillDisappear();
    void layoutOverlay();
    void doCommand(const char* selector);

    QPointer<SingleScrollView> m_scrollView;
    QPointer<PhotoSingleImageView> m_imageView;
    QPointer<OverlayButton> m_previousButton;
    QPointer<OverlayButton> m_nextButton;
    QPointer<TrackingView> m_trackingView;
    std::unique_ptr<PhotoImageLoader> m_imageLoader;
    std::optional<QString> m_assetLocalIdentifier;
    QMetaObject::Connection m_assetSelectionObserver;
    QPointer<QWidget> m_registeredWindow; // the main window whose key-down chain holds this controller
    QTimer m_hideTimer;
    int m_topSpacing = 0;
    bool m_appeared = false;
};
