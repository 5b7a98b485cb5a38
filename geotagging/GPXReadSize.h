#pragma once

// Bytes the GPX reader asks of its file at a time (more while a long token is pending). A header of its own, free
// of Qt, so that the measurement of the bare XML layer reads the file exactly as the reader does.
inline constexpr long long gpxReadSize = 64 * 1024;
