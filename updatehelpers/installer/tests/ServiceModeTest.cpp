#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/installer/VTServiceMessages.h"
#include "updatehelpers/installer/tests/ProgramFixture.h"
#include "updatehelpers/testsupport/ChildProcess.h"
#include "platform/plist/testsupport/HostilePlists.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string uniqueHostIdentifier() {
    static std::atomic<int> counter{0};
    return "org.example.host" + std::to_string(getpid()) + "x" + std::to_string(counter++);
}

std::optional<std::string> socketFolder() {
    if (geteuid() == 0)
        return std::string("/run/vantry");
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return std::nullopt;
    return std::string(runtime);
}

enum class Token { Right, Wrong, None };

struct Service {
    InstallerFixture f;
    TempDir programs;
    std::string hostIdentifier = uniqueHostIdentifier();
    std::string socket;
    std::string log = programs / "host.log";
    std::string archive;
    std::unique_ptr<BackgroundProgram> installer;
    int hosts = 0;

    explicit Service(bool signedInstaller = true) {
        archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
        socket = *socketFolder() + "/" + hostIdentifier + ".vantry-installer";
        const std::string program = programCopy(
            kInstaller, programs.path(), "VTInstaller",
            signedInstaller ? std::optional<VTSigningIdentity>(TestSigning::identity()) : std::nullopt);
        // The one-time host token: handed to the service on an inherited pipe, to the hosts in a private file.
        std::string token(32, '\0');
        getrandom(token.data(), token.size(), 0);
        writeFile(programs / "token", token, 0600);
        writeFile(programs / "wrong-token", std::string(32, 'x'), 0600);
        int pipeEnds[2];
        EXPECT_EQ(pipe(pipeEnds), 0);
        EXPECT_EQ(write(pipeEnds[1], token.data(), token.size()), ssize_t(token.size()));
        close(pipeEnds[1]);
        installer = std::make_unique<BackgroundProgram>(
            program,
            std::vector<std::string>{"xpc", hostIdentifier, archive, f.installed, TestSigning::archivePublicKey(),
                                     f.signatureOf(archive)},
            std::map<std::string, std::string>{{"VANTRY_INSTALLER_TOKEN_FD", std::to_string(pipeEnds[0])}});
        close(pipeEnds[0]);
        EXPECT_TRUE(installer->waitForStandardError("XPC listener running")) << installer->standardErrorSoFar();
    }

    ~Service() {
        installer.reset();
        unlink(socket.c_str());
    }

    std::string hostProgram(const std::optional<VTSigningIdentity>& identity) {
        return programCopy(kFakeHost, programs.path(), "Host" + std::to_string(++hosts), identity);
    }

    std::unique_ptr<BackgroundProgram> host(const std::optional<VTSigningIdentity>& identity, const std::string& mode,
                                            const std::string& reported = "self", Token token = Token::Right) {
        return hostFrom(hostProgram(identity), mode, reported, token);
    }

    std::unique_ptr<BackgroundProgram> hostFrom(const std::string& program, const std::string& mode,
                                                const std::string& reported = "self", Token token = Token::Right,
                                                std::optional<uid_t> user = std::nullopt,
                                                const std::string& logFile = std::string()) {
        std::vector<std::string> arguments{socket, logFile.empty() ? log : logFile, mode, reported};
        if (token != Token::None)
            arguments.push_back(programs / (token == Token::Right ? "token" : "wrong-token"));
        if (!user)
            return std::make_unique<BackgroundProgram>(program, arguments);
        // Run as root, a host of another user: what it reads and writes here becomes that user's.
        chmod(programs.path().c_str(), 0755);
        const std::string owner = std::to_string(*user) + ":" + std::to_string(*user);
        if (!pathExists(logFile.empty() ? log : logFile))
            writeFile(logFile.empty() ? log : logFile, "");
        EXPECT_EQ(runProgram("/bin/chown", {owner, logFile.empty() ? log : logFile, programs / "token", programs / "wrong-token"}).exitCode, 0);
        std::vector<std::string> wrapped{"--reuid=" + std::to_string(*user), "--regid=" + std::to_string(*user),
                                         "--clear-groups", program};
        wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
        return std::make_unique<BackgroundProgram>("/usr/bin/setpriv", wrapped);
    }

    bool installerLogged(const std::string& text) {
        return installer->waitForStandardError(text);
    }

    bool hostLogged(const std::string& line) { return readFile(log).find(line + "\n") != std::string::npos; }
    // Waits until the host has logged the line.
    bool hostLogs(const std::string& line) {
        return whenFolderChanges(programs.path(), [&] { return hostLogged(line); });
    }
};

TEST(ServiceMode, HostIsServedSwappedAfterItQuitsAndRelaunched) {
    if (!socketFolder())
        GTEST_SKIP() << "no private runtime folder";
    Service s;
    std::optional<uid_t> hostUser;
    if (geteuid() == 0) {
        // A root service starts the application as the host's user: the host runs as nobody, who may write the
        // application's start marker beside it.
        hostUser = 65534;
        chmod(s.f.dir.path().c_str(), 0755);
        chmod(s.f.applications.c_str(), 0777);
    }
    auto host = s.hostFrom(s.hostProgram(TestSigning::identity()), "quit", "1", Token::Right, hostUser);
    const ProgramResult hostResult = host->wait(std::chrono::seconds(30));
    EXPECT_EQ(hostResult.exitCode, 0);
    const ProgramResult result = s.installer->wait(std::chrono::seconds(30));
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string& err = result.standardError;
    EXPECT_NE(err.find("VTInstaller: XPC listener running for " + s.hostIdentifier + ".vantry-installer (uid="),
              std::string::npos);
    EXPECT_NE(err.find(", pinning=1)"), std::string::npos);
    EXPECT_NE(err.find("VTInstaller: note - caller-reported PID 1 differs from audited PID " + std::to_string(host->pid())
                       + "; using audited"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("VTInstaller: host PID " + std::to_string(host->pid()) + " terminated; performing swap"),
              std::string::npos);
    EXPECT_NE(err.find("VTInstallationPipeline: File replacement successful (atomic)"), std::string::npos);
    EXPECT_NE(err.find("VTInstaller: Relaunched Example.app (console uid=" + std::to_string(hostUser.value_or(getuid()))),
              std::string::npos)
        << err;
    EXPECT_EQ(bundleVersion(s.f.installed), "2");
    EXPECT_TRUE(waitForLaunchMarker(s.f.installed));
    EXPECT_TRUE(s.hostLogs("finished 1")) << readFile(s.log);
    const std::string hostLog = readFile(s.log);
    for (const char* line : {"extracted\n", "progress 0.60\n", "progress 0.94\n", "prepared\n"})
        EXPECT_NE(hostLog.find(line), std::string::npos) << line << hostLog;
    EXPECT_FALSE(pathExists(s.socket));
}

TEST(ServiceMode, PeersThatAreNotOurApplicationAreRefused) {
    if (!socketFolder())
        GTEST_SKIP() << "no private runtime folder";
    struct Case {
        const char* name;
        std::optional<VTSigningIdentity> identity;
        const char* line;
    } cases[] = {
        {"unsigned", std::nullopt, "VTInstaller: Peer failed Team ID requirement: -67062"},
        {"other team", TestSigning::identity(TestSigning::kOtherTeam), "VTInstaller: Peer failed Team ID requirement: -67050"},
        {"foreign anchor", TestSigning::foreignIdentity(), "VTInstaller: Peer failed Team ID requirement: -67050"},
    };
    Service s;
    for (const Case& c : cases) {
        auto host = s.host(c.identity, "stay");
        EXPECT_EQ(host->wait(std::chrono::seconds(20)).exitCode, 0) << c.name;
        EXPECT_TRUE(s.installer->waitForStandardError(c.line)) << c.name << s.installer->standardErrorSoFar();
    }
    EXPECT_EQ(s.installer->standardErrorSoFar().find("startInstallation"), std::string::npos);
    EXPECT_TRUE(s.installer->isRunning());
    EXPECT_TRUE(s.f.installedUnchanged());
}

TEST(ServiceMode, UnsignedInstallerAcceptsNobody) {
    if (!socketFolder())
        GTEST_SKIP() << "no private runtime folder";
    Service s(false);
    auto host = s.host(TestSigning::identity(), "stay");
    EXPECT_EQ(host->wait(std::chrono::seconds(20)).exitCode, 0);
    EXPECT_TRUE(s.installer->waitForStandardError(
        "VTInstaller: SECURITY - rejecting connection; no Team ID to pin (release build)"));
    EXPECT_TRUE(s.hostLogged("closed"));
    EXPECT_TRUE(s.f.installedUnchanged());
}

// Trust is bound to the connection: a signed program that does not present the host token is refused (so a
// process that connects and then runs a signed program gains nothing), the first host that passes is the only one
// for the life of the service, and a later connection, even with the right token, never takes its place.
TEST(ServiceMode, OnlyOneAuthenticatedHostIsEverAccepted) {
    if (!socketFolder())
        GTEST_SKIP() << "no private runtime folder";
    Service s;
    for (Token token : {Token::None, Token::Wrong}) {
        auto impostor = s.host(TestSigning::identity(), "stay", "self", token);
        EXPECT_EQ(impostor->wait(std::chrono::seconds(20)).exitCode, 0);
        EXPECT_TRUE(s.installerLogged("VTInstaller: SECURITY - rejecting connection from PID "
                                      + std::to_string(impostor->pid()) + "; it did not present the host token"))
            << s.installer->standardErrorSoFar();
    }
    EXPECT_EQ(s.installer->standardErrorSoFar().find("startInstallation"), std::string::npos);

    auto first = s.host(TestSigning::identity(), "quit");
    ASSERT_TRUE(s.installerLogged("VTInstaller: startInstallation")) << s.installer->standardErrorSoFar();
    auto second = s.host(TestSigning::identity(), "stay");
    EXPECT_EQ(second->wait(std::chrono::seconds(20)).exitCode, 0);
    EXPECT_TRUE(s.installerLogged("VTInstaller: refusing connection from PID " + std::to_string(second->pid())
                                  + "; the host is already connected"));
    EXPECT_EQ(first->wait(std::chrono::seconds(30)).exitCode, 0);
    const ProgramResult result = s.installer->wait(std::chrono::seconds(30));
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_TRUE(s.hostLogs("finished 1")) << readFile(s.log);
    EXPECT_TRUE(s.hostLogged("prepared"));
    EXPECT_EQ(bundleVersion(s.f.installed), "2");
}

// A peer running from a huge (sparse) executable is refused without hashing it, and the service goes on serving.
TEST(ServiceMode, HugeExecutableIsRefusedWithoutHoldingUpTheService) {
    if (!socketFolder())
        GTEST_SKIP() << "no private runtime folder";
    Service s;
    const std::string huge = s.hostProgram(TestSigning::identity());
    ASSERT_EQ(truncate(huge.c_str(), off_t(8) << 30), 0);  // loaders ignore the zeros after the program
    auto giant = s.hostFrom(huge, "stay");
    EXPECT_TRUE(s.installerLogged("VTInstaller: peer executable of PID " + std::to_string(giant->pid())
                                  + " is too large to check"))
        << s.installer->standardErrorSoFar();
    EXPECT_EQ(giant->wait(std::chrono::seconds(20)).exitCode, 0);
    auto host = s.host(TestSigning::identity(), "quit");
    EXPECT_EQ(host->wait(std::chrono::seconds(30)).exitCode, 0);
    EXPECT_EQ(s.installer->wait(std::chrono::seconds(30)).exitCode, 0);
    EXPECT_TRUE(s.hostLogs("finished 1")) << readFile(s.log);
}

// Connections that never present the secret cannot keep the host out: the secret is asked for first, with a short
// deadline, before any peer check, and the room for connections being checked is counted per user. Here another
// user holds more silent connections from signed programs than there is room for one user, and the real host is
// still served at once.
TEST(ServiceMode, SilentConnectionsOfAnotherUserNeverKeepTheHostOut) {
    if (!socketFolder())
        GTEST_SKIP() << "no private runtime folder";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the silent connections come from another user";
    Service s;
    std::vector<std::unique_ptr<BackgroundProgram>> silent;
    const std::string program = s.hostProgram(TestSigning::identity());
    for (int i = 0; i < 6; ++i) {
        const std::string log = s.programs / ("silent" + std::to_string(i) + ".log");
        silent.push_back(s.hostFrom(program, "silent", "self", Token::None, uid_t(65534), log));
        ASSERT_TRUE(whenFolderChanges(s.programs.path(), [&] { return readFile(log).find("connected") != std::string::npos; }))
            << readFile(log);
    }
    auto host = s.host(TestSigning::identity(), "quit");
    EXPECT_EQ(host->wait(std::chrono::seconds(30)).exitCode, 0);
    const ProgramResult result = s.installer->wait(std::chrono::seconds(30));
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardError.find("refusing connection from PID " + std::to_string(host->pid())), std::string::npos)
        << result.standardError;
    EXPECT_TRUE(s.hostLogs("finished 1")) << readFile(s.log);
    EXPECT_EQ(bundleVersion(s.f.installed), "2");
}

// A peer that is not the host costs the service nothing: the secret comes first, in a frame of fixed size, so a
// first packet that the property-list library would build into half a gigabyte, a cyclic list, an oversized packet
// or a frame of the wrong size is refused unparsed. The service's memory stays small, it keeps listening, and the
// real host is served afterwards.
TEST(ServiceMode, HostileFirstPacketsCostTheServiceNothing) {
    if (!socketFolder())
        GTEST_SKIP() << "no private runtime folder";
    Service s;
    const std::string wrongFrame = VTServiceMessages::tokenFrame(std::string(32, 'x'))->substr(0, 100);
    for (const std::string& packet : {doublingPlist(22), doublingPlist(24), cyclicPlist(), std::string(100000, 'x'),
                                      wrongFrame}) {
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        s.socket.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(send(fd, packet.data(), packet.size(), MSG_NOSIGNAL), ssize_t(packet.size()));
        // The service closes a connection it refuses; the limit only guards.
        const timeval guard{60, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        char byte;
        EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
        close(fd);
    }
    EXPECT_TRUE(s.installer->isRunning());
    const uint64_t peak = processStatusBytes(s.installer->pid(), "VmHWM");
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, uint64_t(20) << 20);
    EXPECT_EQ(s.installer->standardErrorSoFar().find("startInstallation"), std::string::npos);

    auto host = s.host(TestSigning::identity(), "quit");
    EXPECT_EQ(host->wait(std::chrono::seconds(30)).exitCode, 0);
    const ProgramResult result = s.installer->wait(std::chrono::seconds(30));
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_TRUE(s.hostLogs("finished 1")) << readFile(s.log);
    EXPECT_EQ(bundleVersion(s.f.installed), "2");
}

} // namespace
