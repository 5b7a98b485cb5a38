#pragma once

class QWidget;

// A controller of a small window that a ParentWindow carries and closes on a click into itself (the map search).
// Adopters are QObjects, so the parent can hold them weakly.
class ChildWindowController {
public:
    virtual ~ChildWindowController() = default;
    virtual QWidget* childWindow() const = 0;
    virtual void endSearchFieldEditing() = 0;
};
