#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// Runs a program (no shell) and collects its exit code and output, killing it when it overruns the time limit.
struct ProgramResult {
    int exitCode = -1;     // -1 when it was killed or did not exit normally
    bool timedOut = false;
    std::string standardOutput;
    std::string standardError;
};

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));

// A program started in the background; wait() collects it like runProgram.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& extraEnvironment = {});
    ~BackgroundProgram();
    pid_t pid() const { return pid_; }
    bool isRunning();  // without reaping it
    ProgramResult wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
    std::string standardErrorSoFar();  // what arrived until now
    // Waits until the program's standard error holds `text` (true), or it closed or the limit passed without it.
    bool waitForStandardError(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    void drain(int timeoutMs);
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string outText_, errText_;
    bool reaped_ = false;
    ProgramResult result_;
};

// A child process that does nothing until released (or killed); it is never reaped by anyone but us.
class ParkedProcess {
public:
    ParkedProcess();
    ~ParkedProcess();
    pid_t pid() const { return pid_; }
    void release();  // the child exits; it stays a zombie until reap()
    void reap();

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
};

// Waits until process `holder` holds a pidfd of process `target`: a termination watcher opens one as its wait
// begins, so from then on the holder is waiting for the target's exit. True when it came; the limit only guards.
bool whenWatchingProcess(pid_t holder, pid_t target, std::chrono::milliseconds limit = std::chrono::seconds(60));

// Waits until the condition holds, asking it again whenever an entry of `folder` is created, written, moved or
// removed (what a child process does when it writes a marker or a log there); true when it held. The limit only
// guards against a wait that would never end.
bool whenFolderChanges(const std::string& folder, const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(60));

// Runs work in a forked copy of this process (its address space capped at addressLimit bytes more than it has) and
// reports what it answered and how far its resident memory rose above what it held at the fork. A crash, or a
// child that could not report, counts as not completed.
struct ChildWork {
    bool completed = false;
    bool answer = false;
    uint64_t residentGrowthBytes = 0;
};
ChildWork runInChild(const std::function<bool()>& work, uint64_t addressLimit = uint64_t(1) << 30);

// A field of /proc/<pid>/status in bytes ("VmHWM", "VmRSS"); 0 when it cannot be read.
uint64_t processStatusBytes(pid_t pid, const char* field);
