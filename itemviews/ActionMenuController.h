#pragma once

class QMenu;
class QWidget;

// The photo context menu the item views share. Each view asks for a copy of its own: the photo commands (favourite,
// rating with a row of stars, keywords, albums, titles, locations, albums listing, reveal, delete), each item naming
// its command by selector so that the action router sends it to the viewer and validates it before the menu opens.
// The keyword and album items carry the submenus that the viewer fills on demand, and the share item the desktop's
// share menu, which the viewer gives the originals of the photos as it opens. The menu, its items and its rating
// view go away with the menu. Main thread only.
class ActionMenuController {
public:
    static ActionMenuController& shared();

    // A new menu, owned by `parent` (none: by the caller). Without the share item there is none with the action
    // "share:".
    QMenu* makeActionMenu(bool includeShare, QWidget* parent = nullptr) const;

private:
    ActionMenuController() = default;
};
