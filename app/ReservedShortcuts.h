#pragma once

#include <QKeySequence>
#include <QList>

// Key combinations the common Linux desktops keep for themselves (lock screen, terminal, show desktop, log out,
// switch workspace): a menu item given one of them would never see its key. Each command that would land on one
// gets the replacement listed here, or no shortcut.
namespace ReservedShortcuts {

struct Replacement {
    const char* reserved;
    const char* replacement; // empty: the command has no shortcut
};

// The commands' replacements, one row per combination the menus would otherwise use.
const QList<Replacement>& replacements();
bool isReserved(const QKeySequence& shortcut);
// The shortcut to give a command whose usual combination is `shortcut`.
QKeySequence desktopShortcut(const QKeySequence& shortcut);

} // namespace ReservedShortcuts
