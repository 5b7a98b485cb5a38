#pragma once

#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/common/VTError.h"

#include <string>
#include <vector>

// Making keys, certificates and signatures for our code signature and the archives' EdDSA signatures.
struct VTSigningIdentity {
    std::vector<uint8_t> secretKey;     // 64 bytes: seed and public key
    std::vector<VTCertificate> chain;   // leaf first
};

namespace VTSigner {

std::vector<uint8_t> secretKeyFromSeed(const std::vector<uint8_t>& seed);
std::vector<uint8_t> publicKeyOf(const std::vector<uint8_t>& secretKey);
std::vector<uint8_t> sign(const std::vector<uint8_t>& secretKey, const uint8_t* message, size_t length);

VTCertificate issueCertificate(const std::vector<uint8_t>& issuerSecretKey, const std::string& commonName,
                               const std::string& team, const std::vector<uint8_t>& subjectPublicKey,
                               const std::vector<std::string>& flags);

// Appends (or replaces) the signature trailer of a single file.
bool signFile(const std::string& path, const VTSigningIdentity& identity, VTError* error);

// Signs the regular files in Contents/MacOS as single files, then seals the whole bundle.
bool signBundle(const std::string& bundlePath, const VTSigningIdentity& identity, VTError* error);

// The EdDSA signature of a whole archive file, in base64.
std::optional<std::string> signArchive(const std::string& path, const std::vector<uint8_t>& secretKey, VTError* error);

// Key files hold the 32-byte seed in base64; chain files a property-list array of certificates, leaf first.
bool writeSecretKey(const std::string& path, const std::vector<uint8_t>& seed, VTError* error);
std::optional<std::vector<uint8_t>> readSecretKey(const std::string& path, VTError* error);
bool writeChain(const std::string& path, const std::vector<VTCertificate>& chain, VTError* error);
std::optional<std::vector<VTCertificate>> readChain(const std::string& path, VTError* error);

// Archives of one bundle: a zip archive, or the disk-image stand-in (an ISO 9660 image with Rock Ridge).
bool packZip(const std::string& bundlePath, const std::string& archivePath, VTError* error);
bool packDiskImage(const std::string& bundlePath, const std::string& imagePath, VTError* error);

} // namespace VTSigner
