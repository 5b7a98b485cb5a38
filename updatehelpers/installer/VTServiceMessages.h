#pragma once

#include "updatehelpers/common/VTError.h"
#include "updatehelpers/common/VTPlist.h"

#include <optional>
#include <string>

// The two protocols' calls as messages: each is one binary property-list dictionary sent as one packet of a
// SOCK_SEQPACKET Unix-domain socket. "sel" names the call; its arguments sit beside it.
namespace VTServiceMessages {

inline constexpr const char* kSelectorKey = "sel";
// The first message of a host: the one-time secret that whoever started the service gave it on the descriptor
// named by kTokenDescriptorVariable. It binds the connection to the party that started the service.
inline constexpr const char* kPresentToken = "presentHostToken:";
inline constexpr const char* kTokenKey = "token";
inline constexpr const char* kTokenDescriptorVariable = "VANTRY_INSTALLER_TOKEN_FD";
inline constexpr size_t kMinimumTokenSize = 16;
inline constexpr size_t kMaximumTokenSize = 256;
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

inline constexpr size_t kMaximumMessageSize = 64 * 1024;

std::string presentToken(const std::string& token);
std::string startInstallation(int32_t processIdentifier);
std::string didExtractUpdate();
std::string didReportProgress(double value);
std::string didPrepareUpdate();
std::string didFinish(bool success, const std::optional<VTError>& error);

// A received packet; none when it is not a dictionary with a selector.
struct Message {
    std::string selector;
    VTPlistPtr body;
};
std::optional<Message> decode(const std::string& packet);

// Where the service for a name listens: "<folder>/<name>" in a folder nobody else can add to (root:
// /run/vantry, created root-owned 0755; anyone else: $XDG_RUNTIME_DIR, which must be ours and private). Never the
// abstract namespace, where anyone could take the name first.
std::optional<std::string> socketPath(const std::string& serviceName, std::string* problem);

} // namespace VTServiceMessages
