#pragma once

#include "ui/presentation/TrackLogSheetPresenter.h"

// The geotagging pane's track-log sheets as the viewer opens them: the loading sheet for the chosen files, then,
// when it completes, the setup sheet for the photos and the loaded log.
namespace TrackLogSheets {

TrackLogSheetPresenter presenter();

} // namespace TrackLogSheets
