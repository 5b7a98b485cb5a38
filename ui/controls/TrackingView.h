#pragma once

#include "ui/controls/BackgroundView.h"

#include <QPointer>

class QMouseEvent;
class TrackingView;

// Told when the mouse enters, leaves or moves over a tracking view.
class TrackingViewDelegate {
public:
    virtual ~TrackingViewDelegate() = default;
    virtual void mouseEnteredWithTrackingView(TrackingView* view, QEvent* event) = 0;
    virtual void mouseExitedWithTrackingView(TrackingView* view, QEvent* event) = 0;
    virtual void mouseMovedWithTrackingView(TrackingView* view, QMouseEvent* event) = 0;
};

// A background view that reports the mouse over it to its delegate (the single-photo view shows and hides its
// navigation buttons with it). Each event reaches the delegate once, however often the view was resized.
class TrackingView : public BackgroundView {
    Q_OBJECT
public:
    explicit TrackingView(QWidget* parent = nullptr);

    // The delegate is not owned; set it back to none before it goes.
    void setDelegate(TrackingViewDelegate* delegate) { m_delegate = delegate; }
    TrackingViewDelegate* delegate() const { return m_delegate; }

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void enterEvent(QEnterEvent* event) override;
#else
    void enterEvent(QEvent* event) override;
#endif
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TrackingViewDelegate* m_delegate = nullptr;
};
