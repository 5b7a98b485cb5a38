#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/installer/VTInstallationPipeline.h"
#include "updatehelpers/installer/VTMainQueue.h"
#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct PausePointScope {
    explicit PausePointScope(VTPausePointHandler handler) { vtSetPausePointHandler(std::move(handler)); }
    ~PausePointScope() { vtSetPausePointHandler(nullptr); }
};

struct Pipeline {
    VTMainQueue queue;
    VTInstallationPipeline pipeline{&queue};
    explicit Pipeline(const InstallerFixture& f, bool privileged = true) {
        pipeline.temporaryBaseOverride = f.temporary;
        pipeline.requireArchiveSignatureBeforeExtraction = privileged;
    }
};

// Between opening the archive and copying it, the download is swapped for a link to an unsigned archive the
// attacker keeps changing. What gets staged, verified and unpacked is the file that was opened and checked.
TEST(VTStaging, ArchiveSwappedAfterOpeningIsNotWhatGetsStaged) {
    InstallerFixture f;
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
    const std::string signature = f.signatureOf(archive);
    const std::string evil = f.zipOf(f.newBundle("evil", std::nullopt), "Evil.zip");
    int swaps = 0;
    PausePointScope pause([&](const std::string& point) {
        if (point != VTPausePoints::kArchiveOpened)
            return;
        ++swaps;
        ASSERT_EQ(rename(archive.c_str(), (archive + ".moved").c_str()), 0);
        ASSERT_EQ(symlink(evil.c_str(), archive.c_str()), 0);
    });
    Pipeline p(f);
    const auto outcome = runPipeline(p.pipeline, p.queue, f.request(archive, signature, TestSigning::archivePublicKey()));
    EXPECT_EQ(swaps, 1);
    ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description : "");
    EXPECT_EQ(bundleVersion(*outcome.prepared), "2");
    EXPECT_TRUE(f.installedUnchanged());
}

// A fifo, a device, a link, a sparse file and a file over the size cap are refused before anything is read from
// them; nothing stays behind in the temporary folder and the installed application is untouched.
TEST(VTStaging, ArchivesThatAreNotPlainBoundedFilesAreRefused) {
    InstallerFixture f;
    const std::string good = f.zipOf(f.newBundle("2", TestSigning::identity()));
    const std::string downloads = f.dir / "Downloads";
    ASSERT_EQ(mkfifo((downloads + "/fifo.zip").c_str(), 0600), 0);
    ASSERT_EQ(symlink(good.c_str(), (downloads + "/link.zip").c_str()), 0);
    for (const auto& [name, size] : {std::pair<const char*, off_t>{"sparse.zip", off_t(64) << 20},
                                     std::pair<const char*, off_t>{"huge.zip", off_t(8) << 30}}) {
        const int fd = open((downloads + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "PK", 2), 2);
        ASSERT_EQ(ftruncate(fd, size), 0);  // nearly all of it a hole
        close(fd);
    }
    struct stat st;
    ASSERT_EQ(stat(good.c_str(), &st), 0);
    struct Case {
        std::string path;
        uint64_t cap;
        int errorNumber;
    } cases[] = {
        {downloads + "/fifo.zip", UINT64_MAX, EINVAL},
        {"/dev/zero", UINT64_MAX, EINVAL},
        {downloads + "/link.zip", UINT64_MAX, EINVAL},
        {downloads + "/sparse.zip", UINT64_MAX, EINVAL},
        {downloads + "/huge.zip", UINT64_MAX, EFBIG},
        {good, uint64_t(st.st_size) - 1, EFBIG},
    };
    for (const Case& c : cases) {
        Pipeline p(f);
        if (c.cap != UINT64_MAX)
            p.pipeline.limits.archiveBytes = c.cap;
        const auto outcome =
            runPipeline(p.pipeline, p.queue, f.request(c.path, f.signatureOf(good), TestSigning::archivePublicKey()));
        ASSERT_FALSE(outcome.success) << c.path;
        ASSERT_TRUE(outcome.error) << c.path;
        EXPECT_EQ(outcome.error->domain, "NSPOSIXErrorDomain") << c.path;
        EXPECT_EQ(outcome.error->code, c.errorNumber) << c.path << ": " << outcome.error->description;
        EXPECT_TRUE(outcome.progress.empty()) << c.path;
        EXPECT_EQ(f.temporaryEntries(), std::vector<std::string>{}) << c.path;
        EXPECT_TRUE(f.installedUnchanged()) << c.path;
    }
}

} // namespace
