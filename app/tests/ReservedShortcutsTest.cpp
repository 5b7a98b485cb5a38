/*
 * Checks the table of shortcuts the desktop keeps, first by itself and then against the menu bar
 * that MainMenu builds. The second test gathers the commands of all menus, asks of each key
 * whether it is reserved and remembers its owner to find duplicates. One command with a replaced
 * key ties the two tests together.
 */
#include "app/MainMenu.h"
#include "app/ReservedShortcuts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Walks the menus depth first. An action that opens a submenu is descended into and not listed
// itself.
void collect(QMenu* menu, QList<QAction*>* actions)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            collect(action->menu(), actions);
        else if (!action->isSeparator())
            actions->append(action);
    }
}

TEST(ReservedShortcuts, ReplacesOnlyWhatTheDesktopKeeps)
{
    using ReservedShortcuts::desktopShortcut;
    // The cases show three outcomes: another key, an empty sequence where the shortcut is dropped,
    // and the same key back. Ctrl+Alt+K shows that the modifiers alone do not make a key reserved.
    EXPECT_EQ(desktopShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L"))), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    EXPECT_EQ(desktopShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+T"))), QKeySequence());
    EXPECT_EQ(desktopShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Left"))), QKeySequence());
    EXPECT_EQ(desktopShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+K"))), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_EQ(desktopShortcut(QKeySequence(QStringLiteral("Ctrl+L"))), QKeySequence(QStringLiteral("Ctrl+L")));
}

// Every command keeps a key the desktop lets through, and no two commands share one.
TEST(ReservedShortcuts, TheMenusUseNoReservedAndNoDuplicateKeys)
{
    std::unique_ptr<QMenuBar> menuBar(MainMenu::build());
    QList<QAction*> actions;
    for (QAction* top : menuBar->actions())
        collect(top->menu(), &actions);
    // Maps a key's portable text to the command that has it, so a clash can name both commands.
    QHash<QString, QString> owners;
    bool geocodingMapFound = false;
    for (QAction* action : actions) {
        const QKeySequence shortcut = action->shortcut();
        // Commands without a key are skipped, or they would all clash on the empty text.
        if (shortcut.isEmpty())
            continue;
        EXPECT_FALSE(ReservedShortcuts::isReserved(shortcut)) << action->text().toStdString();
        const QString key = shortcut.toString(QKeySequence::PortableText);
        EXPECT_FALSE(owners.contains(key)) << key.toStdString() << ": " << action->text().toStdString() << " and "
                                           << owners.value(key).toStdString();
        owners.insert(key, action->text());
        if (action->text() == QStringLiteral("Show Geocoding Map")) {
            geocodingMapFound = true;
            EXPECT_EQ(key, QStringLiteral("Ctrl+Shift+L"));
        }
    }
    // Without this, a renamed command would silently skip the key check in the loop.
    EXPECT_TRUE(geocodingMapFound);
}

} // namespace
