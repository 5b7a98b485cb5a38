#pragma once

#include "platform/testing/QtPrinters.h"
#include <QAction>
#include <QMenu>
#include <QStringList>

#include <ostream>

// What a user sees of a menu: item titles in order, "-" for a separator and " ▸" after an item with a submenu.
inline QStringList itemTitles(const QMenu* menu)
{
    QStringList titles;
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator())
            titles.append(QStringLiteral("-"));
        else
            titles.append(item->menu() ? item->text() + QStringLiteral(" ▸") : item->text());
    }
    return titles;
}

inline QAction* itemTitled(const QMenu* menu, const QString& title)
{
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && (item->text() == title || item->text() + QStringLiteral(" ▸") == title))
            return item;
    return nullptr;
}

inline QMenu* submenuTitled(const QMenu* menu, const QString& title)
{
    QAction* item = itemTitled(menu, title);
    return item ? item->menu() : nullptr;
}

// What happens as a menu opens: its delegate fills it and the action router validates it.
inline void openMenu(QMenu* menu) { emit menu->aboutToShow(); }
