#pragma once

// Our code signature, standing in for the platform's code signing.
//
// A certificate names a subject (common name and team), carries an Ed25519 public key and flags, and is signed by
// its issuer. A chain runs from the signing certificate (the leaf) up to a certificate signed by a trust anchor, an
// Ed25519 key compiled into the program (a build setting). Flags mark issuing certificates ("ca") and certificates
// for released applications ("application").
//
// A bundle is signed by "Contents/_CodeSignature/CodeResources", a manifest of every directory, every file with its
// SHA-512 (and whether it may be executed) and every symbolic link with its target, and
// "Contents/_CodeSignature/Signature", the leaf's Ed25519 signature over the manifest plus the chain. A bundle
// holding a file or folder that its group or others may write cannot be sealed and never validates. A single file (an executable, a disk image) carries the same
// signature data after its own bytes, in a trailer that loaders and image readers ignore.

#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/common/VTPlist.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Status values of the checks; they keep the platform's numbers so that texts and log lines read the same.
namespace VTCodeSignatureStatus {
inline constexpr int kOK = 0;
inline constexpr int kStaticCodeNotFound = -67068;
inline constexpr int kUnsigned = -67062;
inline constexpr int kSignatureFailed = -67061;
inline constexpr int kBadResource = -67054;
inline constexpr int kRequirementFailed = -67050;
std::string description(int status);
} // namespace VTCodeSignatureStatus

inline constexpr const char* kVTCertificateFlagCA = "ca";
inline constexpr const char* kVTCertificateFlagApplication = "application";
inline constexpr const char* kVTCodeSignatureFolder = "Contents/_CodeSignature";
inline constexpr const char* kVTCodeResourcesPath = "Contents/_CodeSignature/CodeResources";
inline constexpr const char* kVTSignaturePath = "Contents/_CodeSignature/Signature";

struct VTCertificate {
    std::string commonName;
    std::string team;
    std::vector<uint8_t> publicKey;
    std::vector<std::string> flags;
    std::vector<uint8_t> issuerSignature;

    bool hasFlag(const std::string& flag) const;
    std::string toBeSigned() const;  // the bytes the issuer signs
    bool isWellFormed() const;
    VTPlistPtr toPlist() const;
    static std::optional<VTCertificate> fromPlist(plist_t node);
};

struct VTSignatureData {
    std::vector<uint8_t> signature;       // by the leaf's key
    std::vector<VTCertificate> chain;     // leaf first
    VTPlistPtr toPlist() const;
    static std::optional<VTSignatureData> fromPlist(plist_t node);
    std::optional<std::string> team() const;  // the leaf's team, when it names one
};

// What a signature must satisfy beyond being intact: anchored in a trust anchor, the leaf's team, and for
// released archives the issuing and application flags.
struct VTRequirement {
    std::string team;
    bool requireCAIssuer = false;       // the certificate above the leaf carries "ca"
    bool requireApplicationLeaf = false;  // the leaf carries "application"
    std::string text() const;
};

namespace VTCodeSignature {

// The messages the leaf key signs.
std::vector<uint8_t> bundleSigningMessage(const std::string& codeResourcesBytes);
std::vector<uint8_t> fileSigningMessage(const uint8_t* content, size_t length);

// The manifest of a bundle as it is on disk (the signature folder left out); none when the bundle holds something
// that cannot be sealed (a device, pipe or socket) or cannot be read.
// Bundles are read beneath their folder held open; the path forms pin the bundle first.
std::optional<std::string> makeCodeResources(const VTFolder& bundle);
std::optional<std::string> makeCodeResources(const std::string& bundlePath);

// Signature data of a bundle or a file, read without any check of the signature; none when unsigned, unreadable
// or, for a file, when its trailer holds anything but the signature data.
std::optional<VTSignatureData> bundleSignature(const VTFolder& bundle);
std::optional<VTSignatureData> bundleSignature(const std::string& bundlePath);
std::optional<VTSignatureData> fileSignature(int fd);
std::optional<VTSignatureData> fileSignature(const std::string& filePath);
// The bytes of an open file that its signature covers (those before a well-formed trailer); none when unsigned.
std::optional<uint64_t> signedContentLength(int fd);
// The bytes of a file before its signature trailer (all of it when there is none).
std::optional<uint64_t> fileContentLength(const std::string& filePath);

// Full checks against the trust anchors; VTCodeSignatureStatus values.
int validateBundle(const VTFolder& bundle, const std::optional<VTRequirement>& requirement,
                   const std::vector<std::vector<uint8_t>>& anchors);
int validateBundle(const std::string& bundlePath, const std::optional<VTRequirement>& requirement,
                   const std::vector<std::vector<uint8_t>>& anchors);
int validateFile(const std::string& filePath, const std::optional<VTRequirement>& requirement,
                 const std::vector<std::vector<uint8_t>>& anchors);
// The same for a file already open (a peer's executable through /proc/<pid>/exe).
int validateOpenFile(int fd, const std::optional<VTRequirement>& requirement,
                     const std::vector<std::vector<uint8_t>>& anchors);

// The trailer appended to a signed file: payload, its length (8 bytes, little-endian) and the magic.
std::string makeTrailer(const VTSignatureData& data);
inline constexpr char kTrailerMagic[9] = "MVSIGNv1";

} // namespace VTCodeSignature

// The trust anchors this program was built with (one definition per program: the release anchor from the build
// setting, or the test anchor in test builds).
const std::vector<std::vector<uint8_t>>& vtTrustAnchors();
