#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/testsupport/ChildProcess.h"
#include "updatehelpers/testsupport/PausePointScope.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The installed application's folder belongs to a user, who, while root prepares the update, exchanges the write
// probe for a folder and, while root walks it, a subfolder for a link to a folder of root's. Root gives the probe
// the application's owner through the descriptor of the file it created, so nothing of root's changes owner.
TEST(VTWriteProbe, ExchangedProbeNeverGivesAwayAnythingElse) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the attack is on what root gives away";
    constexpr uid_t kNobody = 65534;
    InstallerFixture f;
    chmod(f.dir.path().c_str(), 0755);
    ASSERT_EQ(runProgram("/bin/chown", {"-R", "65534:65534", f.applications}).exitCode, 0);
    TempDir rootsOwn;
    makeDirectories(rootsOwn / "victim");
    writeFile(rootsOwn / "victim/secret", "root's");
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));

    std::string probeFolder;
    bool linked = false;
    PausePointScope pause([&](const std::string& point) {
        if (point == VTPausePoints::kWriteProbeCreated && probeFolder.empty()) {
            for (const std::string& name : sortedEntries(f.applications)) {
                if (!name.starts_with(".vt_write_test_") || name.ends_with(".tmp"))
                    continue;
                probeFolder = f.applications + "/" + name;
                ASSERT_EQ(rename(probeFolder.c_str(), (probeFolder + ".file").c_str()), 0);
                makeDirectories(probeFolder + "/sub");
                writeFile(probeFolder + "/sub/inner", "x");
            }
        } else if (point == VTPausePoints::kEnteringFolder && !probeFolder.empty() && !linked) {
            linked = true;
            ASSERT_EQ(rename((probeFolder + "/sub").c_str(), (probeFolder + "/sub.real").c_str()), 0);
            ASSERT_EQ(symlink((rootsOwn / "victim").c_str(), (probeFolder + "/sub").c_str()), 0);
        }
    });
    FixturePipeline p(f);
    const auto outcome = runPipeline(p.pipeline, p.queue, f.request(archive, f.signatureOf(archive), TestSigning::archivePublicKey()));
    ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description : "");
    EXPECT_FALSE(probeFolder.empty());
    struct stat st;
    for (const std::string& item : {rootsOwn / "victim", rootsOwn / "victim/secret"}) {
        ASSERT_EQ(lstat(item.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << item;
    }
    // The probe root made was given the application's owner and removed; the user's folder in its place stays.
    ASSERT_EQ(lstat((probeFolder + ".file").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_TRUE(pathExists(probeFolder + (linked ? "/sub.real/inner" : "/sub/inner")));
}

} // namespace
