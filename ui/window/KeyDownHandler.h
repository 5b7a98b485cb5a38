#pragma once

class QKeyEvent;

// An object that reacts to plain key presses anywhere in the main window. Adopters are QObjects, so the window can
// hold them weakly.
class KeyDownHandler {
public:
    virtual ~KeyDownHandler() = default;
    // True when the handler consumed the event.
    virtual bool handleKeyDown(QKeyEvent* event) = 0;
};
