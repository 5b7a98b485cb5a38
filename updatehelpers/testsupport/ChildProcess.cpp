/*
 * Starts child processes and waits on them, their output or their side effects, with a deadline on
 * most waits. BackgroundProgram spawns a program with both output streams piped; whichever method
 * reads a pipe appends to the same two strings, and wait reaps the process and keeps the result
 * for later calls. ParkedProcess and runInChild fork instead and use a pipe to hold the child back
 * or to carry its report home. The remaining helpers watch a folder through inotify or read the
 * state of a process from /proc.
 */
#include "updatehelpers/testsupport/ChildProcess.h"
#include "updatehelpers/common/VTPidfd.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <thread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

BackgroundProgram::BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::map<std::string, std::string>& extraEnvironment) {
    int outPipe[2], errPipe[2];
    // The pipe ends are close-on-exec, but the dup2 copies made for descriptors 1 and 2 are not,
    // so the program keeps just those copies.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and stay
    // unchanged until the spawn; env and envp follow the same rule.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // An inherited variable that the caller overrides is dropped here, so its name does not
        // appear twice in the new environment.
        if (!extraEnvironment.count(name))
            env.push_back(entry);
    }
    for (const auto& [name, value] : extraEnvironment)
        env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends, or reading the pipes would never reach end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    out_ = outPipe[0];
    err_ = errPipe[0];
    // posix_spawn returns the error number itself. The destructor does not run for a constructor
    // that throws, so the read ends are closed here.
    if (rc != 0) {
        close(out_);
        close(err_);
        throw std::runtime_error("cannot start " + program + ": " + strerror(rc));
    }
}

BackgroundProgram::~BackgroundProgram() {
    // Once the process is reaped its pid may belong to another one, so the signal is sent only
    // before that.
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
    if (err_ >= 0)
        close(err_);
}

bool BackgroundProgram::isRunning() {
    if (reaped_)
        return false;
    // WNOWAIT leaves an ended child waitable, so wait can still fetch its status. With WNOHANG a
    // child that is still running leaves si_pid at 0.
    siginfo_t info{};
    if (waitid(P_PID, pid_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

void BackgroundProgram::drain(int timeoutMs) {
    // Takes at most one read of 4096 bytes from each stream per call, so that neither read can
    // block after poll has reported it ready.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0)
        return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0)
            (i == 0 ? outText_ : errText_).append(buffer, size_t(got));
    }
}

std::string BackgroundProgram::standardErrorSoFar() {
    // Twenty rounds without waiting pick up at most 20 * 4096 = 81920 bytes of standard error;
    // anything beyond that stays in the pipe for a later call.
    for (int i = 0; i < 20; ++i)
        drain(0);
    return errText_;
}

bool BackgroundProgram::waitForStandardError(const std::string& text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The search covers all text collected so far, so a match split over two reads is found,
        // as is one that another method read earlier.
        if (errText_.find(text) != std::string::npos)
            return true;
        // Recomputed each round, so interruptions do not extend the limit. The cast truncates: 0.6
        // ms left counts as 0 and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Sleeps in poll until the program writes (or closes) its standard error.
        pollfd entry{err_, POLLIN, 0};
        if (poll(&entry, 1, int(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(err_, buffer, sizeof buffer);
        if (got > 0)
            errText_.append(buffer, size_t(got));
        else if (got == 0 || errno != EINTR)
            return errText_.find(text) != std::string::npos;
    }
}

ProgramResult BackgroundProgram::wait(std::chrono::milliseconds limit) {
    // The process can be reaped just once, so later calls get the stored result and their limit is
    // ignored.
    if (reaped_)
        return result_;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Sleeps in poll until the program ends (its pidfd turns readable) or writes; the limit only guards.
    const int ended = vtPidfdOpen(pid_);
    bool outOpen = true, errOpen = true;
    for (;;) {
        // Asked before the deadline is checked, so a program that has already ended is not
        // reported as timed out.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            result_.timedOut = true;
            break;
        }
        // poll skips negative descriptors. A stream at end of file is taken out this way, since
        // its hang-up would otherwise wake poll at once in every round. Reading both streams while
        // waiting also keeps the program from blocking on a full pipe.
        pollfd fds[3] = {{outOpen ? out_ : -1, POLLIN, 0}, {errOpen ? err_ : -1, POLLIN, 0}, {ended, POLLIN, 0}};
        // Without a pidfd nothing signals the exit, so the sleep is cut to 10 ms slices and
        // waitpid is asked again after each.
        if (poll(fds, 3, ended >= 0 ? int(left.count()) : std::min(int(left.count()), 10)) <= 0)
            continue;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0)
                (i == 0 ? outText_ : errText_).append(buffer, size_t(got));
            else if (got == 0)
                (i == 0 ? outOpen : errOpen) = false;
        }
    }
    if (ended >= 0)
        close(ended);
    reaped_ = true;
    // Whatever the program wrote before it ended; its pipes may stay open in programs it started, so stop at once
    // when nothing more is there.
    for (int i = 0; i < 50; ++i) {
        // Silence of 20 ms ends the collection, and 50 rounds cap it at 204800 bytes per stream
        // even if a surviving descendant keeps writing.
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 2, 20) <= 0)
            break;
        bool any = false;
        char buffer[4096];
        for (int j = 0; j < 2; ++j) {
            if (!(fds[j].revents & POLLIN))
                continue;
            const ssize_t got = read(fds[j].fd, buffer, sizeof buffer);
            if (got > 0) {
                (j == 0 ? outText_ : errText_).append(buffer, size_t(got));
                any = true;
            }
        }
        // A pipe that only reports hang-up wakes poll without giving data, which means nothing is
        // left.
        if (!any)
            break;
    }
    result_.exitCode = (!result_.timedOut && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    result_.standardOutput = outText_;
    result_.standardError = errText_;
    return result_;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds limit) {
    BackgroundProgram background(program, arguments);
    return background.wait(limit);
}

ParkedProcess::ParkedProcess() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The child must close its own copy of the write end; while it held one, its read would
        // never see end of file.
        close(fds[1]);
        char byte;
        // Nothing is ever written: read returns 0 once the last write end is closed, and only an
        // interrupted call is repeated.
        while (read(fds[0], &byte, 1) < 0 && errno == EINTR) {
        }
        // _exit skips the exit handlers and the stdio buffers copied from the parent.
        _exit(0);
    }
    close(fds[0]);
    releaseFd_ = fds[1];
}

ParkedProcess::~ParkedProcess() {
    // Releasing has to come first, since reap blocks until the child has ended.
    release();
    reap();
}

void ParkedProcess::release() {
    if (releaseFd_ >= 0)
        close(releaseFd_);
    // The -1 makes a second release harmless, so the destructor can follow an explicit call.
    releaseFd_ = -1;
}

void ParkedProcess::reap() {
    if (pid_ > 0)
        waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool whenFolderChanges(const std::string& folder, const std::function<bool()>& condition,
                       std::chrono::milliseconds limit) {
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        throw std::runtime_error("inotify_init1 failed");
    // Watching starts before the first question, so nothing that happens in between is missed.
    if (inotify_add_watch(watch, folder.c_str(),
                          IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB)
        < 0) {
        close(watch);
        throw std::runtime_error("cannot watch " + folder + ": " + strerror(errno));
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    // Asked once before any waiting, so a condition that already holds succeeds even with a limit
    // of zero.
    bool held = condition();
    while (!held) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd entry{watch, POLLIN, 0};
        if (poll(&entry, 1, int(left.count())) > 0) {
            alignas(inotify_event) char events[4096];
            // The events only serve as a wake-up and are discarded; left in the queue they would
            // make the next poll return at once. The descriptor is non-blocking, so the loop ends
            // when the queue is empty.
            while (read(watch, events, sizeof events) > 0) {
            }
        }
        // Also asked after poll has timed out, so a condition that became true just at the limit
        // still counts.
        held = condition();
    }
    close(watch);
    return held;
}

namespace {

// Whether one of `holder`'s descriptors is a pidfd of `target` (its fdinfo names the process it refers to).
bool holdsPidFDOf(pid_t holder, pid_t target) {
    const std::string folder = "/proc/" + std::to_string(holder) + "/fdinfo";
    DIR* entries = opendir(folder.c_str());
    if (!entries)
        return false;
    // The newlines on both sides force a whole-line match, so target 12 does not match a line for
    // 123. The text gets a leading newline below so that its first line can match too.
    const std::string line = "\nPid:\t" + std::to_string(target) + "\n";
    bool found = false;
    while (dirent* entry = readdir(entries)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream info(folder + "/" + entry->d_name);
        const std::string text = "\n" + std::string(std::istreambuf_iterator<char>(info), {});
        if (text.find(line) != std::string::npos) {
            found = true;
            break;
        }
    }
    closedir(entries);
    return found;
}

} // namespace

bool whenWatchingProcess(pid_t holder, pid_t target, std::chrono::milliseconds limit) {
    // The kernel tells nobody when a descriptor is opened: the holder's table is read again until it shows one.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!holdsPidFDOf(holder, target)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

uint64_t processStatusBytes(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // With the colon, a field does not match a longer name that begins with it.
    const std::string prefix = std::string(field) + ":";
    std::string line;
    // For "VmHWM:   2048 kB", stoull skips the blanks, stops after 2048, and the result is
    // 2097152.
    while (std::getline(status, line))
        if (line.starts_with(prefix))
            return std::stoull(line.substr(prefix.size())) * 1024;  // the kernel writes kB
    return 0;
}

ChildWork runInChild(const std::function<bool()>& work, uint64_t addressLimit) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Measured before the fork, so the cap is this size plus addressLimit; allocations of the work
    // that would exceed it fail.
    const uint64_t size = processStatusBytes(getpid(), "VmSize");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        close(fds[0]);
        const rlimit cap{rlim_t(size + addressLimit), rlim_t(size + addressLimit)};
        setrlimit(RLIMIT_AS, &cap);
        // The high-water mark starts at what the copy holds at the fork.
        const uint64_t before = processStatusBytes(getpid(), "VmHWM");
        // The work runs on the child's copy of memory, so its changes do not reach the caller;
        // only the two report values do.
        const bool answer = work();
        const uint64_t after = processStatusBytes(getpid(), "VmHWM");
        // The values are unsigned, so a plain subtraction would wrap to a huge number if after
        // were the smaller one.
        const uint64_t report[2] = {answer ? 1u : 0u, after > before ? after - before : 0};
        _exit(write(fds[1], report, sizeof report) == ssize_t(sizeof report) ? 0 : 1);
    }
    // Needed before reading: if the child dies without a report, the read ends with 0 instead of
    // blocking on the parent's own write end.
    close(fds[1]);
    uint64_t report[2] = {0, 0};
    ssize_t got;
    do {
        // Blocks for as long as the work runs; no time limit applies here.
        got = read(fds[0], report, sizeof report);
    } while (got < 0 && errno == EINTR);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ChildWork result;
    // A crash leaves got at 0 and the report at its zeros, so answer and growth mean something
    // only when completed is true.
    result.completed = got == ssize_t(sizeof report) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.answer = report[0] != 0;
    result.residentGrowthBytes = report[1];
    return result;
}
