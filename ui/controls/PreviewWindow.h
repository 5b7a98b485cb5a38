#pragma once

#include <QPointer>
#include <QWidget>

// A floating panel that never takes the keyboard focus: showing it leaves the active window active, and should the
// window system activate it anyway, activation goes back to the window that had it.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    bool canBecomeKeyWindow() const { return false; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<QWidget> m_previouslyActive;
};
