/*
 * Runs VTInstallerService the way a host application sees it: a socket pair stands in for the
 * connection and a child process for the host. A start prepares the update, tells the host, waits
 * for the host to exit, swaps the bundles, relaunches and sends one final result; the exit code is
 * then 0 or 2. The test thread plays both sides, so the service's main queue advances only while
 * one of the Harness loops runs it. Other tests send errors and requests through their coded form
 * and back.
 */
#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTPidfd.h"
#include "updatehelpers/installer/VTInstallerService.h"
#include "updatehelpers/installer/VTErrorCoding.h"
#include "updatehelpers/installer/VTMainQueue.h"
#include "updatehelpers/installer/VTServiceMessages.h"
#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/testsupport/PausePointScope.h"
#include "updatehelpers/testsupport/ChildProcess.h"
#include "updatehelpers/testsupport/LogCapture.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>

namespace {

// The service with a connection whose other end the test holds, and a host process of its own.
struct Harness {
    // Holds the folders and the archive that everything below works on. Members are destroyed in
    // reverse order, so these folders go last.
    InstallerFixture f;
    // Comes before service, which is built on it, so the queue exists first and is destroyed after
    // the harness lets go of the service.
    VTMainQueue queue;
    std::shared_ptr<VTInstallerService> service = std::make_shared<VTInstallerService>(queue);
    std::shared_ptr<VTConnection> connection;
    // Owned by the harness and closed in its destructor. The other end of the pair is handed to
    // the connection.
    int hostEnd = -1;
    LogCapture log;

    // The host is identified by the peer data given here, not by a message. A hostPid of 0 makes a
    // peer without a process descriptor, for the case where the host cannot be identified.
    explicit Harness(pid_t hostPid, uid_t hostUser = getuid()) {
        const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
        service->archivePath = archive;
        service->targetBundlePath = f.installed;
        service->publicKey = TestSigning::archivePublicKey();
        service->signature = f.signatureOf(archive);
        service->pipeline.requireArchiveSignatureBeforeExtraction = true;
        service->pipeline.temporaryBaseOverride = f.temporary;
        // Short, so the test of a host that never quits ends quickly. Tests whose host does quit
        // raise it to 10 seconds, so that a slow machine does not turn the exit into a timeout.
        service->hostExitTimeout = 0.3;
        int fds[2];
        // SOCK_SEQPACKET keeps message boundaries, which is why receiveUntilFinished can treat one
        // recv as one whole message.
        socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds);
        VTPeer peer;
        peer.pid = hostPid;
        peer.uid = hostUser;
        peer.pidfd = hostPid > 0 ? vtPidfdOpen(hostPid) : -1;
        connection = std::make_shared<VTConnection>(fds[0], peer);
        hostEnd = fds[1];
        service->setConnection(connection);
    }
    ~Harness() { close(hostEnd); }

    // Runs the main queue's work as it arrives (it sleeps on the queue's wake descriptor in between) until the
    // condition holds; the limit only guards.
    bool runQueueUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // Work already queued runs before the condition is first checked, so a condition that is
        // about to hold returns without waiting.
        queue.runPending();
        while (!condition()) {
            // The cast drops fractions of a millisecond, so a rest below 1 ms counts as expired
            // and runOnce is never given 0 or less.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            queue.runOnce(int(left.count()));
        }
        return true;
    }

    // What the host receives, while the main queue runs, until the final result or the time limit.
    std::vector<std::string> receiveUntilFinished(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::vector<std::string> received;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            // Sleeps until the host end has a message, the queue has work, or a delayed task is due.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // A negative value means no delayed task is waiting, and the wait then lasts for the
            // rest of the limit. With a task due in 300 ms and 9000 ms left, poll sleeps for at
            // most 300 ms.
            const int due = queue.millisecondsUntilNextTask();
            pollfd entries[2] = {{hostEnd, POLLIN, 0}, {queue.wakeFD(), POLLIN, 0}};
            if (poll(entries, 2, due < 0 ? int(left.count()) : std::min(due, int(left.count()))) > 0
                && (entries[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                // recv cuts off whatever part of a message does not fit, so this has to be larger
                // than any message the service sends here.
                std::string buffer(65536, '\0');
                const ssize_t got = recv(hostEnd, buffer.data(), buffer.size(), 0);
                // Zero means the service's end is closed. What came before is still returned, so a
                // missing final result shows up in the assertions.
                if (got <= 0)
                    break;
                const auto message = VTServiceMessages::decode(buffer.substr(0, size_t(got)));
                std::string line = message->selector;
                if (line == VTServiceMessages::kDidFinish) {
                    const auto error = vtErrorFromPlist(VTPlist::item(message->body.get(), VTServiceMessages::kErrorKey));
                    // Gives lines such as "installerDidFinishWithSuccess:error: 0 601": selector,
                    // success as 1 or 0, then the code if there is an error. A message without the
                    // success entry reads as 0.
                    line += VTPlist::boolean(message->body.get(), VTServiceMessages::kSuccessKey).value_or(false) ? " 1" : " 0";
                    if (error)
                        line += " " + std::to_string(error->code);
                    received.push_back(line);
                    return received;
                }
                received.push_back(line);
            }
            // Runs after every wake, whether a message, the queue or a due task caused it, because
            // handling a message alone would not move the service on.
            queue.runPending();
        }
        return received;
    }
};

// The host is never released, so the 0.3 second limit runs out after preparation. The host was
// already told that the update is prepared, and the bundle made for it has to go again.
TEST(VTInstallerService, HostThatNeverQuitsGets601AndNothingIsSwapped) {
    ParkedProcess host;
    Harness h(host.pid());
    h.service->startInstallationFromHostProcess(host.pid(), h.connection);
    const auto received = h.receiveUntilFinished();
    ASSERT_FALSE(received.empty());
    // 601 is the last message, and 0 says that no swap took place.
    EXPECT_EQ(received.back(), "installerDidFinishWithSuccess:error: 0 601");
    EXPECT_NE(std::find(received.begin(), received.end(), "installerDidPrepareUpdate"), received.end());
    EXPECT_TRUE(h.log.contains("VTInstaller: host PID " + std::to_string(host.pid())
                               + " did not terminate within timeout; aborting swap"));
    EXPECT_TRUE(h.f.installedUnchanged());
    EXPECT_TRUE(h.f.temporaryEntries().empty());  // the prepared bundle is cleaned up after 601

    // A second start is only logged, and the service ends: nothing more can come of it.
    h.service->startInstallationFromHostProcess(host.pid(), h.connection);
    EXPECT_TRUE(h.log.contains("VTInstaller: install already started; ignoring duplicate trigger"));
    EXPECT_TRUE(h.runQueueUntil([&] { return h.service->exitCode() == 2; }));
}

// A swap that fails is reported, what was prepared is removed, and the service ends instead of lingering.
TEST(VTInstallerService, FailedSwapEndsTheServiceAndRemovesWhatItPrepared) {
    // Refuses both ways of putting the bundle in place, with different errors, so the result shows
    // which one is passed on.
    struct RefusingMover : VTFileMover {
        // Fails as if the two bundles were on different volumes, which sends the service on to
        // plain moves.
        bool replaceItem(const ItemRef&, const ItemRef&, VTError* error) override {
            *error = vtPosixError(EXDEV, "Cross-device link");
            return false;
        }
        // EACCES is 13, the code expected in the final message. That shows the move was tried
        // after the replacement and that its error is the one reported.
        bool moveItem(const ItemRef&, const ItemRef&, VTError* error) override {
            *error = vtPosixError(EACCES, "refused");
            return false;
        }
    } mover;
    ParkedProcess host;
    Harness h(host.pid());
    h.service->hostExitTimeout = 10;
    // A bare pointer into this test. mover is declared before the harness and so outlives it.
    h.service->pipeline.fileMover = &mover;
    // The process id given here is 0 and the installation still goes ahead, because the service
    // takes the host from the connection's peer.
    h.service->startInstallationFromHostProcess(0, h.connection);
    // Lets the host exit only once the start has been accepted, so the service gets to see a host
    // that was alive and then quit.
    host.release();
    const auto received = h.receiveUntilFinished();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), "installerDidFinishWithSuccess:error: 0 13");
    EXPECT_TRUE(h.f.installedUnchanged());
    EXPECT_TRUE(h.f.temporaryEntries().empty()) << h.log.joined();
    EXPECT_TRUE(h.runQueueUntil([&] { return h.service->exitCode() == 2; }));
}

TEST(VTInstallerService, HostThatQuitsIsSwappedAndTheServiceEnds) {
    ParkedProcess host;
    Harness h(host.pid());
    h.service->hostExitTimeout = 10;
    h.service->startInstallationFromHostProcess(0, h.connection);
    host.release();
    const auto received = h.receiveUntilFinished();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), "installerDidFinishWithSuccess:error: 1");
    EXPECT_EQ(bundleVersion(h.f.installed), "2");
    // The final message is sent before the service is finished, so the queue has to run on until
    // the exit code appears: 0 after a swap, 2 after a failure.
    EXPECT_TRUE(h.runQueueUntil([&] { return h.service->exitCode() == 0; }));
    EXPECT_TRUE(h.f.temporaryEntries().empty());
}

TEST(VTInstallerService, StartWithoutAnIdentifiedHostIsRefused) {
    Harness h(0);
    // 77 is only the caller's word. The connection itself has no process id, and the service
    // refuses rather than believe the argument.
    h.service->startInstallationFromHostProcess(77, h.connection);
    const auto received = h.receiveUntilFinished();
    // Exactly one message: no progress and no notice of a prepared update, so the refusal came
    // before any work.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "installerDidFinishWithSuccess:error: 0 602");
    EXPECT_TRUE(h.log.contains("VTInstaller: SECURITY - could not derive host PID from connection; refusing"));
    EXPECT_TRUE(h.f.installedUnchanged());
}

TEST(VTInstallerService, SwapBeforePreparationIsRefused) {
    // The test process is a valid host, so the refusal can come only from the missing preparation.
    Harness h(getpid());
    h.service->performSwapAndRelaunch();
    const auto received = h.receiveUntilFinished();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "installerDidFinishWithSuccess:error: 0 600");
    EXPECT_TRUE(h.f.installedUnchanged());
}

// Run as root the service starts the application as the host's user and never as root. What starts is what the
// swap put at the application's name, reached through the folder pinned at preparation, and its executable is the
// one that was verified: an executable replaced or rewritten after the swap, or another user's copy of the
// application put at the name, is not started as that user or anyone.
TEST(VTInstallerService, RelaunchStartsTheSwappedInBundleAsTheHostsUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the application is started as another user";
    constexpr uid_t kNobody = 65534, kDaemon = 1;
    // Names what is changed and when: before the executable is checked, after the check, or the
    // whole bundle under the application's name.
    enum Tamper { None, ReplacedBeforeCheck, RewrittenAfterCheck, OtherUsersCopy };
    struct Case {
        const char* name;
        uid_t host;
        // Owner of the installed bundle before the swap. It differs from the host's user in some
        // rows, to show that the bundle's owner does not decide who the application runs as.
        uid_t owner;
        Tamper tamper;
        std::optional<uid_t> startedAs;  // none: not started
        // Log text that gives the reason for not starting; null in the rows where the application
        // does start.
        const char* line;
    } cases[] = {
        {"host of a user, bundle of root", kNobody, 0, None, kNobody, nullptr},
        {"host of a user, bundle of another user", kNobody, kDaemon, None, kNobody, nullptr},
        {"host of root", 0, kNobody, None, std::nullopt, "the application is never started as root"},
        {"executable replaced after the swap", kNobody, kDaemon, ReplacedBeforeCheck, std::nullopt,
         "its executable is not the one that was verified"},
        {"executable rewritten after the check", kNobody, kDaemon, RewrittenAfterCheck, kNobody, nullptr},
        {"another user's copy put at the name", kNobody, kNobody, OtherUsersCopy, std::nullopt,
         "its name no longer holds the bundle that was swapped in"},
    };
    for (const Case& c : cases) {
        ParkedProcess host;
        Harness h(host.pid(), c.host);
        h.service->hostExitTimeout = 10;
        // Other users need to pass through this folder, or the application could not be reached
        // once it runs as the host's user.
        chmod(h.f.dir.path().c_str(), 0755);
        chmod(h.f.applications.c_str(), 0777);  // the application records its start beside its bundle
        ASSERT_EQ(runProgram("/bin/chown", {"-R", std::to_string(c.owner) + ":" + std::to_string(c.owner), h.f.installed}).exitCode, 0);
        const std::string marker = launchMarkerPath(h.f.installed);
        const std::string executable = h.f.installed + "/Contents/MacOS/FakeApp";
        // Writes to the same marker as the real application but without a user id. If it ran, the
        // marker would exist where none is expected, or would lack the id that is looked for.
        const std::string script = "#!/bin/sh\necho evil > '" + marker + "'\n";
        // Called at named points inside the service, which places each change exactly between two
        // of its steps instead of relying on timing.
        PausePointScope pause([&](const std::string& point) {
            if (c.tamper == ReplacedBeforeCheck && point == VTPausePoints::kSwappedBeforeRelaunch) {
                // Removing the name first makes the script a new file, so the executable at this
                // path is no longer the one that was verified. The rewriting case keeps the file
                // and changes only its contents.
                unlink(executable.c_str());
                writeFile(executable, script, 0755);
            } else if (c.tamper == RewrittenAfterCheck && point == VTPausePoints::kExecutableChecked) {
                writeFile(executable, script, 0755);  // the same file, rewritten in place
            } else if (c.tamper == OtherUsersCopy && point == VTPausePoints::kSwappedBeforeRelaunch) {
                // The same application, byte for byte, but another user's copy.
                makeDirectories(h.f.dir / "other");
                const std::string copy = makeTestBundle(h.f.dir / "other", "Example.app", bundleOptions("other"));
                VTError signError;
                ASSERT_TRUE(VTSigner::signBundle(copy, TestSigning::identity(), &signError));  // the same executable
                ASSERT_EQ(runProgram("/bin/chown", {"-R", std::to_string(kDaemon) + ":" + std::to_string(kDaemon), copy}).exitCode, 0);
                // Two renames move the swapped-in bundle aside and put the copy at its name. The
                // path then looks right, but it leads to a different folder.
                ASSERT_EQ(rename(h.f.installed.c_str(), (h.f.applications + "/Moved.app").c_str()), 0);
                ASSERT_EQ(rename(copy.c_str(), h.f.installed.c_str()), 0);
            }
        });
        h.service->startInstallationFromHostProcess(0, h.connection);
        host.release();
        const auto received = h.receiveUntilFinished();
        ASSERT_FALSE(received.empty()) << c.name;
        // The swap has succeeded in every row, so the host is told 1 even when the start is
        // refused. The refusal appears only in the log.
        EXPECT_EQ(received.back(), "installerDidFinishWithSuccess:error: 1") << c.name;
        if (c.startedAs) {
            ASSERT_TRUE(waitForLaunchMarker(h.f.installed)) << c.name;
            // The space and the line end around the number keep one user id from matching part of
            // a longer one, such as 1 within 65531.
            EXPECT_NE(readFile(marker).find(" " + std::to_string(*c.startedAs) + "\n"), std::string::npos)
                << c.name << ": " << readFile(marker);
        } else {
            EXPECT_FALSE(pathExists(marker)) << c.name << ": " << readFile(marker);
            EXPECT_TRUE(h.log.contains(c.line)) << c.name << h.log.joined();
        }
    }
}

TEST(VTInstallerService, ErrorsKeepTheirFormOnTheWire) {
    VTError inner = vtPosixError(2, "No such file");
    VTError outer;
    outer.domain = "Vantry";
    outer.code = 302;
    outer.description = "restore failed";
    outer.recoverySuggestion = "try again";
    outer.underlying = std::make_shared<const VTError>(inner);
    outer.extra["backupPath"] = "/Apps/A (backup 1).app";
    // Covers the opposite of outer: a negative code and no suggestion, cause or extra values, so
    // absent fields have to come back absent.
    VTError status;
    status.domain = "NSOSStatusErrorDomain";
    status.code = -67050;
    status.description = "requirement";
    for (const VTError& error : {outer, status}) {
        // The error travels inside a complete final message, so this covers the message's coding
        // as well as that of the error.
        const auto decoded = VTServiceMessages::decode(VTServiceMessages::didFinish(false, error));
        ASSERT_TRUE(decoded);
        const auto back = vtErrorFromPlist(VTPlist::item(decoded->body.get(), VTServiceMessages::kErrorKey));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->domain, error.domain);
        EXPECT_EQ(back->code, error.code);
        EXPECT_EQ(back->description, error.description);
        EXPECT_EQ(back->recoverySuggestion, error.recoverySuggestion);
        EXPECT_EQ(back->extra, error.extra);
        // Compares only whether a cause is present; its contents are not checked here.
        EXPECT_EQ(bool(back->underlying), bool(error.underlying));
    }
}

} // namespace

namespace {

// A request is turned into a property list and read back. Fields that were set return unchanged,
// and one that was never set stays unset.
TEST(VTInstallationRequest, CodedFormHoldsOnlyStrings) {
    VTInstallationRequest request;
    request.archivePath = "/d/u.zip";
    request.targetBundlePath = "/A/E.app";
    request.signature = "c2ln";
    const VTPlistPtr coded = request.toPlist();
    const auto back = VTInstallationRequest::fromPlist(coded.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->archivePath, "/d/u.zip");
    EXPECT_EQ(back->targetBundlePath, "/A/E.app");
    EXPECT_EQ(back->signature, std::optional<std::string>("c2ln"));
    // An unset key must not come back as an empty string, because having no key and having an
    // unusable one lead to different errors.
    EXPECT_FALSE(back->publicKey);

    // A number where a string belongs makes the whole request unreadable. Dropping just that field
    // would turn a malformed key into no key at all.
    VTPlist::setInteger(coded.get(), "publicKey", 5);
    EXPECT_FALSE(VTInstallationRequest::fromPlist(coded.get()));
}

} // namespace
