#pragma once

// Puts the viewer's panes into it: the thumbnail grid, the list, the single photo and compare presentations, and
// the location pane above the photos.
void registerViewerPanes();
