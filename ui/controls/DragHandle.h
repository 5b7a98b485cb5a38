#pragma once

#include <QWidget>

// The controller whose view a drag handle resizes.
class DragHandleDelegate {
public:
    virtual ~DragHandleDelegate() = default;
    virtual QWidget* view() const = 0;
};

// A horizontal bar that the user drags to resize a pane of the split view that holds the delegate's view: dragging
// up by d moves the first divider up by d (the pane gets shorter), dragging down makes it taller.
class DragHandle : public QWidget {
    Q_OBJECT
public:
    explicit DragHandle(QWidget* parent = nullptr);

    // Not owned; set it back to none before it goes.
    void setDelegate(DragHandleDelegate* delegate) { m_delegate = delegate; }
    DragHandleDelegate* delegate() const { return m_delegate; }

    // Moves the divider for a drag of dy points upwards (window coordinates grow upwards in this rule).
    void dragBy(int dy);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DragHandleDelegate* m_delegate = nullptr;
    bool m_dragging = false;
    int m_previousY = 0;
};
