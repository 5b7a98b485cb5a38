#include "updatehelpers/common/VTLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/syscall.h>
#include <sys/time.h>
#include <syslog.h>
#include <unistd.h>

namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

VTLogSink& sink() {
    static VTLogSink s;
    return s;
}

std::string& processName() {
    static std::string name = "VTHelper";
    return name;
}

std::string vFormat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int needed = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return {};
    if (size_t(needed) < sizeof small)
        return std::string(small, size_t(needed));
    std::string out(size_t(needed) + 1, '\0');
    vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(needed));
    return out;
}

void writeDefault(const std::string& text) {
    timeval now;
    gettimeofday(&now, nullptr);
    tm local;
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    fprintf(stderr, "%s.%03ld %s[%d:%ld] %s\n", stamp, long(now.tv_usec / 1000), processName().c_str(), int(getpid()),
            long(syscall(SYS_gettid)), text.c_str());
    fflush(stderr);
    syslog(LOG_USER | LOG_NOTICE, "%s", text.c_str());
}

} // namespace

std::string vtFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vFormat(format, args);
    va_end(args);
    return out;
}

void vtLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vFormat(format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(logMutex());
    if (sink())
        sink()(text);
    else
        writeDefault(text);
}

void vtSetLogSink(VTLogSink newSink) {
    std::lock_guard<std::mutex> lock(logMutex());
    sink() = std::move(newSink);
}

void vtSetLogProcessName(const std::string& name) {
    std::lock_guard<std::mutex> lock(logMutex());
    processName() = name;
    static std::string ident;
    ident = name;
    openlog(ident.c_str(), LOG_PID, LOG_USER);
}
