#pragma once

#include <optional>

// Whether Caps Lock is on, read from the keyboard's own state: on an X display the keyboard extension's locked
// modifiers; where there is no X keyboard (offscreen) it is off. Key events do not carry it on every platform, so
// rules that Caps Lock changes ask here. Main thread only.
namespace CapsLock {

bool isOn();

// The state isOn() reports from now on, in place of the keyboard's (none: the keyboard's again). Tests only.
void setStateForTesting(std::optional<bool> state);

} // namespace CapsLock
