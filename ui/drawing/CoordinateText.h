#pragma once

#include <QString>

class QLocale;

// The short text of a geographic coordinate ("47.3769° N, 8.5417° E"), shown beside maps and copied as plain text.

// Latitude within −90…90 and longitude within −180…180 (NaN is neither).
bool coordinateIsValid(double latitude, double longitude);

// Appends the coordinate's text to `text`, the numbers with exactly four fraction digits in the user's locale as it
// was at the first call; nothing for an invalid coordinate. Main thread.
void appendCoordinateText(double latitude, double longitude, QString& text);
// The same with the numbers in `locale`.
void appendCoordinateText(double latitude, double longitude, QString& text, const QLocale& locale);
