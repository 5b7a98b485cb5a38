#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/installer/VTZipInspection.h"
#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/testsupport/TestArchives.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

uint64_t bigEndian(const std::string& bytes, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

void putBigEndian(std::string* out, uint64_t value, size_t size) {
    for (size_t i = size; i-- > 0;)
        out->push_back(char((value >> (8 * i)) & 0xff));
}

// A binary property list with the given bytes placed between its header and its objects: the objects, and so what
// the list holds, stay the same; only where they sit moves.
std::string bplistWithGap(const std::string& plist, const std::string& gap, size_t tailAfterPlist, std::string* rest) {
    const std::string trailer = plist.substr(plist.size() - 32);
    const size_t offsetSize = uint8_t(trailer[6]);
    const uint64_t count = bigEndian(trailer, 8, 8);
    const uint64_t tableAt = bigEndian(trailer, 24, 8);
    std::string objects = plist.substr(8, size_t(tableAt) - 8);
    std::string table;
    for (uint64_t i = 0; i < count; ++i)
        putBigEndian(&table, bigEndian(plist, size_t(tableAt + i * offsetSize), offsetSize) + gap.size(), 4);
    std::string newTrailer = trailer;
    newTrailer[6] = 4;
    newTrailer.replace(24, 8, std::string());
    putBigEndian(&newTrailer, tableAt + gap.size(), 8);
    *rest = objects + table + newTrailer;
    (void)tailAfterPlist;
    return "bplist00" + gap + *rest;
}

// The signature plist, its objects moved behind a zip archive whose end record's comment runs to the end of the
// file: a zip reader finds that archive, and the trailer still reads as the same signature.
std::string signedFileWithZipInItsTrailer(const std::string& signedFile, const std::vector<ArchiveEntry>& hidden) {
    uint64_t payloadLength = 0;
    std::memcpy(&payloadLength, signedFile.data() + signedFile.size() - 16, 8);
    const std::string content = signedFile.substr(0, signedFile.size() - 16 - payloadLength);
    const std::string payload = signedFile.substr(content.size(), payloadLength);
    const uint64_t base = content.size() + 8;
    const HandZip sizing = handZip(hidden, base, 0, 0);
    std::string rest;
    bplistWithGap(payload, std::string(sizing.entries.size() + sizing.directory.size() + 22, '\0'), 0, &rest);
    const HandZip zip = handZip(hidden, base, base + sizing.entries.size(), uint16_t(rest.size() + 16));
    std::string newPayload = bplistWithGap(payload, zip.entries + zip.directory + zip.end, 0, &rest);
    std::string file = content + newPayload;
    const uint64_t length = newPayload.size();
    file.append(reinterpret_cast<const char*>(&length), 8);
    file.append(VTCodeSignature::kTrailerMagic, 8);
    return file;
}

// A validly signed file of the installed application's team with a zip archive inside the unsigned part of its
// trailer. The gate passes on the file's code signature, so what is unpacked must be what that signature covers:
// the trailer holding anything but the signature is refused, and nothing is unpacked.
TEST(VTVerifiedBytes, ZipInTheUnsignedTrailerOfASignedFileIsNeverUnpacked) {
    InstallerFixture f;
    const std::string image = f.imageOf(f.newBundle("2", TestSigning::identity()), "Signed.dmg", TestSigning::identity());
    const auto hidden = entriesOf(f.newBundle("downgrade", TestSigning::identity()));
    const std::string crafted = signedFileWithZipInItsTrailer(readFile(image), hidden);
    const std::string archive = f.dir / "Downloads/Example.zip";
    writeFile(archive, crafted);
    {
        // The trailer still reads as the team's signature over the same bytes.
        const int fd = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
        const uint64_t payloadLength = *reinterpret_cast<const uint64_t*>(crafted.data() + crafted.size() - 16);
        const std::string payload = crafted.substr(crafted.size() - 16 - payloadLength, payloadLength);
        const auto data = VTSignatureData::fromPlist(VTPlist::fromMemory(payload).get());
        ASSERT_TRUE(data);
        EXPECT_EQ(data->team(), std::optional<std::string>(TestSigning::kTeam));
        close(fd);
    }
    const auto outcome =
        runPipeline(f, f.request(archive, f.signatureOf(archive, 1), TestSigning::archivePublicKey()), true);
    EXPECT_FALSE(outcome.success) << (outcome.prepared ? *outcome.prepared : "");
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, 210) << outcome.error->description;
    EXPECT_TRUE(outcome.progress.empty());  // nothing was unpacked
    EXPECT_TRUE(f.installedUnchanged());
    EXPECT_TRUE(f.temporaryEntries().empty());
}

// A signed disk image still passes the gate on its code signature, and is unpacked exactly as far as it is signed.
TEST(VTVerifiedBytes, SignedImagePassesOnItsCodeSignature) {
    InstallerFixture f;
    const std::string image = f.imageOf(f.newBundle("2", TestSigning::identity()), "Example.dmg", TestSigning::identity());
    const auto outcome = runPipeline(f, f.request(image, f.signatureOf(image, 1), TestSigning::archivePublicKey()), true);
    ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description : "");
    EXPECT_TRUE(outcome.logged("allowing extraction"));
    EXPECT_EQ(bundleVersion(*outcome.prepared), "2");
}

struct ZipCase {
    const char* name;
    std::string bytes;
    const char* problem;  // none: passes
};

// [entries A][entries B][directory A][end A, its comment: directory B and end B][...]: a reader that takes the
// last end record it finds sees B, the inspection A.
std::string twoEndRecords(const std::vector<ArchiveEntry>& a, const std::vector<ArchiveEntry>& b) {
    const HandZip a0 = handZip(a, 0, 0, 0);
    const HandZip b0 = handZip(b, a0.entries.size(), 0, 0);
    const uint64_t directoryA = a0.entries.size() + b0.entries.size();
    const HandZip za = handZip(a, 0, directoryA, uint16_t(b0.directory.size() + 22));
    const HandZip zb = handZip(b, a0.entries.size(), directoryA + za.directory.size() + 22, 5);
    return za.entries + zb.entries + za.directory + za.end + zb.directory + zb.end;
}

TEST(VTVerifiedBytes, ZipInspectionReadsTheDirectoryEveryReaderReads) {
    const std::vector<ArchiveEntry> a = {{ArchiveEntry::Folder, "A.app", "", 0755}, {ArchiveEntry::File, "A.app/x", "one", 0644}};
    const std::vector<ArchiveEntry> b = {{ArchiveEntry::Folder, "A.app", "", 0755}, {ArchiveEntry::File, "A.app/y", "two", 0644}};
    const HandZip plain = handZip(a, 0, handZip(a, 0, 0, 0).entries.size(), 0);
    const std::string gap = plain.entries + plain.directory + "GAP!" + plain.end;
    std::string counts = plain.entries + plain.directory + plain.end;
    counts[counts.size() - 14] = 1;  // entries on this disk: 1 of 2
    const ZipCase cases[] = {
        {"plain", plain.entries + plain.directory + plain.end, nullptr},
        {"two end records", twoEndRecords(a, b), "more than one end record"},
        {"gap before the end record", gap, "the central directory does not end where the end record begins"},
        {"counts disagree", counts, "whose end record's counts disagree"},
        {"end record inside the comment", plain.entries + plain.directory + plain.end.substr(0, 20) + std::string("\x16\0", 2)
                                                + plain.end.substr(0, 20) + std::string("\x05\0", 2),
         "more than one end record"},
    };
    for (const ZipCase& c : cases) {
        TempDir dir;
        writeFile(dir / "a.zip", c.bytes);
        const int fd = open((dir / "a.zip").c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<std::string> names;
        const auto problem = vtInspectZip(fd, VTArchiveLimits::defaults(), &names);
        close(fd);
        if (!c.problem) {
            EXPECT_FALSE(problem) << c.name << ": " << *problem;
            EXPECT_EQ(names, (std::vector<std::string>{"A.app/", "A.app/x"})) << c.name;
        } else {
            ASSERT_TRUE(problem) << c.name;
            EXPECT_NE(problem->find(c.problem), std::string::npos) << c.name << ": " << *problem;
        }
    }
}

// The same archive through the whole pipeline, signed with the right archive key: refused before anything is
// unpacked, where libarchive used to unpack entries the inspection never saw.
TEST(VTVerifiedBytes, ZipWhoseReadersWouldDisagreeIsRefusedBeforeUnpacking) {
    InstallerFixture f;
    const auto seen = entriesOf(f.newBundle("2", TestSigning::identity()));
    const auto unseen = entriesOf(f.newBundle("unseen", std::nullopt));
    const std::string archive = f.dir / "Downloads/Example.zip";
    makeDirectories(f.dir / "Downloads");
    writeFile(archive, twoEndRecords(seen, unseen));
    const auto outcome = runPipeline(f, f.request(archive, f.signatureOf(archive), TestSigning::archivePublicKey()), true);
    EXPECT_FALSE(outcome.success) << (outcome.prepared ? bundleVersion(*outcome.prepared) : "");
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, 4) << outcome.error->description;
    EXPECT_TRUE(outcome.logged("zip extraction refused: more than one end record"));
    EXPECT_TRUE(f.installedUnchanged());
    EXPECT_TRUE(f.temporaryEntries().empty());
}

} // namespace
