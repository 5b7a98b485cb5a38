#pragma once

class QKeyEvent;

// An object that reacts to plain key presses anywhere in the main window. Adopters are QObjects, so the window can
// hold them weakly.
class KeyDownHandler {
public:
    virtual ~KeyDownHandler() = default;
    // True when the handler consumed the event.
    virtual bool handleKeyDown(QKeyEvent* event) = 0;
    // Whether the handler would take this key press, so a view that would use the key itself (type-to-select)
    // lets it go on to the window instead.
    virtual bool wouldHandleKeyDown(const QKeyEvent& event) const
    {
        (void)event;
        return false;
    }
};
