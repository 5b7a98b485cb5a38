#pragma once

#include <functional>
#include <string>

// The helpers' logging: every line is time-stamped, carries the process name and goes to standard error and the
// system log, escaped (vtEscapedForLog), so that text from outside in it (an archive's entry names, paths, a tool's
// output) can neither start a line of its own nor drive the terminal. Status lines that must appear exactly as
// written do not come through here; they escape what they insert.
void vtLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text as it may appear in one log line: control characters (C0, DEL and C1), line and paragraph separators,
// direction overrides and bytes that are not UTF-8 become escapes ("\n", "\x1b", "\u202e"), and a backslash
// is doubled, so that an escape in the text cannot pass for one of ours.
std::string vtEscapedForLog(const std::string& text);

// Where logged lines go instead of the default (tests capture them); an empty sink restores the default.
using VTLogSink = std::function<void(const std::string& line)>;
void vtSetLogSink(VTLogSink sink);

// The name shown in each line and given to the system log ("VTInstaller", "VTRelaunchTool").
void vtSetLogProcessName(const std::string& name);

std::string vtFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
