#pragma once

#include <QByteArray>
#include <QWidget>

class QIcon;
class QMenu;
class QToolButton;

// The segment cell of a toolbar menu control: it keeps the action it is given but answers none, so a click on a
// segment that carries a menu opens the menu at once instead of sending an action.
class ToolbarMenuCell {
public:
    QByteArray action() const { return {}; }
    void setAction(const QByteArray& action) { m_storedAction = action; }
    QByteArray storedAction() const { return m_storedAction; }

private:
    QByteArray m_storedAction;
};

// A segmented control for toolbar items whose segments carry menus; pressing a segment opens its menu.
class ToolbarMenuControl : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarMenuControl(QWidget* parent = nullptr);

    int addSegment(const QIcon& icon, const QString& toolTip, QMenu* menu = nullptr);
    int segmentCount() const { return int(m_segments.size()); }
    QToolButton* segment(int index) const { return m_segments.value(index); }
    // Menus are not owned.
    void setMenu(QMenu* menu, int segment);

    ToolbarMenuCell& cell() { return m_cell; }
    const ToolbarMenuCell& cell() const { return m_cell; }

private:
    QList<QToolButton*> m_segments;
    ToolbarMenuCell m_cell;
};
