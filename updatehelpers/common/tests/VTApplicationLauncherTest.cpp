/*
 * Launches test bundles built in temporary folders and judges each start by the returned result
 * and, where it should succeed, by a marker the started program leaves. The tests wait for that
 * marker, since the program runs as a process of its own.
 */
#include "updatehelpers/common/VTApplicationLauncher.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/testsupport/ChildProcess.h"
#include "updatehelpers/testsupport/TempDir.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(VTApplicationLauncher, StartsTheBundleExecutableWithoutAShell) {
    TempDir dir;
    // A shell given this name unquoted would run the touch inside $( ) and create a file called
    // pwned.
    const std::string bundle = makeTestBundle(dir.path(), "Odd $(touch pwned) 'name' `x`; ok.app");
    const VTLaunchResult result = launchApplication(bundle);
    EXPECT_TRUE(result.succeeded()) << result.description;
    EXPECT_TRUE(waitForLaunchMarker(bundle));
    // Such a file would land in the shell's working directory, so both the bundle's folder and the
    // test's own are checked.
    EXPECT_FALSE(pathExists(dir / "pwned"));
    EXPECT_FALSE(pathExists("pwned"));
}

TEST(VTApplicationLauncher, ReportsAnApplicationThatCannotStart) {
    TempDir dir;
    TestBundleOptions noExecutable;
    noExecutable.withExecutable = false;
    TestBundleOptions noInfo;
    noInfo.withInfoPlist = false;
    for (const auto& options : {noExecutable, noInfo}) {
        const std::string bundle = makeTestBundle(dir.path(), "Broken.app", options);
        const VTLaunchResult result = launchApplication(bundle);
        EXPECT_FALSE(result.succeeded());
        EXPECT_NE(result.description.find("Broken.app"), std::string::npos) << result.description;
        // Both rounds use the same bundle name, so the first must be gone before the second is
        // built.
        ASSERT_TRUE(VTPathItems::removeItem(bundle, nullptr));
    }
}

TEST(VTApplicationLauncher, RunsAsAnotherUserWhenAsked) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    TempDir dir;
    // Opened to everyone because the program runs as user 65534, not as root, who made the folder.
    chmod(dir.path().c_str(), 0777);
    const std::string bundle = makeTestBundle(dir.path(), "User.app");
    const VTLaunchResult result = launchApplication(bundle, uid_t(65534));
    ASSERT_TRUE(result.succeeded()) << result.description;
    ASSERT_TRUE(waitForLaunchMarker(bundle));
    const std::string marker = readFile(launchMarkerPath(bundle));
    EXPECT_NE(marker.find(" 65534"), std::string::npos) << marker;
}

} // namespace
