#pragma once

#include <functional>

class QDrag;

// Where the detail views' drags run: the platform's drag loop, or what a test puts in its place to read the drag.
namespace DetailDragging {
using Runner = std::function<void(QDrag* drag)>;
// None restores the platform's drag loop.
void setRunner(Runner runner);
// Runs the drag (every operation offered, the photo going back when refused) and lets it go.
void run(QDrag* drag);
} // namespace DetailDragging
