#pragma once

#include "viewer/MainViewerCommands.h"

class MainViewerViewController;

// The viewer's location commands: copying the first action photo's location to the clipboard, pasting a copied
// location onto the action photos, and clearing their locations.
class MainViewerLocationCommands {
public:
    MainViewerLocationCommands() = delete;

    // Adds the commands' handlers to the viewer.
    static void registerCommands(MainViewerViewController& viewer, const MainViewerCommands::AddHandler& addHandler);
};
