/*
 * Checks that archives beyond a limit, or with an unsupported compression method, are refused
 * without a trace. Small byte helpers assemble a zip by hand where a normal archive writer would
 * not do, and the other archives are made from entry lists. Each case goes through a whole
 * pipeline run that must fail with the expected reason and leave the disk as it was. The last step
 * calls the extractor directly, with no pipeline around it.
 */
#include "updatehelpers/installer/VTArchiveExtractor.h"
#include "updatehelpers/installer/VTInstallationPipeline.h"
#include "updatehelpers/installer/VTMainQueue.h"
#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/testsupport/TestArchives.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Takes ints so that values above 127, such as 0xff, can be listed without narrowing errors; each
// becomes one byte.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(char(v));
    return out;
}

std::string le16(uint16_t v) { return bytes({v & 0xff, v >> 8}); }
// Low half first, and le16 puts the low byte first: 0x04034b50 becomes 50 4b 03 04, the order zip
// files use.
std::string le32(uint32_t v) { return le16(uint16_t(v)) + le16(uint16_t(v >> 16)); }

// A 42-byte zip entry "a" compressed with LZMA whose header declares a 4 GiB dictionary.
std::string lzmaLocalEntry() {
    const std::string data = bytes({9, 20, 5, 0, 0x5d, 0xff, 0xff, 0xff, 0xff, 0, 0});
    // The fixed header takes 30 bytes, the name 1 and the data 11, which makes the 42.
    return le32(0x04034b50) + le16(63) + le16(2) + le16(14) + le32(0) + le32(0) + le32(uint32_t(data.size()))
           + le32(0xffffffff) + le16(1) + le16(0) + "a" + data;
}

// The same entry with the central directory our archives always carry.
std::string lzmaZip() {
    const std::string local = lzmaLocalEntry();
    // The 11 here repeats the size of the compressed data in lzmaLocalEntry and must change with
    // it.
    const std::string central = le32(0x02014b50) + le16(63) + le16(63) + le16(2) + le16(14) + le32(0) + le32(0)
                                + le32(11) + le32(0xffffffff) + le16(1) + le16(0) + le16(0) + le16(0) + le16(0)
                                + le32(0) + le32(0) + "a";
    // The directory's offset is the size of the local entry, 42, because that entry starts the
    // file. The parts must therefore be joined in this order.
    const std::string end = le32(0x06054b50) + le16(0) + le16(0) + le16(1) + le16(1) + le32(uint32_t(central.size()))
                            + le32(uint32_t(local.size())) + le16(0);
    return local + central + end;
}

// Each limit is checked before or while unpacking: error 4, the reason in the log, nothing left behind.
TEST(VTArchiveLimits, ArchivesBeyondALimitAreRefused) {
    InstallerFixture f;
    struct Case {
        const char* name;
        std::vector<ArchiveEntry> entries;
        std::string rawArchive;
        VTArchiveLimits limits;
        const char* reason;
    };
    const VTArchiveLimits defaults = VTArchiveLimits::defaults();
    // Changes one limit and keeps the other defaults, so each case is refused for the reason it
    // names.
    auto with = [&](auto change) {
        VTArchiveLimits limits = defaults;
        change(limits);
        return limits;
    };
    std::vector<ArchiveEntry> many, deep, nested;
    for (int i = 0; i < 30; ++i)
        many.push_back({ArchiveEntry::File, "Example.app/f" + std::to_string(i), "x"});
    std::string path = "Example.app";
    for (int i = 0; i < 10; ++i) {
        path += "/d";
        deep.push_back({ArchiveEntry::Folder, path, ""});
    }
    path = "Example.app";
    // 100 nested folders pass the default depth of 64, which shows that the defaults themselves
    // are enforced.
    for (int i = 0; i < 100; ++i) {
        path += "/n";
        nested.push_back({ArchiveEntry::Folder, path, ""});
    }
    // Each archive clearly exceeds its limit: 30 files against 20 entries, a path of 12 + 300 =
    // 312 bytes against 200, and 1048576 zeros against 65536 unpacked bytes. The zeros compress
    // well, so only counting the unpacked size reveals them. The two LZMA cases differ in the
    // central directory: without one the file is refused as a whole, with one the entry's method
    // is the reason.
    const std::vector<Case> cases = {
        {"entries", many, "", with([](VTArchiveLimits& l) { l.entries = 20; }), "more than 20 entries"},
        {"depth", deep, "", with([](VTArchiveLimits& l) { l.pathDepth = 8; }), "path deeper than 8 levels"},
        {"length", {{ArchiveEntry::File, "Example.app/" + std::string(300, 'l'), "x"}}, "",
         with([](VTArchiveLimits& l) { l.pathLength = 200; }), "path longer than 200 bytes"},
        {"bytes", {{ArchiveEntry::File, "Example.app/zeros", std::string(1 << 20, '\0')}}, "",
         with([](VTArchiveLimits& l) { l.unpackedBytes = 64 << 10; }), "more than 65536 bytes when unpacked"},
        {"default depth", nested, "", defaults, "path deeper than 64 levels"},
        {"lzma entry alone", {}, lzmaLocalEntry(), defaults, "not a zip archive with a central directory"},
        {"lzma entry", {}, lzmaZip(), defaults, "entry a uses compression method 14; only stored and deflated"},
    };
    for (const Case& c : cases) {
        const std::string archive = f.dir / ("limits-" + std::string(c.name) + ".zip");
        // An empty rawArchive means the case is described by its entries; handmade bytes are
        // written as they are.
        if (c.rawArchive.empty())
            writeZip(archive, c.entries);
        else
            writeFile(archive, c.rawArchive);
        FixturePipeline l(f, false);
        l.pipeline.limits = c.limits;
        const auto outcome = runPipeline(l.pipeline, l.queue, f.request(archive, std::nullopt, std::nullopt));
        // Stops the test here when there is no error, since the next line reads through it.
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->code, 4) << c.name << ": " << outcome.error->description;
        EXPECT_TRUE(outcome.logged(std::string("VTInstallationPipeline: zip extraction refused: ") + c.reason))
            << c.name << "\n" << [&] {
                   std::string all;
                   for (const auto& line : outcome.log)
                       all += line + "\n";
                   return all;
               }();
        // A refusal partway through unpacking must also remove the working folder.
        EXPECT_EQ(f.temporaryEntries(), std::vector<std::string>{}) << c.name;
        EXPECT_TRUE(f.installedUnchanged()) << c.name;
    }
    // The 42-byte minimised input, as the unprivileged installer would meet it (no signature gate before unpacking).
    const int fd = open((f.dir / "limits-lzma entry.zip").c_str(), O_RDONLY | O_CLOEXEC);
    // The archive was written by the loop's last case, so that case's name and this path must
    // change together.
    ASSERT_GE(fd, 0);
    TempDir into;
    // Even with the default limits the method must be refused here, as the extractor's own check
    // and not the pipeline's.
    const VTExtractionResult result = vtExtractArchive(fd, *VTFolder::fromPath(into.path()), VTArchiveKind::Zip, defaults);
    close(fd);
    EXPECT_FALSE(result.succeeded);
    EXPECT_NE(result.message.find("compression method 14"), std::string::npos) << result.message;
}

} // namespace
