#pragma once

#include <QString>

class QWidget;

// The plain pane a placeholder controller shows: its name, greyed, in the middle.
QWidget* makePlaceholderPane(const QString& name);
