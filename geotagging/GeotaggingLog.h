#pragma once

class QString;

// The application's log: one plain line on standard output.
void geotaggingLog(const QString& line);
