#pragma once

#include <QString>

#include <memory>
#include <optional>

// What the system offers for scripting another application: finding (and starting) it, and the permission to send
// it events. The stand-in answers for the photo application (the library tool): it runs, and may be scripted,
// whenever it is installed. Tests put their own host in.
class ScriptingHost {
public:
    static constexpr int permissionGranted = 0;
    static constexpr int processNotFound = -600;
    static constexpr int notPermitted = -1743;

    virtual ~ScriptingHost() = default;
    // The running application's localised name; starts it in the background, without bringing it forward, when it
    // does not run. None when it does not run (yet) or has no name.
    virtual std::optional<QString> runningApplicationForBundleIdentifier(const QString& bundleIdentifier) = 0;
    // The permission to send events to the application: permissionGranted, processNotFound or a refusal. With
    // `askUserIfNeeded` the system may ask the user, blocking the calling thread meanwhile.
    virtual int determinePermission(const QString& bundleIdentifier, bool askUserIfNeeded) = 0;

    static std::shared_ptr<ScriptingHost> current();
    // None restores the stand-in.
    static void setCurrent(std::shared_ptr<ScriptingHost> host);
};
