/*
 * Lays out small application bundles for tests and detects that their program has started. The
 * version text lives in a resource file, so bundleVersion can tell which build sits at a path
 * without running it. Start detection relies on a marker file beside the bundle, whose path
 * follows from the bundle's path alone.
 */
#include "updatehelpers/testsupport/TestBundles.h"
#include "updatehelpers/testsupport/ChildProcess.h"

#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTPlist.h"
#include "updatehelpers/testsupport/TempDir.h"

#include <stdexcept>

std::string makeTestBundle(const std::string& folder, const std::string& name, const TestBundleOptions& options) {
    const std::string bundle = VTPathText::joinPath(folder, name);
    makeDirectories(bundle + "/Contents/MacOS");
    makeDirectories(bundle + "/Contents/Resources");
    writeFile(bundle + "/Contents/Resources/version", options.version);
    if (options.withInfoPlist) {
        VTPlistPtr info(plist_new_dict());
        VTPlist::setString(info.get(), "CFBundleExecutable", options.executableName);
        VTPlist::setString(info.get(), "CFBundleIdentifier", "org.example.fakeapp");
        VTPlist::setString(info.get(), "CFBundleShortVersionString", options.version);
        for (const auto& [key, value] : options.extraInfoStrings)
            VTPlist::setString(info.get(), key.c_str(), value);
        writeFile(bundle + "/Contents/Info.plist", VTPlist::toXml(info.get()));
    }
    // Uses the same name as CFBundleExecutable above. With withExecutable off, the property list
    // names a program that is not there.
    if (options.withExecutable) {
        VTError error;
        const std::string executable = bundle + "/Contents/MacOS/" + options.executableName;
        if (!VTPathItems::copyItem(VT_TEST_FAKE_APP_PATH, executable, &error))
            throw std::runtime_error(error.description);
    }
    return bundle;
}

std::string bundleVersion(const std::string& bundlePath) { return readFile(bundlePath + "/Contents/Resources/version"); }

// For "/t/A.app" this gives "/t/A.app.launched". The fake application reaches the same path by
// dropping three components from its executable's path, so the two must change together.
std::string launchMarkerPath(const std::string& bundlePath) {
    const std::string name = VTPathText::lastPathComponent(bundlePath);
    return VTPathText::joinPath(VTPathText::parentPath(bundlePath), name + ".launched");
}

bool waitForLaunchMarker(const std::string& bundlePath, std::chrono::milliseconds limit) {
    const std::string marker = launchMarkerPath(bundlePath);
    // The newline is the last byte written, so a marker that exists but is still incomplete does
    // not count. One left by an earlier start does satisfy the condition.
    return whenFolderChanges(VTPathText::parentPath(bundlePath),
                             [&] { return readFile(marker).find('\n') != std::string::npos; }, limit);
}
