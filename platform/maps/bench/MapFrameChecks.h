#pragma once

class QImage;

// What a drawn map frame shows, for the benchmarks that check their frames: samples (every fourth pixel for land,
// every second for pins) of the offline map's land colour, and of the red of photo pins' heads.
int landSamples(const QImage& frame);
int redPinSamples(const QImage& frame);
