#pragma once

// Hands the viewer's "loadTrackLog:" the geotagging pane's track-log sheets.
void registerTrackLogSheets();
