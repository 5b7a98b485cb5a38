#pragma once

#include "updatehelpers/common/VTError.h"
#include "updatehelpers/common/VTPlist.h"

#include <optional>
#include <string>

// The two protocols' calls as messages: each is one binary property-list dictionary sent as one packet of a
// SOCK_SEQPACKET Unix-domain socket. "sel" names the call; its arguments sit beside it.
namespace VTServiceMessages {

inline constexpr const char* kSelectorKey = "sel";
// The first packet of a host is no property list: it is the one-time secret that whoever started the service gave
// it on the descriptor named by kTokenDescriptorVariable, in a frame of fixed size (the magic, the secret's length
// as two bytes big-endian, the secret padded with zeros to the largest size). It binds the connection to the party
// that started the service, and nothing a peer sends is parsed before it.
inline constexpr const char* kTokenDescriptorVariable = "VANTRY_INSTALLER_TOKEN_FD";
inline constexpr size_t kMinimumTokenSize = 16;
inline constexpr size_t kMaximumTokenSize = 256;
inline constexpr char kTokenFrameMagic[9] = "VTHOSTK1";
inline constexpr size_t kTokenFrameSize = 8 + 2 + kMaximumTokenSize;
// VTInstallerRequestProtocol (host to installer)
inline constexpr const char* kStartInstallation = "startInstallationFromHostProcess:";
inline constexpr const char* kProcessIdentifierKey = "pid";
// VTInstallerStatusProtocol (installer to host)
inline constexpr const char* kDidExtractUpdate = "installerDidExtractUpdate";
inline constexpr const char* kDidReportProgress = "installerDidReportProgress:";
inline constexpr const char* kProgressValueKey = "value";
inline constexpr const char* kDidPrepareUpdate = "installerDidPrepareUpdate";
inline constexpr const char* kDidFinish = "installerDidFinishWithSuccess:error:";
inline constexpr const char* kSuccessKey = "success";
inline constexpr const char* kErrorKey = "error";

// The largest packet each side takes: the host's requests are a few dozen bytes; the installer's reports carry
// an error with its texts.
inline constexpr size_t kMaximumRequestSize = 512;
inline constexpr size_t kMaximumMessageSize = 64 * 1024;
// What a message may hold: a request is a flat dictionary; a report nests an error and its underlying errors.
PlistLimits requestLimits();
PlistLimits statusLimits();

// The secret's frame; none when the secret's size is outside the bounds.
std::optional<std::string> tokenFrame(const std::string& token);
std::string startInstallation(int32_t processIdentifier);
std::string didExtractUpdate();
std::string didReportProgress(double value);
std::string didPrepareUpdate();
std::string didFinish(bool success, const std::optional<VTError>& error);

// A received packet; none when it is not a binary property list within the limits, or not a dictionary with a
// selector.
struct Message {
    std::string selector;
    VTPlistPtr body;
};
std::optional<Message> decode(const std::string& packet, const PlistLimits& limits = statusLimits());

// Where the service for a name listens: "<folder>/<name>" in a folder nobody else can add to (root:
// /run/vantry, created root-owned 0755; anyone else: $XDG_RUNTIME_DIR, which must be ours and private). Never the
// abstract namespace, where anyone could take the name first.
std::optional<std::string> socketPath(const std::string& serviceName, std::string* problem);

} // namespace VTServiceMessages
