/*
 * Decides whether the process may use photo libraries. A status set for testing comes first, then
 * access granted by an earlier request, then the preferences, and authorized when those say
 * nothing usable. requestAuthorization() turns an undetermined status into a grant kept in memory;
 * it is not written to the preferences. One mutex guards both overrides.
 */
#include "platform/photos/PHPhotoLibrary.h"

#include "platform/core/Dispatch.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/plist/PropertyList.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex g_mutex;
std::optional<PHAuthorizationStatus> g_testing;
bool g_granted = false; // a request answered "not determined" with access in this process

// Tries the names without regard to case, then a number from 0 to 4. " Limited " gives Limited;
// "7" or an empty text gives nullopt, which lets the caller fall back.
std::optional<PHAuthorizationStatus> parseStatus(const QString& text)
{
    static const struct {
        const char* name;
        PHAuthorizationStatus status;
    } names[] = {{"notDetermined", PHAuthorizationStatus::NotDetermined},
                 {"restricted", PHAuthorizationStatus::Restricted},
                 {"denied", PHAuthorizationStatus::Denied},
                 {"authorized", PHAuthorizationStatus::Authorized},
                 {"limited", PHAuthorizationStatus::Limited}};
    const QString trimmed = text.trimmed();
    for (const auto& entry : names)
        if (trimmed.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.status;
    bool ok = false;
    const int number = trimmed.toInt(&ok);
    if (ok && number >= 0 && number <= 4)
        return PHAuthorizationStatus(number);
    return std::nullopt;
}

PHAuthorizationStatus configuredStatus()
{
    if (const auto preferences = PropertyList::read(PHPhotosPreferences::path())) {
        const QVariant value = preferences->toMap().value(QStringLiteral("authorizationStatus"));
        if (auto fromPreferences = parseStatus(value.toString()))
            return *fromPreferences;
    }
    return PHAuthorizationStatus::Authorized;
}

} // namespace

// The access level is ignored: both overrides and the preferences hold one status for every level.
PHAuthorizationStatus PHPhotoLibrary::authorizationStatus(PHAccessLevel)
{
    {
        std::lock_guard lock(g_mutex);
        if (g_testing)
            return *g_testing;
        if (g_granted)
            return PHAuthorizationStatus::Authorized;
    }
    return configuredStatus();
}

void PHPhotoLibrary::requestAuthorization(PHAccessLevel level, std::function<void(PHAuthorizationStatus)> handler)
{
    Dispatch::runOnGlobal([level, handler = std::move(handler)] {
        // Read before the lock below is taken, because authorizationStatus() locks the same mutex.
        PHAuthorizationStatus status = authorizationStatus(level);
        if (status == PHAuthorizationStatus::NotDetermined) {
            std::lock_guard lock(g_mutex);
            // A testing status hides g_granted, so it must itself change for later calls to see
            // the access.
            if (g_testing)
                g_testing = PHAuthorizationStatus::Authorized;
            else
                g_granted = true;
            status = PHAuthorizationStatus::Authorized;
        }
        // The lock has ended with the block above, so the handler may ask for the status again.
        if (handler)
            handler(status);
    });
}

void PHPhotoLibrary::setAuthorizationStatusForTesting(std::optional<PHAuthorizationStatus> status)
{
    std::lock_guard lock(g_mutex);
    g_testing = status;
    // Drops an earlier grant as well, so passing nullopt brings back the status from the
    // preferences.
    g_granted = false;
}
