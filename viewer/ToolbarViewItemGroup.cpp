/*
 * Builds a row of four exclusive checkable buttons for each toolbar that asks for one, and keeps
 * them all in step with one selection and four enabled flags. The state lives in the action, not
 * in the buttons: each change writes the members first, then updateButtons copies them to every
 * created row. A click goes through choose, which also emits itemChosen; setSelectedIndex moves
 * the selection silently.
 */
#include "viewer/ToolbarViewItemGroup.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

ToolbarViewItemGroup::ToolbarViewItemGroup(QObject* parent) : QWidgetAction(parent)
{
    setObjectName(QStringLiteral("toolbarViewModeGroup"));
    m_titles = {tr("Grid", "Toolbar item View group option: Grid"), tr("List", "Toolbar item View group option: List"),
                tr("Single", "Toolbar item View group option: Single"),
                tr("Compare", "Toolbar item View group option: Compare")};
    setText(tr("View", "View toolbar item label"));
    setIconText(tr("View", "View toolbar item palettelabel"));
    setToolTip(tr("Change the Selected View", "View toolbar item tool tip"));
}

QString ToolbarViewItemGroup::itemTitle(int index) const
{
    return index >= 0 && index < 4 ? m_titles[size_t(index)] : QString();
}

QWidget* ToolbarViewItemGroup::createWidget(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("toolbarViewModeGroupButtons"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* buttons = new QButtonGroup(box);
    buttons->setExclusive(true);
    for (int index = 0; index < 4; ++index) {
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("viewMode%1").arg(index));
        button->setText(m_titles[size_t(index)]);
        button->setCheckable(true);
        buttons->addButton(button, index);
        layout->addWidget(button);
    }
    connect(buttons, &QButtonGroup::idClicked, this, [this](int index) { choose(index); });
    // The row is the connection's context, so the connection ends when that row is destroyed.
    connect(this, &QAction::changed, box, [this] { updateButtons(); });
    // Queued because createdWidgets() lists this row only after createWidget has returned; a
    // direct call would leave the new buttons without their state.
    QMetaObject::invokeMethod(this, [this] { updateButtons(); }, Qt::QueuedConnection);
    return box;
}

void ToolbarViewItemGroup::updateButtons()
{
    for (QWidget* widget : createdWidgets()) {
        for (int index = 0; index < 4; ++index) {
            auto* button = widget->findChild<QToolButton*>(QStringLiteral("viewMode%1").arg(index));
            if (!button)
                continue;
            button->setEnabled(m_enabled[size_t(index)]);
            // An exclusive group ignores unchecking its checked button. Going from 0 to 2, button
            // 0 stays checked until the loop checks button 2. setChecked doesn't emit idClicked,
            // so choose isn't re-entered.
            button->setChecked(index == m_selectedIndex);
        }
    }
}

void ToolbarViewItemGroup::setSelectedIndex(int index)
{
    if (index < 0 || index >= 4 || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    updateButtons();
}

bool ToolbarViewItemGroup::isItemEnabled(int index) const { return index >= 0 && index < 4 && m_enabled[size_t(index)]; }

void ToolbarViewItemGroup::setItemEnabled(int index, bool enabled)
{
    if (index < 0 || index >= 4 || m_enabled[size_t(index)] == enabled)
        return;
    m_enabled[size_t(index)] = enabled;
    updateButtons();
}

// Choosing the selected index again still emits; a disabled or out-of-range index does nothing.
void ToolbarViewItemGroup::choose(int index)
{
    if (!isItemEnabled(index))
        return;
    m_selectedIndex = index;
    updateButtons();
    emit itemChosen(index);
}
