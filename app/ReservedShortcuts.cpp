/*
 * Picks the shortcut a command ends up with: desktopShortcut passes a combination through unless
 * isReserved finds it in the fixed list, and then looks for its row in the replacements. Both
 * tables hold portable text that is parsed for each comparison, so key sequences are compared
 * rather than spellings.
 */
#include "app/ReservedShortcuts.h"

#include <algorithm>

namespace ReservedShortcuts {

namespace {

const char* const reservedCombinations[] = {
    "Ctrl+Alt+L", "Ctrl+Alt+T", "Ctrl+Alt+D", "Ctrl+Alt+Del",
    "Ctrl+Alt+Left", "Ctrl+Alt+Right", "Ctrl+Alt+Up", "Ctrl+Alt+Down",
};

QKeySequence sequence(const char* text)
{
    return QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText);
}

} // namespace

const QList<Replacement>& replacements()
{
    static const QList<Replacement> table = {
        {"Ctrl+Alt+L", "Ctrl+Shift+L"}, // Show Geocoding Map
        {"Ctrl+Alt+Up", "Ctrl+Shift+Up"}, // Show Selection (location pane)
    };
    return table;
}

bool isReserved(const QKeySequence& shortcut)
{
    return std::any_of(std::begin(reservedCombinations), std::end(reservedCombinations),
                       [&](const char* reserved) { return sequence(reserved) == shortcut; });
}

QKeySequence desktopShortcut(const QKeySequence& shortcut)
{
    if (!isReserved(shortcut))
        return shortcut;
    for (const Replacement& row : replacements()) {
        if (sequence(row.reserved) == shortcut)
            return sequence(row.replacement);
    }
    // A reserved combination without a row, such as Ctrl+Alt+T, leaves the command with no
    // shortcut.
    return QKeySequence();
}

} // namespace ReservedShortcuts
