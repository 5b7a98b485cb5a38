/*
 * Builds log lines and delivers them: vtLog formats its arguments, escapes the whole result, then
 * hands the text to an installed sink or, without one, to writeDefault, which prints it to
 * standard error with time, process and thread and sends the bare text to syslog. The sink, the
 * process name and the mutex are function-local statics, built on first use, so logging also works
 * from another file's static initialisers. The mutex covers delivery and both setters, so neither
 * setting changes while a line is being written.
 */
#include "updatehelpers/common/VTLog.h"

#include <cstdarg>
#include <cstdint>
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
    // The first vsnprintf consumes its argument list, so it gets a copy and the original stays
    // usable for the second pass. Up to 511 bytes fit the stack buffer with their terminator; 512
    // bytes need the second pass into a string of 513, whose last byte is then cut off.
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
    // The fixed "%s" keeps percent signs in the text from being read as conversions.
    syslog(LOG_USER | LOG_NOTICE, "%s", text.c_str());
}

// The length of the UTF-8 sequence at `at` and its code point; 0 when the bytes there are no valid sequence.
size_t utf8Sequence(const std::string& text, size_t at, uint32_t* codePoint) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(at);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    // The mask keeps the lead byte's payload bits. For C3 A9 the length is 2 and the mask 0x1f,
    // giving 3, then 3 << 6 | 0x29 = 0xe9.
    uint32_t value = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        value = value << 6 | (byte(at + i) & 0x3f);
    }
    // Smallest code point that needs each length, indexed by length. C0 AF decodes to 0x2f, below
    // 0x80, so it is refused.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;  // overlong, beyond Unicode, or a surrogate
    *codePoint = value;
    return length;
}

bool escapedCodePoint(uint32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || c == 0x200e || c == 0x200f
           || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

std::string hexEscape(char kind, uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out{'\\', kind};
    for (int i = digits - 1; i >= 0; --i)
        out += kDigits[(value >> (4 * i)) & 0xf];
    return out;
}

} // namespace

std::string vtEscapedForLog(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t c = 0;
        const size_t length = utf8Sequence(text, at, &c);
        // Skipping a single byte lets decoding resume at the very next one: E2 28 becomes "\xe2("
        // and the parenthesis survives.
        if (length == 0) {
            out += hexEscape('x', uint8_t(text[at]), 2);
            ++at;
            continue;
        }
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (!escapedCodePoint(c))
            out.append(text, at, length);
        else
            out += c < 0x80 ? hexEscape('x', c, 2) : hexEscape('u', c, 4);
        at += length;
    }
    return out;
}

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
    const std::string text = vtEscapedForLog(vFormat(format, args));
    va_end(args);
    // Held while the sink runs. The mutex is not recursive, so a sink must not call vtLog or
    // either setter.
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
    // openlog keeps the pointer, not a copy, so the string needs static storage.
    static std::string ident;
    ident = name;
    openlog(ident.c_str(), LOG_PID, LOG_USER);
}
