/*
 * Judges a rendered frame by counting sampled pixels of known colours. drawUntilLandShows repeats
 * that test after each drawing until the land count passes its threshold or time runs out.
 */
#include "platform/maps/bench/MapFrameChecks.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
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

// A 900 × 300 frame gives 225 × 75 = 16,875 samples, of which more than 2,000 must match the land
// colour exactly.
bool showsLand(const QImage& frame) { return landSamples(frame) > 2000; }

bool drawUntilLandShows(const QImage& frame, const std::function<void()>& draw)
{
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        draw();
    } while (!showsLand(frame) && waited.elapsed() < 20000);
    // The loop also ends on the time limit, so the last frame is tested again.
    return showsLand(frame);
}
