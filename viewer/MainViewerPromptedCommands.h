#pragma once

#include "viewer/MainViewerCommands.h"

class MainViewerViewController;

// The viewer's commands that ask the user first or open a sheet: a new album from the action photos, the albums
// of one photo, showing one photo in the photo application, the batch title sheet and loading GPX track logs.
class MainViewerPromptedCommands {
public:
    MainViewerPromptedCommands() = delete;

    // Adds the commands' handlers to the viewer.
    static void registerCommands(MainViewerViewController& viewer, const MainViewerCommands::AddHandler& addHandler);
};
