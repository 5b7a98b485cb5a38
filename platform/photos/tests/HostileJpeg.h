#pragma once

#include <QByteArray>

// Tiny JPEG files whose headers claim far more than they hold, as a hostile or broken file would: tables, a frame
// header and the first scan's header, then little or no scan data.
namespace HostileJpeg {

struct Frame {
    bool progressive = true;
    int width = 0;
    int height = 0;
    int components = 1; // 1 grey, 3 YCbCr, 4 CMYK; every component at full resolution
};

// The file up to and including the first scan's header, followed by `dataBytes` zero bytes of scan data.
QByteArray claiming(const Frame& frame, int dataBytes = 0);
// A small progressive grey image of one 8 x 8 block whose DC scan is repeated `scans` times.
QByteArray withScans(int scans);

} // namespace HostileJpeg
