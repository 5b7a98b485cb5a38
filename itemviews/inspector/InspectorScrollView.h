#pragma once

#include <QMargins>
#include <QPointer>
#include <QScrollArea>

// The scroll view around the inspector's fields. Whenever its content insets are set, the space kept at the
// bottom of the content (`bottomSpaceLayoutConstraint`, a spacer whose height plays the constraint's constant)
// becomes the top inset plus the bottom inset; without a spacer only the insets change.
class InspectorScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit InspectorScrollView(QWidget* parent = nullptr);

    QWidget* bottomSpaceLayoutConstraint() const { return m_bottomSpace; }
    void setBottomSpaceLayoutConstraint(QWidget* spacer) { m_bottomSpace = spacer; }

    QMargins contentInsets() const { return m_insets; }
    void setContentInsets(const QMargins& insets);

private:
    QPointer<QWidget> m_bottomSpace;
    QMargins m_insets;
};
