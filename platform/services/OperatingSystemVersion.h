#pragma once

#include <QString>

#include <optional>

// The system version the application gates on: "15.0.0" here. Tests put another in with setCurrentForTesting, so
// the gates can be tried; nothing from outside the program changes it.
struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;

    static OperatingSystemVersion current();
    // "28", "28.1" or "28.1.2"; none for anything else.
    static std::optional<OperatingSystemVersion> parse(const QString& text);
    QString toString() const;

    // The version current() answers from now on, in any thread; none: the built-in one again.
    static void setCurrentForTesting(std::optional<OperatingSystemVersion> version);
};
