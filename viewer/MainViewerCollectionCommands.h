#pragma once

#include "viewer/MainViewerCommands.h"

class MainViewerViewController;

// The viewer's commands on the shown collection: the album's own sort order, and the filter options of a fetched
// collection, which are changed in place and take effect by a reload (remembered for the collection at the next
// switch or at quit).
class MainViewerCollectionCommands {
public:
    MainViewerCollectionCommands() = delete;

    // Adds the commands' handlers to the viewer.
    static void registerCommands(MainViewerViewController& viewer, const MainViewerCommands::AddHandler& addHandler);
};
