#pragma once

#include "library/LibraryTypes.h"

#include <QList>
#include <QUrl>

#include <functional>

class QWidget;

// How the viewer opens the track-log sheets without knowing the pane that makes them: reads the GPX files, then
// sets up and writes locations for the photos, as sheets over `presentingView`'s window. The shell fills it in
// with the geotagging pane's presenter.
using TrackLogSheetPresenter =
    std::function<void(QWidget* presentingView, const QList<QUrl>& files, const AssetList& photos)>;
