/*
 * Checks a detached Ed25519 signature over a whole file, with signature and public key given as
 * base64 text. The cheap checks on the arguments come first, so the file is opened only once both
 * decode to the right sizes. It is then mapped read-only and handed to the verifier as one buffer.
 * Every failure is logged and returns false, just like a signature that does not match.
 */
#include "updatehelpers/installer/VTSignatureVerifier.h"

#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/Ed25519.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTLog.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the file on every return path of the verification, so the early returns need no cleanup
// of their own.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

bool VTSignatureVerifier::verifyFileAtPath(const std::optional<std::string>& path,
                                           const std::optional<std::string>& signature,
                                           const std::optional<std::string>& publicKey) {
    if (!path || !signature || !publicKey) {
        vtLog("SignatureVerifier: Missing required parameters");
        return false;
    }
    const auto signatureBytes = base64Decode(*signature);
    const auto keyBytes = base64Decode(*publicKey);
    if (!signatureBytes || !keyBytes) {
        vtLog("SignatureVerifier: Failed to decode base64 signature or public key");
        return false;
    }
    // ed25519Verify receives bare pointers without lengths for signature and key, so both sizes
    // must be settled before the call.
    if (signatureBytes->size() != 64) {
        vtLog("SignatureVerifier: Invalid signature length: %lu (expected 64)", static_cast<unsigned long>(signatureBytes->size()));
        return false;
    }
    if (keyBytes->size() != 32) {
        vtLog("SignatureVerifier: Invalid public key length: %lu (expected 32)", static_cast<unsigned long>(keyBytes->size()));
        return false;
    }

    struct stat st;
    const Descriptor file{VTPathItems::openForReading(*path, &st)};
    if (file.fd < 0) {
        vtLog("SignatureVerifier: Failed to open file: %s", path->c_str());
        return false;
    }
    // Takes the size from the open descriptor, so it belongs to the very file that gets mapped
    // even if the path now names another.
    if (fstat(file.fd, &st) != 0) {
        vtLog("SignatureVerifier: Failed to stat file: %s", path->c_str());
        return false;
    }
    // mmap rejects a length of zero, so an empty file gets its own message here.
    if (st.st_size == 0) {
        vtLog("SignatureVerifier: File is empty: %s", path->c_str());
        return false;
    }
    const size_t length = size_t(st.st_size);
    void* mapping = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
    if (mapping == MAP_FAILED) {
        vtLog("SignatureVerifier: Failed to mmap file: %s", path->c_str());
        return false;
    }
    // Both calls are only read-ahead hints, so their results do not matter to the outcome.
    madvise(mapping, length, MADV_SEQUENTIAL);
    madvise(mapping, length, MADV_WILLNEED);
    const bool valid = ed25519Verify(signatureBytes->data(), static_cast<const uint8_t*>(mapping), length,
                                     keyBytes->data()) == 1;
    // The mapping has no owner to release it, so a return added between mmap and this line must
    // unmap it too.
    munmap(mapping, length);

    const std::string name = VTPathText::lastPathComponent(*path);
    if (valid)
        vtLog("SignatureVerifier: Signature verification SUCCESS for %s", name.c_str());
    else
        vtLog("SignatureVerifier: Signature verification FAILED for %s", name.c_str());
    return valid;
}
