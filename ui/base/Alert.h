#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// An alert built where it is needed and run modally; the answer is the index of the button pressed (the first
// button is 0), or -1 when the alert was closed otherwise.
struct Alert {
    enum class Style { Informational, Warning, Critical };
    Style style = Style::Warning;
    QString messageText;
    QString informativeText;
    QStringList buttons;
    // The button that destroys something (it shows as such), or -1.
    int destructiveButton = -1;
};

using AlertRunner = std::function<int(const Alert&)>;

// Runs the alert as a modal message box.
int runModalAlert(const Alert& alert);
