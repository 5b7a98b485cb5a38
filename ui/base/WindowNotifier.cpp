/*
 * Stores a window's notifier in a dynamic property of the window widget, so a widget inside can
 * find it through window(). Registering again replaces the entry.
 */
#include "ui/base/WindowNotifier.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kNotifierProperty = "morvane.windowNotifier";

struct Registration {
    // WindowNotifier is no QObject and cannot be guarded itself; this pointer turns null when the
    // owner is destroyed, and of() then ignores the notifier.
    QPointer<QObject> owner;
    WindowNotifier* notifier = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Registration)

WindowNotifier* WindowNotifier::of(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    if (!window)
        return nullptr;
    const QVariant value = window->property(kNotifierProperty);
    // A window with no registration returns an invalid QVariant, which fails this check.
    if (!value.canConvert<Registration>())
        return nullptr;
    const auto registration = value.value<Registration>();
    return registration.owner ? registration.notifier : nullptr;
}

void WindowNotifier::registerNotifier(QWidget* window, WindowNotifier* notifier, QObject* owner)
{
    if (!window)
        return;
    window->setProperty(kNotifierProperty, QVariant::fromValue(Registration{owner, notifier}));
}
