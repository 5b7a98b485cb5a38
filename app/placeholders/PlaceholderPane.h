#pragma once

#include <QPalette>
#include <QString>

class QWidget;

// The plain pane a placeholder controller shows: its name, greyed, in the middle, on the given background.
QWidget* makePlaceholderPane(const QString& name, QPalette::ColorRole background = QPalette::Window);
