#pragma once

#include <QString>

#include <optional>

// The system version the application gates on: "15.0.0" here, or MORVANE_SYSTEM_VERSION when it is set (so the
// gates can be tried).
struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;

    static OperatingSystemVersion current();
    // "28", "28.1" or "28.1.2"; none for anything else.
    static std::optional<OperatingSystemVersion> parse(const QString& text);
    QString toString() const;
};
