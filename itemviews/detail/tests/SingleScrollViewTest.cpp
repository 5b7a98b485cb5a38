/*
 * Drives a real SingleScrollView, shown in a 400 by 300 window around a picture of the same size,
 * with synthetic mouse, double-click and pinch events. The checks cover its clip rectangle,
 * magnification, cursor and the action it sends. Each test builds its own Fixture, which replaces
 * the view's clock with a plain number, so tests advance time by adding to it instead of waiting.
 * Clip rectangles are in document points and mouse positions in viewport pixels; the two differ by
 * the magnification.
 */
#include "itemviews/detail/SingleScrollView.h"

#include "ui/images/PhotoImageView.h"
#include "itemviews/detail/tests/DetailInput.h"
#include "platform/actions/Responder.h"
#include "platform/testing/EventPump.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace DetailInput;

// Answers the double action the way the viewer would, and counts it.
class DoubleActionRecorder : public Responder {
public:
    DoubleActionRecorder() { addActionHandler("showAll:", [this](QObject*) { ++count; }); }
    int count = 0;
};

// The destructor body runs before the members go, so the recorder is detached while both it and
// the window still exist.
struct Fixture {
    QWidget window;
    SingleScrollView* scrollView;
    PhotoImageView* image;
    DoubleActionRecorder recorder;
    qint64 clock = 1000;

    Fixture()
    {
        auto* layout = new QVBoxLayout(&window);
        // Without margins the scroll view gets the whole window, so magnification 1 shows the
        // picture exactly. The numbers in the tests rest on that.
        layout->setContentsMargins(0, 0, 0, 0);
        scrollView = new SingleScrollView;
        image = new PhotoImageView;
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        image->setImage(picture);
        scrollView->setDocumentView(image);
        // The lambda reads the member at each call, so adding to clock between two events changes
        // the time the view sees.
        scrollView->setClock([this] { return clock; });
        layout->addWidget(scrollView);
        Responder::attachToView(&window, &recorder);
        window.resize(400, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~Fixture() { Responder::detachFromView(&window); }
    QWidget* viewport() const { return scrollView->viewport(); }
    // Sends one zoom gesture at the middle of the viewport, with local, window and global
    // positions derived from the same point. The value is a relative change: -0.1 shrinks the
    // magnification by a tenth. sendEvent delivers at once, so the result can be checked right
    // after the call.
    void pinch(qreal value)
    {
        const QPointF at(200, 150);
        QNativeGestureEvent gesture(Qt::ZoomNativeGesture, nullptr, at, QPointF(viewport()->mapTo(&window, at.toPoint())),
                                    QPointF(viewport()->mapToGlobal(at.toPoint())), value, 0, 0);
        QApplication::sendEvent(viewport(), &gesture);
    }
};

TEST(SingleScrollViewTest, ADragStartedWithinTheLookAheadPansAtHalfTheDistanceWhenMagnifiedTwice)
{
    Fixture f;
    f.scrollView->setMagnification(2.0);
    // The origin is read rather than written as a number, so the pan is checked as a difference
    // from wherever the zoom left it.
    const QPointF start = f.scrollView->clipBounds().topLeft();
    EXPECT_EQ(f.scrollView->clipBounds().size(), QSizeF(200, 150));

    press(f.viewport(), QPoint(200, 150));
    f.clock += 150;
    move(f.viewport(), QPoint(160, 130));
    EXPECT_TRUE(f.scrollView->isMouseDown());
    EXPECT_EQ(f.viewport()->cursor().shape(), Qt::ClosedHandCursor);
    // The photo follows the mouse on screen: 40 pixels are 20 document points at magnification 2.
    EXPECT_EQ(f.scrollView->clipBounds().topLeft(), start + QPointF(20, 10));
    // The pan adds up from the press: 80 and 40 pixels in all make 40 and 20 points.
    move(f.viewport(), QPoint(120, 110));
    EXPECT_EQ(f.scrollView->clipBounds().topLeft(), start + QPointF(40, 20));
    release(f.viewport(), QPoint(120, 110));
    EXPECT_FALSE(f.scrollView->isMouseDown());
    EXPECT_EQ(f.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(SingleScrollViewTest, AtMagnificationOneThePhotoCannotBeDraggedAway)
{
    Fixture f;
    press(f.viewport(), QPoint(200, 150));
    // The visible area is as large as the document here, so there is no room to pan and the origin
    // must stay at 0, 0.
    move(f.viewport(), QPoint(120, 90));
    release(f.viewport(), QPoint(120, 90));
    EXPECT_EQ(f.scrollView->clipBounds(), QRectF(0, 0, 400, 300));
    EXPECT_EQ(f.image->geometry(), QRect(0, 0, 400, 300));
}

TEST(SingleScrollViewTest, APressHeldStillOrReleasedInTimeDoesNotPan)
{
    Fixture f;
    f.scrollView->setMagnification(2.0);
    const QPointF start = f.scrollView->clipBounds().topLeft();

    press(f.viewport(), QPoint(200, 150));
    f.clock += 300; // held still longer than the look-ahead
    move(f.viewport(), QPoint(150, 120));
    EXPECT_FALSE(f.scrollView->isMouseDown());
    EXPECT_EQ(f.scrollView->clipBounds().topLeft(), start);
    release(f.viewport(), QPoint(150, 120));

    f.clock += 1000;
    // A press and release without a move must not pan either, nor leave the mouse marked as down.
    press(f.viewport(), QPoint(200, 150));
    release(f.viewport(), QPoint(200, 150));
    EXPECT_FALSE(f.scrollView->isMouseDown());
    EXPECT_EQ(f.scrollView->clipBounds().topLeft(), start);
}

TEST(SingleScrollViewTest, ADoubleClickSendsTheDoubleActionOnlyWhenOneIsSet)
{
    Fixture f;
    doubleClick(f.viewport(), QPoint(100, 100));
    EXPECT_EQ(f.recorder.count, 0);

    f.scrollView->setDoubleAction("showAll:");
    f.clock += 1000;
    doubleClick(f.viewport(), QPoint(100, 100));
    EXPECT_EQ(f.recorder.count, 1);
}

TEST(SingleScrollViewTest, PinchingInBelowNinetyFivePercentSendsTheDoubleActionInsteadOfZooming)
{
    Fixture f;
    f.scrollView->setDoubleAction("showAll:");
    f.scrollView->setMagnification(0.96);
    // The limit is tested against the magnification before the pinch: 0.96 is above 0.95, so this
    // one still zooms, to 0.96 × 0.9 = 0.864, although it ends below the limit.
    f.pinch(-0.1);
    EXPECT_NEAR(f.scrollView->magnification(), 0.864, 1e-9);
    EXPECT_EQ(f.recorder.count, 0);

    f.pinch(-0.1); // now at 0.864: back to the master presentation
    EXPECT_NEAR(f.scrollView->magnification(), 0.864, 1e-9);
    EXPECT_EQ(f.recorder.count, 1);

    // The limit stops only pinching in. Spreading from 0.864 gives 0.864 × 1.5 = 1.296.
    f.pinch(0.5); // spreading zooms in
    EXPECT_NEAR(f.scrollView->magnification(), 1.296, 1e-9);
}

TEST(SingleScrollViewTest, ASmallerPhotoStaysCentredAndALargerOneInsideItsEdges)
{
    Fixture f;
    f.scrollView->setMagnification(0.5);
    // The visible area is twice the document: the document sits in its middle.
    EXPECT_EQ(f.scrollView->clipBounds(), QRectF(-200, -150, 800, 600));
    // In viewport pixels the picture is 400 × 0.5 = 200 wide, which leaves (400 - 200) / 2 = 100
    // on each side, and 75 above and below.
    EXPECT_EQ(f.image->geometry(), QRect(100, 75, 200, 150));

    f.scrollView->setMagnification(4.0);
    // At magnification 4 the view shows 100 by 75 points, so the origin can go no further right
    // than 400 - 100 = 300, and no higher than 0.
    f.scrollView->scrollToPoint(QPointF(1000, -1000));
    EXPECT_EQ(f.scrollView->clipBounds(), QRectF(300, 0, 100, 75));
    f.scrollView->setMagnification(20.0); // beyond the limit
    EXPECT_EQ(f.scrollView->magnification(), f.scrollView->maxMagnification());
}

TEST(SingleScrollViewTest, ZoomingAtAPointKeepsItUnderTheSamePlace)
{
    Fixture f;
    f.scrollView->setMagnification(2.0, QPointF(100, 75));
    // (100, 75) was 100, 75 pixels into the view and still is: the origin is at 50, 37.5.
    EXPECT_EQ(f.scrollView->clipBounds().topLeft(), QPointF(50, 37.5));
}

} // namespace
