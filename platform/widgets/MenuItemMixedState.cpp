/*
 * Draws a dash in place of the check mark for actions that carry a property, by giving their menus
 * a proxy style. setMixed marks the action and puts one shared style on the menus that hold it.
 * When such a menu paints, the style maps the item back to its action, asks isMixed, and either
 * passes the call on or draws the item unchecked with a dash over it.
 */
#include "platform/widgets/MenuItemMixedState.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

constexpr char mixedProperty[] = "mv.mixedState";

// Draws a mixed item as an unchecked one with a dash in the check column.
class MixedStateMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* menu = qobject_cast<const QMenu*>(widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // A style option does not name its action, so the action is looked up by the middle of the
        // item's rectangle. Null here means the control is drawn as usual.
        const QAction* action = element == CE_MenuItem && menu && item ? menu->actionAt(item->rect.center()) : nullptr;
        if (!action || !MenuItemMixedState::isMixed(action)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem unchecked(*item);
        unchecked.checked = false;
        // Styles that draw an empty box for an unchecked item get the dash inside it; others in the check column.
        m_box = QRect();
        // The base style draws its parts through the proxy, so a check box drawn during this call
        // comes back to drawPrimitive below, which notes its rectangle while the flag is up.
        m_watchingBox = true;
        QProxyStyle::drawControl(element, &unchecked, painter, widget);
        m_watchingBox = false;
        QRect mark = m_box;
        if (mark.isEmpty()) {
            // For an item 200 wide at x 0 with icons of 16, the column spans 0 to 20; visualRect
            // moves it to 179 to 199 in a right-to-left menu.
            mark = QRect(item->rect.left(), item->rect.top(), qMax(item->maxIconWidth, 21), item->rect.height());
            mark = visualRect(item->direction, item->rect, mark);
        }
        painter->save();
        const bool highlighted = (item->state & State_Selected) && (item->state & State_Enabled);
        painter->setPen(item->palette.color(item->state & State_Enabled ? QPalette::Active : QPalette::Disabled,
                                            highlighted ? QPalette::HighlightedText : QPalette::Text));
        QFont font = item->font;
        font.setBold(true);
        painter->setFont(font);
        painter->drawText(mark, Qt::AlignCenter, QStringLiteral("–"));
        painter->restore();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (m_watchingBox && element == PE_IndicatorCheckBox)
            m_box = option->rect;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    mutable bool m_watchingBox = false;
    mutable QRect m_box;
};

QStyle* mixedStateStyle()
{
    static QPointer<QStyle> style;
    // The application object owns the style; when it deletes it the QPointer turns null, and the
    // next call makes a new one.
    if (!style) {
        // Over the application's own style, so mixed menus look like the others.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        style = new MixedStateMenuStyle(QApplication::style()->name());
#else
        style = new MixedStateMenuStyle(QApplication::style()->objectName());
#endif
        style->setParent(qApp);
    }
    return style;
}

QList<QMenu*> menusShowing(QAction* action)
{
    QList<QMenu*> menus;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const auto holders = action->associatedObjects();
#else
    const auto holders = action->associatedWidgets();
#endif
    for (auto* holder : holders)
        if (auto* menu = qobject_cast<QMenu*>(holder))
            menus.append(menu);
    return menus;
}

} // namespace

namespace MenuItemMixedState {

void setMixed(QAction* action, bool mixed)
{
    if (!action || isMixed(action) == mixed)
        return;
    // Set before setChecked, so that a slot run by the toggled signal already finds the action
    // mixed.
    action->setProperty(mixedProperty, mixed);
    if (!mixed)
        return; // menus are validated before they open, so the next showing draws the plain state
    action->setChecked(false);
    for (QMenu* menu : menusShowing(action))
        if (menu->style() != mixedStateStyle())
            menu->setStyle(mixedStateStyle());
}

bool isMixed(const QAction* action)
{
    return action && action->property(mixedProperty).toBool();
}

} // namespace MenuItemMixedState
