#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class Responder;
class SingleScrollView;

// Hears of every change of a scroll view's visible area (the compare view keeps its two sides in step with it).
class SingleScrollViewMagnificationDelegate {
public:
    virtual ~SingleScrollViewMagnificationDelegate() = default;
    virtual void syncScrollViews(SingleScrollView* scrollView) = 0;
};

// The magnifying scroll view that holds one photo. Its document view is as large as the visible area at
// magnification 1 and is scaled by the magnification; the visible area (the clip view's bounds, in document
// coordinates) follows CenteringClipView's rule. A press followed within 0.2 s by a drag pans the photo under a
// closed hand; a double click, or a pinch-in below 95 %, sends the double action.
class SingleScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr qint64 kPanLookAheadMs = 200;
    static constexpr qreal kPinchBackMagnification = 0.95;

    explicit SingleScrollView(QWidget* parent = nullptr);
    ~SingleScrollView() override;

    // The scroll view owns the document view.
    void setDocumentView(QWidget* view);
    QWidget* documentView() const { return m_documentView; }
    // The document's frame, in its own coordinates: the visible area's size at magnification 1.
    QSizeF documentSize() const { return m_documentSize; }

    qreal magnification() const { return m_magnification; }
    // Within the limits; the centre of the visible area stays where it is.
    void setMagnification(qreal magnification);
    // Within the limits; the document point stays under the same place of the view.
    void setMagnification(qreal magnification, QPointF centeredAtPoint);
    qreal minMagnification() const { return m_minMagnification; }
    qreal maxMagnification() const { return m_maxMagnification; }
    void setMinMagnification(qreal value);
    void setMaxMagnification(qreal value);
    bool allowsMagnification() const { return m_allowsMagnification; }
    void setAllowsMagnification(bool allows) { m_allowsMagnification = allows; }

    // The clip view's bounds and the part of the document inside them, in document coordinates.
    QRectF clipBounds() const { return QRectF(m_origin, visibleSize()); }
    QRectF documentVisibleRect() const;
    // Moves the clip view's bounds origin there, as far as the clip view allows.
    void scrollToPoint(QPointF origin);
    // The view follows a scrolled clip view (nothing is left to do here: there are no scroll bars to move).
    void reflectScrolledClipView() { }
    QMarginsF contentInsets() const { return m_contentInsets; }
    void setContentInsets(const QMarginsF& insets);

    // The double action goes to the target, or up the responder chain from this view when there is none.
    Responder* doubleTarget() const;
    void setDoubleTarget(Responder* target);
    QByteArray doubleAction() const { return m_doubleAction; }
    void setDoubleAction(const QByteArray& action) { m_doubleAction = action; }

    // Not owned: the delegate sets it back to none before it goes.
    SingleScrollViewMagnificationDelegate* magnificationDelegate() const { return m_magnificationDelegate; }
    void setMagnificationDelegate(SingleScrollViewMagnificationDelegate* delegate) { m_magnificationDelegate = delegate; }

    bool isMouseDown() const { return m_isMouseDown; }
    std::optional<QPointF> mouseDragStart() const { return m_mouseDragStart; }
    std::optional<QPointF> documentOriginDragStart() const { return m_documentOriginDragStart; }

    // Milliseconds of a steady clock; tests stand in their own to hold a press longer than the look-ahead.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    // The visible area moved or changed size or magnification.
    void boundsChanged();
    // The document's own frame changed (the view was resized), not merely its magnification.
    void documentSizeChanged();

protected:
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF visibleSize() const;
    qreal pixelsPerUnit() const;
    // Constrains the proposed bounds, moves and scales the document view, and tells the delegate.
    void setBounds(QPointF origin, qreal magnification);
    void layoutDocumentView();
    bool magnify(qreal delta, QPointF viewportPosition);
    void sendDoubleAction();
    qint64 now() const;

    QPointer<QWidget> m_documentView;
    QSizeF m_documentSize;
    QPointF m_origin;
    qreal m_magnification = 1.0;
    qreal m_minMagnification = 0.5;
    qreal m_maxMagnification = 10.0;
    bool m_allowsMagnification = true;
    QMarginsF m_contentInsets;

    Responder* m_doubleTarget = nullptr;
    QPointer<QObject> m_doubleTargetObject; // guards m_doubleTarget when it is a QObject
    QByteArray m_doubleAction;
    SingleScrollViewMagnificationDelegate* m_magnificationDelegate = nullptr;

    std::optional<QPointF> m_mouseDragStart;
    std::optional<QPointF> m_documentOriginDragStart;
    bool m_isMouseDown = false;
    // The press waiting for the look-ahead's answer: a drag in time pans, anything else is an ordinary click.
    std::optional<QPointF> m_pendingPress;
    qint64 m_pendingPressTime = 0;
    int m_clickCount = 0;
    std::function<qint64()> m_clock;
};
