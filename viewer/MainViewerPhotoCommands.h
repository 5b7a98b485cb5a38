#pragma once

#include "viewer/MainViewerCommands.h"

class MainViewerViewController;

// The viewer's commands on the photos they apply to: ratings, favourites, keywords, albums and deleting. Every
// change goes through the library gateway with the window's undo manager; a command whose conditions fail does
// nothing and says nothing.
class MainViewerPhotoCommands {
public:
    MainViewerPhotoCommands() = delete;

    // Adds the commands' handlers to the viewer.
    static void registerCommands(MainViewerViewController& viewer, const MainViewerCommands::AddHandler& addHandler);
};
