#pragma once

#include <QWidgetAction>

#include <array>

class QButtonGroup;
class QToolButton;

// The toolbar's group of the four presentations (Grid, List, Single, Compare): one selected, each enabled on its
// own. Choosing a button selects it and triggers the group, whose receiver reads selectedIndex.
class ToolbarViewItemGroup : public QWidgetAction {
    Q_OBJECT
public:
    explicit ToolbarViewItemGroup(QObject* parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    bool isItemEnabled(int index) const;
    void setItemEnabled(int index, bool enabled);
    QString itemTitle(int index) const;

    // Acts as if the user chose the button (tests and key equivalents).
    void choose(int index);

signals:
    void itemChosen(int index);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    void updateButtons();

    int m_selectedIndex = 0;
    std::array<bool, 4> m_enabled{true, true, true, true};
    std::array<QString, 4> m_titles;
};
