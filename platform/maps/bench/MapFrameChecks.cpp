#include "platform/maps/bench/MapFrameChecks.h"

#include <QColor>
#include <QImage>

int landSamples(const QImage& frame)
{
    int land = 0;
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4)
            land += frame.pixel(x, y) == qRgb(0xf2, 0xef, 0xe9);
    return land;
}

int redPinSamples(const QImage& frame)
{
    int red = 0;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2) {
            const QColor c = frame.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 100 && c.blue() < 100;
        }
    return red;
}
