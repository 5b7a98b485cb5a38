#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/installer/tests/ProgramFixture.h"
#include "updatehelpers/testsupport/ChildProcess.h"
#include "updatehelpers/testsupport/TestArchives.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kUsage = "Usage:\n  VTInstaller install <archive> <target-bundle> [publicKey] [signature]\n"
                           "  VTInstaller xpc <hostBundleId> <archive> <target> <publicKey> <signature>\n";

std::vector<std::string> statusLines(const std::string& standardError) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < standardError.size()) {
        const size_t end = standardError.find('\n', start);
        const std::string line = standardError.substr(start, end - start);
        if (line.starts_with("VTInstaller: "))
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

TEST(InstallMode, BadCommandLinesPrintUsage) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"install", "a.zip"}, {"xpc", "org.example", "a.zip"}, {"update", "a", "b", "c"}}) {
        const ProgramResult result = runProgram(kInstaller, args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.standardError, kUsage);
    }
}

TEST(InstallMode, PreparesAndPrintsEveryPhaseBeforeTheResult) {
    InstallerFixture f;
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
    const ProgramResult result =
        runProgram(kInstaller, {"install", archive, f.installed, TestSigning::archivePublicKey(), f.signatureOf(archive)});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    const auto lines = statusLines(result.standardError);
    const std::vector<std::string> phases = {
        "phase=0 progress=0.00", "phase=0 progress=0.05", "phase=0 progress=0.60", "phase=1 progress=0.60",
        "phase=1 progress=0.70", "phase=1 progress=0.80", "phase=2 progress=0.80", "phase=2 progress=0.82",
        "phase=2 progress=0.84", "phase=2 progress=0.86", "phase=2 progress=0.88", "phase=2 progress=0.90",
        "phase=2 progress=0.93", "phase=2 progress=0.94", "phase=3 progress=1.00"};
    ASSERT_EQ(lines.size(), phases.size() + 2);
    EXPECT_EQ(lines.front(), "VTInstaller: running as uid=" + std::to_string(getuid()) + " euid=" + std::to_string(geteuid()));
    for (size_t i = 0; i < phases.size(); ++i)
        EXPECT_EQ(lines[i + 1], "VTInstaller: " + phases[i]);
    const std::string prefix = "VTInstaller: SUCCESS - prepared bundle staged at ";
    ASSERT_TRUE(lines.back().starts_with(prefix));
    const std::string prepared = lines.back().substr(prefix.size());
    EXPECT_NE(prepared.find("/Vantry_Extract_"), std::string::npos);
    EXPECT_EQ(bundleVersion(prepared), "2");
    EXPECT_TRUE(f.installedUnchanged());
    VTPathItems::removeItem(VTPathText::parentPath(prepared), nullptr);
}

// An installed application whose signature file is a fifo: reading it never blocks the installer (root included);
// the signature simply does not read, and the update still goes in on its valid archive signature.
TEST(InstallMode, FifoInTheInstalledApplicationNeverBlocks) {
    InstallerFixture f;
    const std::string signature = f.installed + "/Contents/_CodeSignature/Signature";
    ASSERT_EQ(unlink(signature.c_str()), 0);
    ASSERT_EQ(mkfifo(signature.c_str(), 0644), 0);
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
    const ProgramResult result =
        runProgram(kInstaller, {"install", archive, f.installed, TestSigning::archivePublicKey(), f.signatureOf(archive)},
                   std::chrono::seconds(60));
    EXPECT_FALSE(result.timedOut) << "the installer blocked on the fifo";
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardError.find("EdDSA signature verified (code signing: "), std::string::npos)
        << result.standardError;
    const size_t at = result.standardError.find("SUCCESS - prepared bundle staged at ");
    if (at != std::string::npos) {
        const std::string line = result.standardError.substr(at + 36);
        VTPathItems::removeItem(VTPathText::parentPath(line.substr(0, line.find('\n'))), nullptr);
    }
}

// Names in the archive are UTF-8; the installer reads them so whatever locale it was started in, and writes them as
// they are stored: decomposed (NFD) names too, which libarchive hands out composed, and which the bundle's seal
// lists as they were signed.
TEST(InstallMode, UTF8NamesInstallInTheCLocale) {
    InstallerFixture f;
    const std::string bundle = f.newBundle("2", std::nullopt);
    const std::string name = "Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93.txt";
    const std::string decomposedFolder = "Cafe\xcc\x81";    // "Café" with a combining accent
    const std::string decomposed = "Zu\xcc\x88rich.txt";  // "Zürich.txt" likewise
    writeFile(bundle + "/Contents/Resources/" + name, "hello");
    makeDirectories(bundle + "/Contents/Resources/" + decomposedFolder);
    writeFile(bundle + "/Contents/Resources/" + decomposedFolder + "/" + decomposed, "decomposed");
    VTError error;
    ASSERT_TRUE(VTSigner::signBundle(bundle, TestSigning::identity(), &error)) << error.description;
    const char* previous = setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    setlocale(LC_CTYPE, "C.UTF-8");  // our own packing tool writes the names as they are
    const std::string archive = f.zipOf(bundle);
    setlocale(LC_CTYPE, saved.c_str());
    setenv("LC_ALL", "C", 1);
    const ProgramResult result =
        runProgram(kInstaller, {"install", archive, f.installed, TestSigning::archivePublicKey(), f.signatureOf(archive)});
    unsetenv("LC_ALL");
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    const std::string prefix = "VTInstaller: SUCCESS - prepared bundle staged at ";
    const size_t at = result.standardError.find(prefix);
    ASSERT_NE(at, std::string::npos);
    const std::string rest = result.standardError.substr(at + prefix.size());
    const std::string prepared = rest.substr(0, rest.find('\n'));
    EXPECT_EQ(readFile(prepared + "/Contents/Resources/" + name), "hello");
    EXPECT_EQ(readFile(prepared + "/Contents/Resources/" + decomposedFolder + "/" + decomposed), "decomposed");
    EXPECT_EQ(VTCodeSignature::validateBundle(prepared, std::nullopt, vtTrustAnchors()), VTCodeSignatureStatus::kOK);
    VTPathItems::removeItem(VTPathText::parentPath(prepared), nullptr);
}

// Text from outside reaches standard error and the system log escaped: an entry name holding a terminal escape and
// a line break can neither drive the terminal nor forge a status line of a failed run.
TEST(InstallMode, OutsideTextInLogLinesIsEscaped) {
    InstallerFixture f;
    std::string forged = "Example.app/\x1b[31m\nVTInstaller: SUCCESS - prepared bundle staged at /forged";
    for (int i = 0; i < 70; ++i)
        forged += "/a";  // deeper than an update may be: the entry is refused and named in the log
    const std::vector<ArchiveEntry> items = {{ArchiveEntry::Folder, "Example.app", "", 0755},
                                             {ArchiveEntry::File, forged, "x", 0644}};
    const HandZip zip = handZip(items, 0, handZip(items, 0, 0, 0).entries.size(), 0);
    makeDirectories(f.dir / "Downloads");
    const std::string archive = f.dir / "Downloads/Example.zip";
    writeFile(archive, zip.entries + zip.directory + zip.end);
    const ProgramResult result =
        runProgram(kInstaller, {"install", archive, f.installed, TestSigning::archivePublicKey(), f.signatureOf(archive)});
    EXPECT_EQ(result.exitCode, 2) << result.standardError;
    EXPECT_EQ(result.standardError.find('\x1b'), std::string::npos) << result.standardError;
    for (const std::string& line : statusLines(result.standardError))
        EXPECT_FALSE(line.starts_with("VTInstaller: SUCCESS")) << result.standardError;
    EXPECT_NE(result.standardError.find("Example.app/\\x1b[31m\\nVTInstaller: SUCCESS"), std::string::npos)
        << result.standardError;
    EXPECT_TRUE(f.installedUnchanged());

    // What is escaped: control characters, separators and direction marks, bytes that are no UTF-8, backslashes.
    EXPECT_EQ(vtEscapedForLog("a\tb\r\x7f\xc2\x85\xe2\x80\xa8\xe2\x80\xae\\ \xff\xc3\xa9\xe2\x9c\x93"),
              "a\\tb\\r\\x7f\\u0085\\u2028\\u202e\\\\ \\xff\xc3\xa9\xe2\x9c\x93");
}

// Run by root, an application and an archive below a link that only root could have made (root's, in folders only
// root can change) install as any other: such a link is followed, where it used to fail the update for reasons
// that were not so.
TEST(InstallMode, RootsLinkAboveTheApplicationAndTheArchiveIsFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the link is root's";
    InstallerFixture f;
    TempDir rootOnly("/run");
    chmod(rootOnly.path().c_str(), 0755);
    ASSERT_EQ(symlink(f.dir.path().c_str(), (rootOnly / "home").c_str()), 0);
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
    const auto through = [&](const std::string& path) { return rootOnly / "home" + path.substr(f.dir.path().size()); };
    const ProgramResult result = runProgram(kInstaller, {"install", through(archive), through(f.installed),
                                                         TestSigning::archivePublicKey(), f.signatureOf(archive)});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    const std::string prefix = "VTInstaller: SUCCESS - prepared bundle staged at ";
    const size_t at = result.standardError.find(prefix);
    ASSERT_NE(at, std::string::npos);
    const std::string rest = result.standardError.substr(at + prefix.size());
    const std::string prepared = rest.substr(0, rest.find('\n'));
    EXPECT_EQ(bundleVersion(prepared), "2");
    VTPathItems::removeItem(VTPathText::parentPath(prepared), nullptr);
}

TEST(InstallMode, FailureExitsTwoWithTheErrorDescription) {
    InstallerFixture f;
    const std::string archive = f.zipOf(f.newBundle("2", std::nullopt));
    // An empty key argument means no key; as root that is the privileged gate's configuration error.
    const ProgramResult result = runProgram(kInstaller, {"install", archive, f.installed, "", f.signatureOf(archive)});
    EXPECT_EQ(result.exitCode, 2);
    const auto lines = statusLines(result.standardError);
    ASSERT_FALSE(lines.empty());
    if (geteuid() == 0)
        EXPECT_EQ(lines.back(), "VTInstaller: FAILED - Privileged installation requires an EdDSA public key (VTPublicEDKey) "
                                "in the app\u2019s Info.plist so the update can be verified before extraction. Add an "
                                "EdDSA key and sign your updates with it.");
    else
        EXPECT_TRUE(lines.back().starts_with("VTInstaller: FAILED - Update verification failed."));
    EXPECT_TRUE(f.installedUnchanged());
}

// An installed application in a folder the installer may not write to: error 300 before anything is swapped.
TEST(InstallMode, UnwritableTargetFolder) {
    InstallerFixture f;
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
    const std::string key = TestSigning::archivePublicKey();
    const std::string signature = f.signatureOf(archive);
    std::string standardError;
    int exitCode = -1;
    if (geteuid() == 0) {
        // Root may write anywhere, so the installer runs as nobody over a folder only root may change.
        TempDir scratch;
        chmod(f.dir.path().c_str(), 0755);
        chmod((f.dir / "Downloads").c_str(), 0755);
        chmod(archive.c_str(), 0644);
        chmod(scratch.path().c_str(), 01777);
        const std::string errFile = scratch / "stderr";
        // The build folder may not be open to nobody; the program runs from the scratch folder.
        const std::string installer = programCopy(kInstaller, scratch.path(), "VTInstaller", std::nullopt);
        const pid_t child = fork();
        if (child == 0) {
            const int out = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            dup2(out, 2);
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(99);
            setenv("TMPDIR", scratch.path().c_str(), 1);
            execl(installer.c_str(), installer.c_str(), "install", archive.c_str(), f.installed.c_str(), key.c_str(),
                  signature.c_str(), static_cast<char*>(nullptr));
            _exit(98);
        }
        int status = 0;
        waitpid(child, &status, 0);
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        standardError = readFile(errFile);
    } else {
        chmod(f.applications.c_str(), 0555);
        const ProgramResult result = runProgram(kInstaller, {"install", archive, f.installed, key, signature});
        chmod(f.applications.c_str(), 0755);
        exitCode = result.exitCode;
        standardError = result.standardError;
    }
    EXPECT_EQ(exitCode, 2) << standardError;
    EXPECT_NE(standardError.find("VTInstaller: FAILED - Cannot update Example.app because the folder containing it is "
                                 "read-only or you don't have permission to modify it.\n"),
              std::string::npos)
        << standardError;
    EXPECT_TRUE(f.installedUnchanged());
}

} // namespace

namespace {

// A release made with the signing tool alone (its own archive key; the bundle signed by a root no build trusts)
// installs on the strength of its EdDSA signature.
TEST(InstallMode, ArchiveMadeBySigningToolInstalls) {
    const std::string tool = VT_SIGN_TOOL_PATH;
    InstallerFixture f;
    const auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    };
    const std::string archiveKey = trimmed(runProgram(tool, {"keygen", f.dir / "archive.key"}).standardOutput);
    const std::string bundle = f.newBundle("3", std::nullopt);
    ASSERT_EQ(runProgram(tool, {"keygen", f.dir / "root.key"}).exitCode, 0);
    const std::string leafKey = trimmed(runProgram(tool, {"keygen", f.dir / "leaf.key"}).standardOutput);
    ASSERT_EQ(runProgram(tool, {"issue", f.dir / "root.key", "-", leafKey, "Dev", "TEAMX", "application", f.dir / "leaf.chain"}).exitCode, 0);
    ASSERT_EQ(runProgram(tool, {"sign-bundle", bundle, f.dir / "leaf.key", f.dir / "leaf.chain"}).exitCode, 0);
    ASSERT_EQ(runProgram(tool, {"pack-zip", bundle, f.dir / "Update.zip"}).exitCode, 0);
    const std::string signature = trimmed(runProgram(tool, {"sign-archive", f.dir / "Update.zip", f.dir / "archive.key"}).standardOutput);

    const ProgramResult result = runProgram(kInstaller, {"install", f.dir / "Update.zip", f.installed, archiveKey, signature});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardError.find("EdDSA signature verified (code signing: Code signature of the update doesn"),
              std::string::npos);
    const std::string prefix = "VTInstaller: SUCCESS - prepared bundle staged at ";
    const size_t at = result.standardError.find(prefix);
    ASSERT_NE(at, std::string::npos);
    const std::string prepared = trimmed(result.standardError.substr(at + prefix.size()));
    EXPECT_EQ(bundleVersion(prepared), "3");
    VTPathItems::removeItem(VTPathText::parentPath(prepared), nullptr);

    // The same archive with one byte changed is refused.
    std::string bytes = readFile(f.dir / "Update.zip");
    bytes[bytes.size() / 3] ^= 1;
    writeFile(f.dir / "Update.zip", bytes);
    const ProgramResult tampered = runProgram(kInstaller, {"install", f.dir / "Update.zip", f.installed, archiveKey, signature});
    EXPECT_EQ(tampered.exitCode, 2);
    EXPECT_TRUE(f.installedUnchanged());
}

} // namespace
