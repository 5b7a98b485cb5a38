#pragma once

#include <chrono>
#include <map>
#include <string>

// Builds "<folder>/<name>" as an application bundle: Contents/Info.plist naming the executable, the fake
// application as Contents/MacOS/<executable>, and Contents/Resources/version holding the given text.
struct TestBundleOptions {
    std::string version = "1";
    std::string executableName = "FakeApp";
    bool withExecutable = true;
    bool withInfoPlist = true;
    std::map<std::string, std::string> extraInfoStrings;
};

inline TestBundleOptions bundleOptions(const std::string& version, bool withExecutable = true) {
    TestBundleOptions options;
    options.version = version;
    options.withExecutable = withExecutable;
    return options;
}

std::string makeTestBundle(const std::string& folder, const std::string& name,
                           const TestBundleOptions& options = TestBundleOptions());

std::string bundleVersion(const std::string& bundlePath);

// Where the fake application records its start: "<folder>/<bundle name>.launched".
std::string launchMarkerPath(const std::string& bundlePath);
// Waits until the fake application started from the bundle has written its whole marker line (true), watching the
// bundle's folder; the limit only guards.
bool waitForLaunchMarker(const std::string& bundlePath, std::chrono::milliseconds limit = std::chrono::seconds(60));
