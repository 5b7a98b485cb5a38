/*
 * Starts a bundle's executable as a detached process and reports whether the start worked. The
 * path form pins and opens the bundle, then hands over to the folder form, which opens the
 * executable, checks its digest when one is given, prepares user, groups and environment, and
 * forks twice. The middle process switches user and exits at once, while the inner one becomes the
 * application. A close-on-exec pipe carries an error number back: data means the start failed,
 * while end of file with a clean exit of the middle process means the program was started.
 */
#include "updatehelpers/common/VTApplicationLauncher.h"

#include "updatehelpers/common/VTBundleInfo.h"
#include "updatehelpers/common/VTError.h"
#include "updatehelpers/common/VTFileData.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTPinnedItem.h"
#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/common/Sha512.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/openat2.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct UserSwitch {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// What a session of that user would see; display variables come from our own environment, the runtime folder and
// session bus from the user's own runtime folder.
std::vector<std::string> environmentFor(const passwd& user) {
    std::vector<std::string> env;
    env.push_back(std::string("HOME=") + user.pw_dir);
    env.push_back(std::string("USER=") + user.pw_name);
    env.push_back(std::string("LOGNAME=") + user.pw_name);
    env.push_back(std::string("SHELL=") + (user.pw_shell ? user.pw_shell : "/bin/sh"));
    env.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "LANG", "LC_ALL"}) {
        if (const char* value = getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    // The user's runtime folder is the user's own: looked at beneath /run/user, never through a link.
    const std::string uid = std::to_string(user.pw_uid);
    const std::string runtime = "/run/user/" + uid;
    const auto runUser = VTFolder::fromPath("/run/user");
    const auto folder = runUser ? runUser->statBeneath(uid) : std::nullopt;
    if (folder && S_ISDIR(folder->st_mode) && folder->st_uid == user.pw_uid) {
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
        if (runUser->statBeneath(uid + "/bus"))
            env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
    }
    return env;
}

// spawned is false only when the pipe or the first fork failed; every other failure passes true
// with a non-zero status.
VTLaunchResult failure(bool spawned, int status, int errorNumber, std::string description) {
    VTLaunchResult result;
    result.spawned = spawned;
    result.openExitStatus = status;
    result.errorNumber = errorNumber;
    result.description = std::move(description);
    return result;
}

// Gives the 64 raw bytes, not hex text. Reading with pread leaves the descriptor's own position
// alone.
std::optional<std::string> digestOf(int fd) {
    Sha512Context context;
    sha512Init(&context);
    std::vector<char> buffer(1 << 20);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(fd, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        sha512Update(&context, buffer.data(), uint64_t(got));
        offset += got;
    }
    uint8_t digest[64];
    sha512Final(&context, digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// A sealed in-memory copy of the file: nobody can change it any more.
int sealedCopy(int fd) {
    const int copy = int(syscall(SYS_memfd_create, "application", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    int errorNumber = 0;
    // The seals come last, since F_SEAL_WRITE would stop the copying itself, and F_SEAL_SEAL then
    // freezes the set of seals. The source descriptor stays the caller's.
    if (copy < 0 || !vtCopyFileData(fd, copy, UINT64_MAX, &errorNumber)
        || fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        if (copy >= 0)
            close(copy);
        return -1;
    }
    return copy;
}

// Uses only write, which is allowed after fork. An int is far below the pipe's atomic size, so the
// parent gets it whole or not at all.
void writeErrno(int fd, int errorNumber) {
    ssize_t ignored = write(fd, &errorNumber, sizeof errorNumber);
    (void)ignored;
}

} // namespace

std::optional<std::string> vtExecutableDigest(const VTFolder& bundle) {
    const std::optional<std::string> executable = VTBundleInfo::executableRelativePath(bundle);
    const int fd = executable ? bundle.openForReading(*executable) : -1;
    if (fd < 0)
        return std::nullopt;
    const auto digest = digestOf(fd);
    close(fd);
    return digest;
}

VTLaunchResult launchApplication(const std::string& bundlePath, std::optional<uid_t> asUser,
                                 const std::optional<std::string>& expectedDigest) {
    const auto item = VTPinnedItem::pin(bundlePath);
    const auto bundle = item ? item->openFolder() : std::nullopt;
    if (!bundle) {
        const int error = errno;
        return failure(true, 1, error, "The application \"" + VTPathText::lastPathComponent(bundlePath)
                                           + "\" could not be launched: " + vtErrnoText(error));
    }
    return launchApplication(*bundle, bundlePath, asUser, expectedDigest);
}

VTLaunchResult launchApplication(const VTFolder& bundle, const std::string& bundlePath, std::optional<uid_t> asUser,
                                 const std::optional<std::string>& expectedDigest) {
    const std::string name = VTPathText::lastPathComponent(bundlePath);
    const std::optional<std::string> executable = VTBundleInfo::executableRelativePath(bundle);
    if (!executable)
        return failure(true, 1, ENOENT, "The application \"" + name + "\" names no executable in its Info.plist");

    // What will run is opened now, beneath the bundle's folder, and started from this descriptor (or a sealed copy
    // of it) after the user switch, so no step between opening and start goes through a path. With a digest it is
    // checked first.
    struct stat st;
    const int opened = bundle.openForReading(*executable, &st);
    if (opened < 0) {
        const int error = errno;
        return failure(true, 1, error, "The application \"" + name + "\" could not be launched: " + vtErrnoText(error));
    }
    int executableFD = opened;
    if (expectedDigest) {
        // Root and the user who will run the file are accepted as owners, provided group and
        // others cannot write. Root's file with mode 0755 is used directly; mode 0775 leaves 020
        // after the mask and leads to a sealed copy.
        const uid_t runner = asUser.value_or(geteuid());
        const bool othersMayWrite = (st.st_uid != 0 && st.st_uid != runner) || (st.st_mode & 022);
        executableFD = othersMayWrite ? sealedCopy(opened) : opened;
        if (othersMayWrite)
            close(opened);
        // Hashed after copying, so the bytes checked are those of the descriptor that will be
        // started, not of a file that may have changed meanwhile.
        const auto digest = executableFD >= 0 ? digestOf(executableFD) : std::nullopt;
        if (!digest || *digest != *expectedDigest) {
            if (executableFD >= 0)
                close(executableFD);
            return failure(true, 1, EPERM, "The application \"" + name
                                               + "\" was not launched: its executable is not the one that was verified");
        }
        vtPausePoint(VTPausePoints::kExecutableChecked);
    }
    // Covers every return from here on in the parent. The children leave through _exit, which runs
    // no destructors.
    struct ExecutableCloser {
        int fd;
        ~ExecutableCloser() {
            if (fd >= 0)
                close(fd);
        }
    } executableCloser{executableFD};

    // Everything the child needs is prepared here: after fork only async-signal-safe calls may run.
    std::optional<UserSwitch> userSwitch;
    std::vector<std::string> environmentStrings;
    // Asking for our own effective user id counts as no switch: the application then inherits our
    // environment and groups unchanged.
    if (asUser && *asUser != geteuid()) {
        // The strings in entry point into buffer, so both must live until environmentFor has
        // copied them.
        passwd entry;
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(*asUser, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return failure(true, 1, ESRCH, "No such user: " + std::to_string(*asUser));
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count));
        // When the list is too small the call fails and sets count to the number needed: with 100
        // groups, count goes from 64 to 100 and the second call fits. The resize afterwards trims
        // unused slots.
        if (getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
            groups.resize(size_t(count));
            getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count);
        }
        groups.resize(size_t(count));
        userSwitch = UserSwitch{entry.pw_uid, entry.pw_gid, groups};
        environmentStrings = environmentFor(entry);
    }
    std::vector<char*> environment;
    for (std::string& variable : environmentStrings)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    char* const* envp = userSwitch ? environment.data() : environ;

    std::string program = VTPathText::joinPath(bundlePath, *executable);
    char* argv[] = {program.data(), nullptr};

    int channel[2];
    // O_CLOEXEC makes a successful start close the write end by itself, which the parent sees as
    // end of file.
    if (pipe2(channel, O_CLOEXEC) != 0) {
        const int error = errno;
        return failure(false, 0, error, "Could not start the application: " + vtErrnoText(error));
    }
    const auto root = VTFolder::fromPath("/");
    const int rootFolder = root ? root->fd() : -1;
    const auto dev = VTFolder::fromPath("/dev");
    const int devNull = dev ? dev->openBeneath("null", O_RDWR) : -1;

    // With the middle process gone, the application is no child of ours and we need not reap it
    // later.
    const pid_t opener = fork();
    if (opener < 0) {
        const int error = errno;
        close(channel[0]);
        close(channel[1]);
        if (devNull >= 0)
            close(devNull);
        return failure(false, 0, error, "Could not start the application: " + vtErrnoText(error));
    }
    if (opener == 0) {
        close(channel[0]);
        if (userSwitch) {
            // The user id goes last, since giving up root first would take away the right to set
            // the groups and the group id.
            if (setgroups(userSwitch->groups.size(), userSwitch->groups.data()) != 0
                || setgid(userSwitch->gid) != 0 || setuid(userSwitch->uid) != 0) {
                writeErrno(channel[1], errno);
                _exit(1);
            }
        }
        const pid_t application = fork();
        if (application < 0) {
            writeErrno(channel[1], errno);
            _exit(1);
        }
        if (application == 0) {
            setsid();
            if (devNull >= 0) {
                dup2(devNull, 0);
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            // Marks rather than closes, because the root folder, the executable and the error pipe
            // are still needed until the start.
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            if (rootFolder < 0 || fchdir(rootFolder) != 0) {
                writeErrno(channel[1], errno);
                _exit(127);
            }
            // A script's interpreter reads the script through this descriptor, so it stays open across the start.
            fcntl(executableFD, F_SETFD, 0);
            // An empty path with AT_EMPTY_PATH starts the file behind the descriptor. The call
            // returns only on failure.
            execveat(executableFD, "", argv, envp, AT_EMPTY_PATH);
            writeErrno(channel[1], errno);
            _exit(127);
        }
        _exit(0);
    }

    // The parent's copy of the write end has to go, or the read below would never see end of file.
    close(channel[1]);
    if (devNull >= 0)
        close(devNull);
    int status = 0;
    while (waitpid(opener, &status, 0) < 0 && errno == EINTR) {
    }
    int childError = 0;
    ssize_t got;
    // This read is what waits for the application's start, since the middle process may exit
    // before it.
    do {
        got = read(channel[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    close(channel[0]);

    // A death by signal is reported as a shell would: signal 9 gives 137.
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The middle process has exited with 0 when the inner one failed, so the status is raised to 1
    // to keep succeeded() false.
    if (got == ssize_t(sizeof childError))
        return failure(true, exitStatus ? exitStatus : 1, childError,
                       "The application \"" + name + "\" could not be launched: " + vtErrnoText(childError));
    if (exitStatus != 0)
        return failure(true, exitStatus, 0, "The application \"" + name + "\" could not be launched");
    return VTLaunchResult{true, 0, 0, {}};
}
