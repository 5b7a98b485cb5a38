#pragma once

// The whole application: its application object, the single-instance hand-over, the delegate and the main loop.
// Returns the process's exit status.
int runMorvane(int argc, char** argv);
