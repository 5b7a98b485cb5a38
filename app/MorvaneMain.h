#pragma once

#include <functional>

class AppDelegate;

// The whole application: its application object, the single-instance hand-over, the delegate and the main loop.
// Returns the process's exit status. `launched`, when given, runs once from the main loop after launch has finished
// (the journeys drive the application from there); the shipped program passes none.
int runMorvane(int argc, char** argv, const std::function<void(AppDelegate&)>& launched = {});
