/*
 * Exercises the shared views through real events and geometry. sendMouse builds the mouse events,
 * and small helpers complete the setup: Pane hands the drag handle its view, Counts tallies
 * tracking calls, and CountingCollectionView supplies a simple row layout and records the reloads
 * asked of it. The drawing views are rendered into images, and some of their pixels are compared.
 */
#include "ui/controls/BackgroundView.h"
#include "ui/controls/DragHandle.h"
#include "ui/controls/MVBCollectionView.h"
#include "ui/controls/PreviewWindow.h"
#include "ui/controls/TrackingView.h"

#include "platform/testing/EventPump.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <QStringListModel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The event goes straight to the widget without hit testing, so the position may lie outside it,
// as in a drag that has left the handle.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The pane starts without a parent. Each test puts it in a splitter or a window, which then owns
// and deletes it.
class Pane : public DragHandleDelegate {
public:
    QWidget* pane = new QWidget;
    QWidget* view() const override { return pane; }
};

TEST(DragHandle, DraggingMovesTheFirstDividerAgainstTheDrag)
{
    QSplitter splitter(Qt::Vertical);
    Pane delegate;
    splitter.addWidget(delegate.pane);
    splitter.addWidget(new QWidget);
    splitter.resize(300, 400);
    splitter.setSizes({200, 200});
    auto* handle = new DragHandle(delegate.pane);
    handle->setGeometry(0, 190, 300, 10);
    handle->setDelegate(&delegate);
    splitter.show();
    // Read after showing, because the splitter's own divider takes space and the panes need not be
    // exactly 200 each.
    const int before = splitter.sizes().at(0);

    sendMouse(handle, QEvent::MouseButtonPress, {50, 5}, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, {50, -15}, Qt::LeftButton); // 20 up
    EXPECT_EQ(splitter.sizes().at(0), before - 20);
    // The pane's top edge stays in place, so the handle does too and local positions can be
    // compared: 15 - 5 = 10 below the press gives before + 10.
    sendMouse(handle, QEvent::MouseMove, {50, 15}, Qt::LeftButton); // 30 down
    EXPECT_EQ(splitter.sizes().at(0), before + 10);
    sendMouse(handle, QEvent::MouseButtonRelease, {50, 15}, Qt::NoButton);
    sendMouse(handle, QEvent::MouseMove, {50, 100}, Qt::NoButton); // released: no more resizing
    EXPECT_EQ(splitter.sizes().at(0), before + 10);
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeVerCursor);
}

TEST(DragHandle, ViewOutsideASplitViewMovesNothing)
{
    QWidget window;
    Pane delegate;
    delegate.pane->setParent(&window);
    DragHandle handle(&window);
    handle.setDelegate(&delegate);
    handle.resize(100, 10);
    delegate.pane->resize(100, 80);
    sendMouse(&handle, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    // Moves 45 down. Without a splitter there is no divider to shift, and the pane itself must not
    // be resized instead.
    sendMouse(&handle, QEvent::MouseMove, {5, 50}, Qt::LeftButton);
    EXPECT_EQ(delegate.pane->height(), 80);
}

TEST(PreviewWindow, NeverTakesTheKeyboard)
{
    QWidget main;
    main.show();
    // The main window is active first, so a preview that took the activation would be noticed.
    QApplication::setActiveWindow(&main);
    PreviewWindow preview;
    preview.show();
    pumpEvents();
    EXPECT_FALSE(preview.canBecomeKeyWindow());
    EXPECT_TRUE(preview.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(preview.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // Activation may arrive late from the platform, so this waits for it instead of looking once.
    EXPECT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == &main; }));
}

struct Counts : TrackingViewDelegate {
    int entered = 0, exited = 0, moved = 0;
    void mouseEnteredWithTrackingView(TrackingView*, QEvent*) override { ++entered; }
    void mouseExitedWithTrackingView(TrackingView*, QEvent*) override { ++exited; }
    void mouseMovedWithTrackingView(TrackingView*, QMouseEvent*) override { ++moved; }
};

TEST(TrackingView, ReportsEachEventOnceAfterResizes)
{
    Counts counts;
    TrackingView view;
    view.setDelegate(&counts);
    view.show();
    // A view that set up its tracking anew at each resize without dropping the old one would
    // report an event several times. The sizes run from 100 to 109, so the point (10, 10) is
    // inside throughout.
    for (int i = 0; i < 10; ++i)
        view.resize(100 + i, 100 + i);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&view, &enter);
    sendMouse(&view, QEvent::MouseMove, {10, 10}, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(counts.entered, 1);
    EXPECT_EQ(counts.moved, 1);
    EXPECT_EQ(counts.exited, 1);
    EXPECT_TRUE(view.hasMouseTracking());

    // After the delegate is removed, a move is still delivered to the view but no longer counted.
    view.setDelegate(nullptr);
    sendMouse(&view, QEvent::MouseMove, {12, 12}, Qt::NoButton);
    EXPECT_EQ(counts.moved, 1);
}

// A plain column of 20-point rows on the shared collection view, counting the rows it is asked to reload.
class CountingCollectionView : public MVBCollectionView {
public:
    static constexpr int kRowHeight = 20;
    QList<std::pair<int, int>> reloaded;

    void dataChanged(const QModelIndex& first, const QModelIndex& last, const QVector<int>& roles) override
    {
        // Noted before the base class handles the change, as a pair of first and last row, both
        // included.
        reloaded.append({first.row(), last.row()});
        MVBCollectionView::dataChanged(first, last, roles);
    }
    QRect visualRect(const QModelIndex& index) const override
    {
        return index.isValid() ? QRect(0, index.row() * kRowHeight, viewport()->width(), kRowHeight) : QRect();
    }
    QModelIndex indexAt(const QPoint& point) const override
    {
        // A point at y = 45 is in row 45 / 20 = 2. Negative heights are excluded first, since -5 /
        // 20 rounds to 0 and would name the first row. Below the last row the list model returns
        // an invalid index.
        return model() && point.y() >= 0 ? model()->index(point.y() / kRowHeight, 0) : QModelIndex();
    }
    void scrollTo(const QModelIndex&, ScrollHint) override { }

protected:
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return currentIndex(); }
    // With both offsets at 0 and scrollTo doing nothing, the view never scrolls, so row 0 is at
    // the top of the viewport.
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override { }
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
};

TEST(MVBCollectionView, ReloadsOnlyTheItemsInSight)
{
    QStringListModel model;
    CountingCollectionView view;
    view.setModel(&model);
    view.resize(200, 100);
    view.show();
    view.reloadVisibleItems();
    // An empty model has no item in sight, so no reload may be asked for.
    EXPECT_TRUE(view.reloaded.isEmpty());

    QStringList rows;
    for (int i = 0; i < 100; ++i)
        rows << QStringLiteral("row %1").arg(i);
    model.setStringList(rows);
    // Set before the reload to show below that reloading leaves the current item alone.
    view.setCurrentIndex(model.index(3));
    view.reloadVisibleItems();
    ASSERT_EQ(view.reloaded.size(), 1);
    // A view 100 high holds about five rows of 20, so one range starts at row 0 and ends far short
    // of 99. The last row is not fixed exactly, as a frame takes some of the height.
    EXPECT_EQ(view.reloaded.first().first, 0);
    EXPECT_GT(view.reloaded.first().second, 0);
    EXPECT_LT(view.reloaded.first().second, 99);
    EXPECT_EQ(view.currentIndex().row(), 3);
}

TEST(DrawingViews, PaintWithoutComplaint)
{
    BackgroundView background;
    ColorView color;
    TransparentView transparent;
    TriangleView triangle;
    for (QWidget* view : std::initializer_list<QWidget*>{&background, &color, &transparent, &triangle}) {
        view->resize(20, 20);
        // Rendering calls each view's paint code without showing it on screen.
        EXPECT_FALSE(view->grab().isNull());
    }
    const QImage image = color.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), ColorView::systemBlue());
    // The samples at (18, 2) and (18, 10) lie near the base, inside the triangle, while (2, 2) is
    // in the corner above the point, outside it.
    const QImage arrow = triangle.grab().toImage();
    // The point is at the left; the base is the right edge.
    EXPECT_NE(arrow.pixelColor(18, 2), arrow.pixelColor(2, 2));
    EXPECT_GT(arrow.pixelColor(18, 10).lightness(), arrow.pixelColor(2, 2).lightness());
}

} // namespace
