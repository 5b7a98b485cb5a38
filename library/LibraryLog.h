#pragma once

#include <QString>

// The application logs plain lines on standard output.
namespace LibraryLog {
void writeLine(const QString& line);
}
