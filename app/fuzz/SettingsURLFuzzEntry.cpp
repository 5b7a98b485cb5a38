// A "morvane://settings" URL as the application receives it from outside: whatever the text, it is refused or
// names a key and a value (or the removal); the value can be shown, and stored values read back from the settings
// file as they were shown.
#include "app/SettingsURL.h"
#include "fuzz/FuzzSupport.h"
#include "platform/defaults/UserDefaults.h"

#include <cstddef>
#include <cstdint>

namespace {

using FuzzSupport::require;

QString settingsPath()
{
    return QString::fromStdString((FuzzSupport::scratchFolder() / "Morvane.plist").string());
}

} // namespace

// The address sanitizer's defaults for this program: the slow unwinder, so that the leak suppression for Qt's JSON
// parser matches its public entry point.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

void fuzzSettingsURL(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    // The value notation alone, as a URL's v= item carries it.
    if (const auto value = SettingsURL::parseValue(text); value && *value)
        SettingsURL::describe(**value);

    // As the application takes a URL: a longer text is no URL, and one needs a scheme.
    if (text.size() > SettingsURL::maximumLength)
        return;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    const auto request = SettingsURL::parse(url);
    if (!request)
        return;
    require(!request->key.isEmpty(), "a request names a key");
    if (!request->value)
        return;
    const QString shown = SettingsURL::describe(*request->value);

    {
        UserDefaults defaults(settingsPath());
        defaults.setObject(*request->value, request->key);
        if (!defaults.hasStoredValue(request->key))
            return; // a value a property list cannot hold, refused
        require(defaults.synchronize(), "the settings are written");
    }
    UserDefaults again(settingsPath());
    require(SettingsURL::describe(again.objectForKey(request->key)) == shown, "a stored value reads back as shown");
    again.removeObject(request->key);
    require(again.synchronize(), "the settings are written");
}
