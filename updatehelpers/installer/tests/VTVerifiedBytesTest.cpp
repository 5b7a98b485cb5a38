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

void putLittleEndian(std::string* out, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i)
        out->push_back(char((value >> (8 * i)) & 0xff));
}

uint16_t littleEndian16(const std::string& bytes, size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); }

// Where the index-th record of a run of local entries (with their data) or of central records begins.
size_t recordAt(const std::string& records, size_t index, bool central) {
    size_t at = 0;
    for (size_t i = 0; i < index; ++i)
        at += central ? 46 + littleEndian16(records, at + 28) + littleEndian16(records, at + 30) + littleEndian16(records, at + 32)
                      : 30 + littleEndian16(records, at + 26) + littleEndian16(records, at + 28)
                            + (uint32_t(littleEndian16(records, at + 18)) | uint32_t(littleEndian16(records, at + 20)) << 16);
    return at;
}

void setMethod(HandZip* zip, size_t index, uint16_t method) {
    zip->entries.replace(recordAt(zip->entries, index, false) + 8, 2, std::string{char(method & 0xff), char(method >> 8)});
    zip->directory.replace(recordAt(zip->directory, index, true) + 10, 2, std::string{char(method & 0xff), char(method >> 8)});
}

// [entries A][entries B][directory A ... its last entry's comment: directory B, a zip64 end record naming B and
// its locator][end record naming A]. The end record's fields need no zip64 record, but libarchive honours a
// locator right before it all the same: it reads B, whose entries bear A's names and unpack with LZMA.
std::string zip64LocatorInAComment(const std::vector<ArchiveEntry>& items) {
    const HandZip sizingA = handZip(items, 0, 0, 0);
    HandZip b = handZip(items, sizingA.entries.size(), 0, 0);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].type == ArchiveEntry::File)
            setMethod(&b, i, 14);
    const uint64_t directoryA = sizingA.entries.size() + b.entries.size();
    const uint64_t directoryB = directoryA + sizingA.directory.size();
    const uint64_t record = directoryB + b.directory.size();
    std::string comment = b.directory;
    putLittleEndian(&comment, 0x06064b50, 4);
    putLittleEndian(&comment, 44, 8);
    putLittleEndian(&comment, 45, 2);
    putLittleEndian(&comment, 45, 2);
    putLittleEndian(&comment, 0, 4);
    putLittleEndian(&comment, 0, 4);
    putLittleEndian(&comment, items.size(), 8);
    putLittleEndian(&comment, items.size(), 8);
    putLittleEndian(&comment, b.directory.size(), 8);
    putLittleEndian(&comment, directoryB, 8);
    putLittleEndian(&comment, 0x07064b50, 4);
    putLittleEndian(&comment, 0, 4);
    putLittleEndian(&comment, record, 8);
    putLittleEndian(&comment, 1, 4);
    HandZip a = handZip(items, 0, directoryA, 0);
    const size_t last = recordAt(a.directory, items.size() - 1, true);
    a.directory.replace(last + 32, 2, std::string{char(comment.size() & 0xff), char(comment.size() >> 8)});
    a.directory += comment;
    a.end.replace(12, 4, std::string{char(a.directory.size() & 0xff), char(a.directory.size() >> 8 & 0xff), 0, 0});
    return a.entries + b.entries + a.directory + a.end;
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
        {"zip64 locator in the last entry's comment", zip64LocatorInAComment(a), "uses compression method 14"},
        {"end record inside the comment", plain.entries + plain.directory + plain.end.substr(0, 20) + std::string("\x16\0", 2)
                                                + plain.end.substr(0, 20) + std::string("\x05\0", 2),
         "more than one end record"},
    };
    for (const ZipCase& c : cases) {
        TempDir dir;
        writeFile(dir / "a.zip", c.bytes);
        const int fd = open((dir / "a.zip").c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<VTZipEntry> entries;
        const auto problem = vtInspectZip(fd, VTArchiveLimits::defaults(), &entries);
        close(fd);
        if (!c.problem) {
            EXPECT_FALSE(problem) << c.name << ": " << *problem;
            std::vector<std::string> names;
            for (const VTZipEntry& entry : entries)
                names.push_back(entry.name);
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

// The archive whose end record leads the inspection to one directory and libarchive, through the zip64 locator
// hidden in a comment, to another whose entries use LZMA: refused before any entry is read, in every mode; the
// unprivileged install unpacks before it verifies, so this is the only thing between such an entry and the LZMA
// decoder (which takes what the entry's header asks, up to 4 GiB of dictionary).
TEST(VTVerifiedBytes, ZipWithAHiddenZip64LocatorIsRefusedBeforeAnyDecoderRuns) {
    InstallerFixture f;
    const std::vector<ArchiveEntry> items = {{ArchiveEntry::Folder, "Example.app", "", 0755},
                                             {ArchiveEntry::File, "Example.app/x", std::string("\x09\x14\x05\x00\x5d\x00\x00\x00\x01", 9) + std::string(64, '\0'), 0644}};
    const std::string archive = f.dir / "Downloads/Example.zip";
    makeDirectories(f.dir / "Downloads");
    writeFile(archive, zip64LocatorInAComment(items));
    for (bool privileged : {false, true}) {
        const auto outcome = runPipeline(f, f.request(archive, f.signatureOf(archive), TestSigning::archivePublicKey()), privileged);
        EXPECT_FALSE(outcome.success);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, 4) << outcome.error->description;
        EXPECT_TRUE(outcome.logged("zip extraction refused: entry Example.app/x uses compression method 14"))
            << privileged << ::testing::PrintToString(outcome.log);
        EXPECT_TRUE(f.installedUnchanged());
        EXPECT_TRUE(f.temporaryEntries().empty());
    }
}

} // namespace
