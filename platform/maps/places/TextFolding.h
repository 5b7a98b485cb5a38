#pragma once

#include <QString>

namespace Places {

// The form of a name for case- and accent-insensitive matching: decomposed, combining marks dropped, case folded
// ("Zürich" and "ZURICH" both give "zurich").
QString fold(const QString& text);

} // namespace Places
