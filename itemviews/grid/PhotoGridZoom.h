#pragma once

class PhotoGridCollectionView;
class QEvent;
class QWheelEvent;

// A pinch or Ctrl+wheel over the grid changes the layout's zoom.
class PhotoGridZoom {
public:
    explicit PhotoGridZoom(PhotoGridCollectionView& view);

    void zoomBy(double delta);
    // True when the event zoomed (and was accepted).
    bool wheel(QWheelEvent* event);
    bool nativeGesture(QEvent* event);

private:
    PhotoGridCollectionView& m_view;
};
