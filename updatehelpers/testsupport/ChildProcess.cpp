#include "updatehelpers/testsupport/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

BackgroundProgram::BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::map<std::string, std::string>& extraEnvironment) {
    int outPipe[2], errPipe[2];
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
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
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
    close(outPipe[1]);
    close(errPipe[1]);
    out_ = outPipe[0];
    err_ = errPipe[0];
    if (rc != 0) {
        close(out_);
        close(err_);
        throw std::runtime_error("cannot start " + program + ": " + strerror(rc));
    }
}

BackgroundProgram::~BackgroundProgram() {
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
    siginfo_t info{};
    if (waitid(P_PID, pid_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

void BackgroundProgram::drain(int timeoutMs) {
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
    for (int i = 0; i < 20; ++i)
        drain(0);
    return errText_;
}

ProgramResult BackgroundProgram::wait(std::chrono::milliseconds limit) {
    if (reaped_)
        return result_;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
            break;
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            result_.timedOut = true;
            break;
        }
        drain(10);
    }
    reaped_ = true;
    // Whatever the program wrote before it ended; its pipes may stay open in programs it started, so stop at once
    // when nothing more is there.
    for (int i = 0; i < 50; ++i) {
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
        close(fds[1]);
        char byte;
        while (read(fds[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(fds[0]);
    releaseFd_ = fds[1];
}

ParkedProcess::~ParkedProcess() {
    release();
    reap();
}

void ParkedProcess::release() {
    if (releaseFd_ >= 0)
        close(releaseFd_);
    releaseFd_ = -1;
}

void ParkedProcess::reap() {
    if (pid_ > 0)
        waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
