/*
 * Builds and decodes the packets exchanged by host and installer, and chooses the socket path they
 * meet at. Each call becomes a dictionary started by message(), which sets the selector, and is
 * then serialised to binary; decode reverses this under size and nesting limits. The token frame
 * is the exception, being raw bytes of fixed length. socketPath accepts a folder only after
 * checking its owner and mode.
 */
#include "updatehelpers/installer/VTServiceMessages.h"

#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/installer/VTErrorCoding.h"

#include <cstdlib>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace VTServiceMessages {

namespace {

VTPlistPtr message(const char* selector) {
    VTPlistPtr node(plist_new_dict());
    VTPlist::setString(node.get(), kSelectorKey, selector);
    return node;
}

bool validServiceName(const std::string& name) {
    if (name.empty() || name.size() > 96 || name[0] == '.')
        return false;
    // Letting no slash through keeps the name a single path component below the chosen folder. The
    // cast is needed because isalnum is undefined for negative char values.
    for (char c : name)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

PlistLimits requestLimits() {
    PlistLimits limits;
    limits.maxBytes = kMaximumRequestSize;
    limits.maxDepth = 2;
    limits.maxNodes = 16;
    limits.maxExpandedBytes = kMaximumRequestSize;
    limits.binaryOnly = true;
    return limits;
}

PlistLimits statusLimits() {
    PlistLimits limits;
    limits.maxBytes = kMaximumMessageSize;
    // The message, then per error its dictionary, its user information and the texts in it; nine errors deep.
    limits.maxDepth = 24;
    limits.maxNodes = 4096;
    // Expanded content may reach 256 KiB, four times the packet limit.
    limits.maxExpandedBytes = 4 * kMaximumMessageSize;
    limits.binaryOnly = true;
    return limits;
}

std::optional<std::string> tokenFrame(const std::string& token) {
    if (token.size() < kMinimumTokenSize || token.size() > kMaximumTokenSize)
        return std::nullopt;
    std::string frame(kTokenFrameMagic, 8);
    // High byte first: a 32-byte secret gives 0x00 0x20, and the largest, 256 bytes, gives 0x01
    // 0x00. The padding then brings every frame to 266 bytes, so its size does not show the
    // secret's length.
    frame.push_back(char(token.size() >> 8));
    frame.push_back(char(token.size() & 0xff));
    frame += token;
    frame.resize(kTokenFrameSize, '\0');
    return frame;
}

std::string startInstallation(int32_t processIdentifier) {
    VTPlistPtr node = message(kStartInstallation);
    VTPlist::setInteger(node.get(), kProcessIdentifierKey, processIdentifier);
    return VTPlist::toBinary(node.get());
}

std::string didExtractUpdate() { return VTPlist::toBinary(message(kDidExtractUpdate).get()); }

std::string didReportProgress(double value) {
    VTPlistPtr node = message(kDidReportProgress);
    VTPlist::setReal(node.get(), kProgressValueKey, value);
    return VTPlist::toBinary(node.get());
}

std::string didPrepareUpdate() { return VTPlist::toBinary(message(kDidPrepareUpdate).get()); }

std::string didFinish(bool success, const std::optional<VTError>& error) {
    VTPlistPtr node = message(kDidFinish);
    VTPlist::setBool(node.get(), kSuccessKey, success);
    if (error)
        plist_dict_set_item(node.get(), kErrorKey, vtErrorToPlist(*error).release());
    return VTPlist::toBinary(node.get());
}

// Size is checked before parsing. The default limits are those for reports, so a receiver of
// requests has to pass requestLimits() to get the tighter ones.
std::optional<Message> decode(const std::string& packet, const PlistLimits& limits) {
    if (packet.empty() || packet.size() > limits.maxBytes)
        return std::nullopt;
    VTPlistPtr node = VTPlist::fromMemory(packet, limits);
    const auto selector = VTPlist::string(node.get(), kSelectorKey);
    if (!selector)
        return std::nullopt;
    return Message{*selector, std::move(node)};
}

std::optional<std::string> socketPath(const std::string& serviceName, std::string* problem) {
    if (!validServiceName(serviceName)) {
        *problem = "invalid service name " + serviceName;
        return std::nullopt;
    }
    std::string folder;
    if (geteuid() == 0) {
        folder = "/run/vantry";
        const auto run = VTFolder::fromPath("/run");
        // The result is ignored because the folder usually exists already; the stat below decides.
        // It demands a root-owned directory that group and others cannot write to: 0755 passes,
        // 0775 does not.
        if (run)
            mkdirat(run->fd(), "vantry", 0755);
        const auto st = run ? run->statBeneath("vantry") : std::nullopt;
        if (!st || !S_ISDIR(st->st_mode) || st->st_uid != 0 || (st->st_mode & 022)) {
            *problem = folder + " is not a folder only root can change";
            return std::nullopt;
        }
    } else {
        const char* runtime = getenv("XDG_RUNTIME_DIR");
        folder = runtime ? runtime : "";
        const auto held = folder.empty() ? std::nullopt : VTFolder::fromPath(folder);
        const auto st = held ? held->statSelf() : std::nullopt;
        // Stricter than the root case: any permission for group or others is refused, so 0700
        // passes and 0750 does not.
        if (!st || !S_ISDIR(st->st_mode) || st->st_uid != geteuid() || (st->st_mode & 077)) {
            *problem = "no private runtime folder (XDG_RUNTIME_DIR) to listen in";
            return std::nullopt;
        }
    }
    const std::string path = folder + "/" + serviceName;
    // The comparison leaves room for the terminating NUL. With the 108-byte sun_path of Linux,
    // "/run/vantry/" takes 12 bytes, so a 95-character name fits and a 96-character one is refused
    // here although validServiceName allows it.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
        *problem = "socket path too long: " + path;
        return std::nullopt;
    }
    return path;
}

} // namespace VTServiceMessages
