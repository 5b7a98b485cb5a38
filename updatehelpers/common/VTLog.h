#pragma once

#include <functional>
#include <string>

// The helpers' logging: every line is time-stamped, carries the process name and goes to standard error and the
// system log. Status lines that must appear exactly as written do not come through here.
void vtLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where logged lines go instead of the default (tests capture them); an empty sink restores the default.
using VTLogSink = std::function<void(const std::string& line)>;
void vtSetLogSink(VTLogSink sink);

// The name shown in each line and given to the system log ("VTInstaller", "VTRelaunchTool").
void vtSetLogProcessName(const std::string& name);

std::string vtFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
