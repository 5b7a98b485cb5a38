#pragma once

#include <functional>

class QImage;

// What a drawn map frame shows, for the benchmarks that check their frames: samples (every fourth pixel for land,
// every second for pins) of the offline map's land colour, and of the red of photo pins' heads.
int landSamples(const QImage& frame);
int redPinSamples(const QImage& frame);

// Whether the frame is mostly the map's land, not the blank of data still being read.
bool showsLand(const QImage& frame);

// The map's land data is read in the background: draws `frame` with `draw` again and again, letting the event loop
// run in between, until it shows land or 20 s have passed. Whether it shows land.
bool drawUntilLandShows(const QImage& frame, const std::function<void()>& draw);
