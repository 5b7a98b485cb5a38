/*
 * Splits, joins and invents path strings. lastPathComponent and parentPath trim trailing slashes
 * alike, so their results belong together: "/a/b/" gives "b" and "/a". backupPathFor builds on
 * both and on newUUIDString to name a sibling of an item.
 */
#include "updatehelpers/common/VTPathText.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

namespace VTPathText {

// The trimming stops at one character, so "/" stays whole and its last component is empty.
std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string parentPath(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    // A bare name lies in the current folder; below, an item directly under the root keeps "/"
    // instead of becoming empty.
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return trimmed.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string newUUIDString() {
    uint8_t bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
        // If getrandom does not fill all 16 bytes, they are mixed from the clock, the process id
        // and the index.
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        for (int i = 0; i < 16; ++i)
            bytes[i] = uint8_t((now.tv_nsec >> (i % 8)) ^ (getpid() >> (i % 4)) ^ i * 37);
    }
    // Sets the version 4 and variant bits that mark a random UUID; 0xab in byte 6 becomes 0x4b.
    bytes[6] = uint8_t((bytes[6] & 0x0f) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3f) | 0x80);
    char text[37];
    snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
             bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
             bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string backupPathFor(const std::string& item) {
    const std::string name = lastPathComponent(item);
    const size_t dot = name.rfind('.');
    // A dot counts when text stands on both sides of it: ".profile" and "file." have no extension,
    // while "a.tar.gz" splits into "a.tar" and ".gz".
    const bool hasExtension = dot != std::string::npos && dot > 0 && dot + 1 < name.size();
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    std::string backup = stem + " (backup " + newUUIDString().substr(0, 8) + ")";
    if (hasExtension)
        backup += name.substr(dot);
    return joinPath(parentPath(item), backup);
}

} // namespace VTPathText
