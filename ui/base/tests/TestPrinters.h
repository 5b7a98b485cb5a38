#pragma once

#include <QString>

#include <ostream>

// Readable failure messages for Qt strings in the shell's tests.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
