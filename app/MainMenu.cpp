/*
 * Builds the menus from constant tables: fill() walks a table, makes an action or a submenu for
 * each entry and tags it with the selector and the number by which the action router later finds
 * and validates a receiver. The same tables serve the menu bar and the viewer's own sort and
 * filter menus. No entry is connected to a slot here; adding a command means adding a row whose
 * selector some responder handles. allItems() flattens the finished menus again for callers that
 * need every item.
 */
#include "app/MainMenu.h"

#include "app/ReservedShortcuts.h"
#include "platform/actions/ActionRouter.h"
#include "platform/photos/PHAssetCollection.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// The tag of items that a controller adds on demand; the static items here carry other tags.
enum Check { Plain, Checkable };
// Where an item's keys work: in the main window only, or in whichever of the application's windows is in front
// (the item then acts through that window's own receivers, as the router walks from its focus).
enum Reach { MainWindowOnly, FrontWindow };

// One row of a menu table. The strings are read through their first character, so "" means absent;
// only the title may be null, and then it ends the table.
struct Item {
    // The source text, marked with QT_TRANSLATE_NOOP because text() gets it as a variable, where
    // the translation tools cannot see it.
    const char* title;        // empty: a separator
    // The selector, with its closing colon. An entry may have both a selector and a submenu; the
    // whole submenu is then subject to validation.
    const char* action;       // empty with a submenu: a plain submenu
    const char* shortcut = ""; // alternatives separated by "; "
    // Tells apart the items that share one selector, as the star ratings do.
    qint64 tag = 0;
    Check check = Plain;
    const Item* submenu = nullptr; // terminated by an item with a null title
    Reach reach = MainWindowOnly;
};

// Both strings are empty rather than null: a null title here would cut the table short.
constexpr Item separator{"", ""};
// Each Item table must finish with this, because fill() gets a bare pointer and has no length to
// stop at.
constexpr Item end{nullptr, nullptr};

// Must match the context named in the QT_TRANSLATE_NOOP marks; otherwise the lookup finds nothing
// and the English text is shown.
const char* const context = "MainMenu";

// All rows send one selector, and the tag is the number of stars: Ctrl+3 sends "applyStarRating:"
// with tag 3, Ctrl+0 with tag 0.
constexpr Item ratingItems[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "No Rating"), "applyStarRating:", "Ctrl+0", 0},
    {QT_TRANSLATE_NOOP("MainMenu", "1 Star"), "applyStarRating:", "Ctrl+1", 1},
    {QT_TRANSLATE_NOOP("MainMenu", "2 Stars"), "applyStarRating:", "Ctrl+2", 2},
    {QT_TRANSLATE_NOOP("MainMenu", "3 Stars"), "applyStarRating:", "Ctrl+3", 3},
    {QT_TRANSLATE_NOOP("MainMenu", "4 Stars"), "applyStarRating:", "Ctrl+4", 4},
    {QT_TRANSLATE_NOOP("MainMenu", "5 Stars"), "applyStarRating:", "Ctrl+5", 5},
    end,
};

// The tag selects the operation: 1 opens the search, 2 goes to the next match and 3 to the
// previous one.
constexpr Item findItems[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "Find…"), "performFindPanelAction:", "Ctrl+F", 1},
    {QT_TRANSLATE_NOOP("MainMenu", "Find Next"), "performFindPanelAction:", "Ctrl+G", 2},
    {QT_TRANSLATE_NOOP("MainMenu", "Find Previous"), "performFindPanelAction:", "Ctrl+Shift+G", 3},
    end,
};

// fill() recognises this table by its address, not by its being empty, so an entry that the viewer
// is to fill must point at this very array.
constexpr Item emptySubmenu[] = {end}; // filled on demand by the viewer

// Sort items carry the engine's album sort keys as tags.
constexpr Item sortItems[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "By Date"), "sortCollection:", "", PHAlbumSortKey::CreationDate, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "By Title"), "sortCollection:", "", PHAlbumSortKey::Title, Checkable},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Ascending"), "toggleSortAscending:", "", 0, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "Newest First"), "toggleSortDescending:", "", 0, Checkable},
    end,
};

// Yes/no filters use tag 1 for yes; media types and ratings carry their numbers (0: no rating filter).
constexpr Item filterItems[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "Show All"), "clearBaseFilters:", "", 0, Checkable},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Favorites"), "filterWithFavorite:", "", 1, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "Not Favorites"), "filterWithFavorite:", "", 0, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "Edited"), "filterWithEdited:", "", 1, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "Not Edited"), "filterWithEdited:", "", 0, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "With Location"), "filterWithGeocoded:", "", 1, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "Without Location"), "filterWithGeocoded:", "", 0, Checkable},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Photos"), "filterWithMediaType:", "", 1, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "Videos"), "filterWithMediaType:", "", 2, Checkable},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Any Rating"), "filterWithStarRating:", "", 0, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "1 Star"), "filterWithStarRating:", "", 1, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "2 Stars"), "filterWithStarRating:", "", 2, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "3 Stars"), "filterWithStarRating:", "", 3, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "4 Stars"), "filterWithStarRating:", "", 4, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "5 Stars"), "filterWithStarRating:", "", 5, Checkable},
    separator,
    end,
};

// Tags count from 0 but the shortcut digits from 1: "as Comparison" is tag 3 on Ctrl+Alt+4.
constexpr Item presentationItems[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "as Grid"), "switchPresentation:", "Ctrl+Alt+1", 0, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "as List"), "switchPresentation:", "Ctrl+Alt+2", 1, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "as Single Photo"), "switchPresentation:", "Ctrl+Alt+3", 2, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "as Comparison"), "switchPresentation:", "Ctrl+Alt+4", 3, Checkable},
    end,
};

constexpr Item applicationMenu[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "About Morvane"), "showAboutWindow:"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Preferences…"), "showPreferences:", "Ctrl+,"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Check for Updates…"), "checkForUpdates:"},
    {QT_TRANSLATE_NOOP("MainMenu", "Check for News…"), "checkForNews:"},
    {QT_TRANSLATE_NOOP("MainMenu", "Release Notes"), "showReleaseNotes:"},
    {QT_TRANSLATE_NOOP("MainMenu", "Sign Up for News…"), "signUpForNews:"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Quit Morvane"), "quit:", "Ctrl+Q"},
    end,
};

constexpr Item fileMenu[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "New Album with Selection…"), "createAlbum:", "Ctrl+N"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Load GPX Track…"), "loadTrackLog:", "Ctrl+Shift+O"},
    {QT_TRANSLATE_NOOP("MainMenu", "Change Titles…"), "renameAssets:", "Ctrl+Shift+R"},
    {QT_TRANSLATE_NOOP("MainMenu", "Manage Name Presets…"), "manageRenamePresets:"},
    end,
};

// "Delete" sends "removeAssets:", while "Delete Photos" in the Photo menu sends "deletePhotos:";
// they are two commands with separate receivers to look up. "Find" has no selector, so it is just
// a way into its submenu.
constexpr Item editMenu[] = {
    // A window with an undo stack of its own (the keyword window) undoes on it while it is in front.
    {QT_TRANSLATE_NOOP("MainMenu", "Undo"), "undo:", "Ctrl+Z", 0, Plain, nullptr, FrontWindow},
    {QT_TRANSLATE_NOOP("MainMenu", "Redo"), "redo:", "Ctrl+Shift+Z", 0, Plain, nullptr, FrontWindow},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Delete"), "removeAssets:", "Del"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Copy Location"), "copyLocation:", "Ctrl+Alt+C"},
    {QT_TRANSLATE_NOOP("MainMenu", "Paste Location"), "pasteLocation:", "Ctrl+Alt+V"},
    {QT_TRANSLATE_NOOP("MainMenu", "Clear Location"), "clearLocation:"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Select All"), "selectAll:", "Ctrl+A"},
    {QT_TRANSLATE_NOOP("MainMenu", "Invert Selection"), "invertSelection:", "Ctrl+Shift+I"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Find"), "", "", 0, Plain, findItems},
    end,
};

// The entries with emptySubmenu need their selector for two things: it gives the submenu the
// object name by which it can be found, and it lets validation disable the whole entry.
constexpr Item photoMenu[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "Add To Favorites"), "toggleFavorite:", "Ctrl+.", 2},
    {QT_TRANSLATE_NOOP("MainMenu", "Rating"), "", "", 0, Plain, ratingItems},
    {QT_TRANSLATE_NOOP("MainMenu", "Increase Star Rating"), "increaseStarRating:", "Ctrl+]"},
    {QT_TRANSLATE_NOOP("MainMenu", "Decrease Star Rating"), "decreaseStarRating:", "Ctrl+["},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Add Keyword"), "addKeyword:", "", 0, Plain, emptySubmenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Remove Keyword"), "removeKeyword:", "", 0, Plain, emptySubmenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Remove All Keywords"), "removeAllKeywords:"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Add to Album"), "addToAlbum:", "", 0, Plain, emptySubmenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Move to Album"), "moveToAlbum:", "", 0, Plain, emptySubmenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Remove from Album"), "removeFromAlbum:", "", 0, Plain, emptySubmenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Remove from Current Album"), "removeFromCurrentAlbum:"},
    {QT_TRANSLATE_NOOP("MainMenu", "Delete Photos"), "deletePhotos:", "Ctrl+Backspace"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Show Albums"), "listAssetAlbums:"},
    {QT_TRANSLATE_NOOP("MainMenu", "Show in Photos"), "revealAsset:"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Next Photo"), "selectNextImage:", "Ctrl+Right"},
    {QT_TRANSLATE_NOOP("MainMenu", "Previous Photo"), "selectPreviousImage:", "Ctrl+Left"},
    {QT_TRANSLATE_NOOP("MainMenu", "Last Selected Photo"), "selectLastSelectedImage:"},
    end,
};

// Titles that begin with Show or Hide are starting texts. For "toggleInspector:"
// MainWindowController::validateMenuItem() replaces the title to fit the state of the panel.
// "Filter" can be disabled as a whole because it has a selector; "Sort" has none and starts
// enabled.
constexpr Item viewMenu[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "Presentation"), "", "", 0, Plain, presentationItems},
    {QT_TRANSLATE_NOOP("MainMenu", "Compare Selected Photos"), "switchToCompare:"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Sort"), "", "", 0, Plain, sortItems},
    {QT_TRANSLATE_NOOP("MainMenu", "Filter"), "filter:", "", 0, Plain, filterItems},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Zoom In"), "zoomIn:", "Ctrl++"},
    {QT_TRANSLATE_NOOP("MainMenu", "Zoom Out"), "zoomOut:", "Ctrl+-"},
    {QT_TRANSLATE_NOOP("MainMenu", "Quick Look"), "toggleQuickLook:", "Ctrl+Y"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Hide Sidebar"), "toggleSidebar:", "Ctrl+Alt+S"},
    {QT_TRANSLATE_NOOP("MainMenu", "Hide Info"), "toggleInspector:", "Ctrl+Alt+I"},
    {QT_TRANSLATE_NOOP("MainMenu", "Show Keywords Palette"), "editKeywords:", "Ctrl+Alt+K"},
    {QT_TRANSLATE_NOOP("MainMenu", "Show Geocoding Map"), "editLocations:", "Ctrl+Alt+L"},
    {QT_TRANSLATE_NOOP("MainMenu", "Show / Hide Additional Accessories"), "toggleTitlebarAccessory:"},
    end,
};

// A checkable row starts without its mark; fill() never sets one, so showing the current state is
// left to the code that handles the command.
constexpr Item keywordsMenu[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "Keywords"), "showKeywordWindow:", "Ctrl+Shift+K"},
    {QT_TRANSLATE_NOOP("MainMenu", "Keyword Hot Keys"), "toggleKeywordHotKeys:", "", 0, Checkable},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Manage Keyword Palettes…"), "manageKeywordPalettes:"},
    end,
};

// The two map types share a selector and differ by tag, 0 for the standard map and 1 for the
// satellite one.
constexpr Item mapMenu[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "Jump to Selection"), "toggleJumpToSelection:", "", 0, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "Proceed to Next Photo Automatically"), "toggleAutomaticallyProceedToNext:", "", 0,
     Checkable},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Standard Map"), "switchMapType:", "", 0, Checkable},
    {QT_TRANSLATE_NOOP("MainMenu", "Satellite Map"), "switchMapType:", "", 1, Checkable},
    end,
};

constexpr Item windowMenu[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "Log First Responder"), "logFirstResponder:"},
    end,
};

// The help entry has two alternative shortcuts, which fill() splits at "; " and filters one by
// one, so F1 can remain even if the other is dropped.
constexpr Item helpMenu[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "Morvane Help"), "showHelp:", "Ctrl+?; F1"},
    separator,
    {QT_TRANSLATE_NOOP("MainMenu", "Support and Feedback…"), "openSupportAndFeedbackWindow:"},
    {QT_TRANSLATE_NOOP("MainMenu", "Morvane on the Web"), "showURL:"},
    end,
};

// A top-level menu: its title and the first row of its table.
struct Menu {
    const char* title;
    const Item* items;
};

// The order here is the order in the menu bar. No end marker is needed, since build() loops over
// the array itself, whose length is known.
constexpr Menu menus[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "Morvane"), applicationMenu},
    {QT_TRANSLATE_NOOP("MainMenu", "File"), fileMenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Edit"), editMenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Photo"), photoMenu},
    {QT_TRANSLATE_NOOP("MainMenu", "View"), viewMenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Keywords"), keywordsMenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Map"), mapMenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Window"), windowMenu},
    {QT_TRANSLATE_NOOP("MainMenu", "Help"), helpMenu},
};

// Translates at the time of the call, so a translator must be installed before the menus are
// built; later language changes do not reach finished items.
QString text(const char* source)
{
    return QCoreApplication::translate(context, source);
}

// Appends the rows of a table to the menu and calls itself for submenus. Whatever the menu already
// holds stays in front of the new items.
void fill(QMenu* menu, const Item* items)
{
    for (const Item* item = items; item->title; ++item) {
        if (!*item->title) {
            menu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item->submenu) {
            QMenu* submenu = menu->addMenu(text(item->title));
            // A submenu the viewer fills is named by its command ("addKeyword" for "addKeyword:").
            if (item->submenu == emptySubmenu)
                submenu->setObjectName(QString::fromLatin1(item->action).chopped(1));
            fill(submenu, item->submenu);
            // From here on a submenu is treated like a plain item: its menu action takes the
            // selector, tag and enabled state.
            action = submenu->menuAction();
        } else {
            action = menu->addAction(text(item->title));
        }
        if (*item->action)
            ActionRouter::setSelector(action, item->action);
        if (*item->shortcut) {
            QList<QKeySequence> shortcuts;
            // The desktop may own some combinations, so each alternative passes through
            // ReservedShortcuts and an empty result is skipped. If none is left, the item still
            // works from the menu.
            for (const QKeySequence& shortcut : QKeySequence::listFromString(QString::fromLatin1(item->shortcut)))
                if (const QKeySequence kept = ReservedShortcuts::desktopShortcut(shortcut); !kept.isEmpty())
                    shortcuts.append(kept);
            action->setShortcuts(shortcuts);
            // Qt's default context fires only while the window that owns the menu is active, which
            // would leave Undo without its keys in the keyword window.
            if (item->reach == FrontWindow)
                action->setShortcutContext(Qt::ApplicationShortcut);
        }
        ActionRouter::setTag(action, item->tag);
        action->setCheckable(item->check == Checkable);
        // Disabled until validation finds a receiver.
        action->setEnabled(!*item->action);
    }
}

} // namespace

// A submenu's own entry comes just before its contents: the Edit menu ends with "Find", then
// "Find…", "Find Next" and "Find Previous". The list is a snapshot, so items that the viewer adds
// later are missing from it.
QList<QAction*> MainMenu::allItems(const QMenu* menu)
{
    QList<QAction*> items;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        items.append(item);
        if (item->menu())
            items += allItems(item->menu());
    }
    return items;
}

// The titles in the bar itself are left out; the list starts with the contents of the first menu.
QList<QAction*> MainMenu::allItems(const QMenuBar* menuBar)
{
    QList<QAction*> items;
    for (QAction* top : menuBar->actions())
        if (top->menu())
            items += allItems(top->menu());
    return items;
}

// Makes new actions, separate from those in the View menu, so each copy has its own check mark and
// enabled state. A second call on the same menu would double the items.
void MainMenu::fillSortMenu(QMenu* menu)
{
    fill(menu, sortItems);
}

void MainMenu::fillFilterMenu(QMenu* menu)
{
    fill(menu, filterItems);
}

// The menu bar has no parent, so the caller owns it until a window takes it over.
QMenuBar* MainMenu::build()
{
    auto* menuBar = new QMenuBar;
    for (const Menu& menu : menus)
        fill(menuBar->addMenu(text(menu.title)), menu.items);
    return menuBar;
}
