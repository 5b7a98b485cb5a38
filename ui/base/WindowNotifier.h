#pragma once

#include <QString>

#include <optional>

class QObject;
class QWidget;

// A window's controller that can show a short notice over its window (the main window's notifier). Panes reach it
// through the window they sit in, without knowing the shell.
class WindowNotifier {
public:
    virtual ~WindowNotifier() = default;
    // The title preceded by a warning sign when `warning`; the notice hides by itself.
    virtual void showNotifier(const QString& title, const std::optional<QString>& subtitle, bool warning) = 0;

    // The notifier registered for the window that holds `widget`, or none. Main thread only.
    static WindowNotifier* of(const QWidget* widget);
    // Registers the window's notifier; `owner` is the notifier as an object, so that a gone notifier reads as none.
    static void registerNotifier(QWidget* window, WindowNotifier* notifier, QObject* owner);
};
