/*
 * Creates Ed25519 keys, certificates and signatures, and packs bundles into archives. Key files
 * hold only a seed, expanded to the full secret key on loading; that key and its certificate chain
 * form the identity used for signing code. Files and bundles are signed over a message built by
 * VTCodeSignature and carry their signature with them, while signArchive signs the raw bytes and
 * just returns text. Work from the inside out: sign the bundle, pack it, then sign the archive,
 * because changing an inner layer afterwards invalidates the outer signature.
 */
#include "updatehelpers/tools/VTSigner.h"

#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/Ed25519.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTPlist.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VTSigner {

namespace {

// EINVAL is the default for failures with no system error behind them; after a failed system call,
// callers pass errno.
VTError failure(const std::string& text, int errorNumber = EINVAL) { return vtPosixError(errorNumber, text); }

// Callers may pass null when they need only the result.
void setError(VTError* error, const VTError& value) {
    if (error)
        *error = value;
}

bool readFileBytes(const std::string& path, std::string* out) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    ssize_t got;
    out->clear();
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        out->append(buffer, size_t(got));
    close(fd);
    // The loop ends with 0 at the end of the file and with -1 on an error, so an empty file
    // succeeds with empty output.
    return got == 0;
}

// The mode counts only when the file is created, and the umask narrows it. A short write is a
// failure, and so is a failed close, which can report a delayed write error.
bool writeFileBytes(const std::string& path, const std::string& bytes, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return close(fd) == 0 && ok;
}

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// Adds the item and everything below it under the given name; links are stored as links.
bool addToArchive(archive* writer, const std::string& path, const std::string& name, VTError* error) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        setError(error, failure("Cannot read " + path, errno));
        return false;
    }
    // Owned by a smart pointer so that every early return frees it.
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_mode(entry.get(), st.st_mode);
    archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    std::string content;
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(size_t(st.st_size) + 2);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
        if (length < 0)
            return false;
        // readlink does not terminate its result, so the string is cut to the returned length.
        archive_entry_set_symlink(entry.get(), std::string(target.data(), size_t(length)).c_str());
        archive_entry_set_size(entry.get(), 0);
    } else if (S_ISREG(st.st_mode)) {
        if (!readFileBytes(path, &content)) {
            setError(error, failure("Cannot read " + path, errno));
            return false;
        }
        // The header needs the size, which is why the whole file is read into memory before the
        // header is written.
        archive_entry_set_size(entry.get(), la_int64_t(content.size()));
    } else if (!S_ISDIR(st.st_mode)) {
        setError(error, failure("Cannot archive special file " + path));
        return false;
    }
    // libarchive's warnings are negative too, so an entry it could store only with a warning stops
    // the packing.
    if (archive_write_header(writer, entry.get()) < ARCHIVE_OK) {
        setError(error, failure(std::string("Cannot archive ") + path + ": " + archive_error_string(writer)));
        return false;
    }
    if (!content.empty() && archive_write_data(writer, content.data(), content.size()) < 0) {
        setError(error, failure(std::string("Cannot archive ") + path + ": " + archive_error_string(writer)));
        return false;
    }
    // The folder's own entry is already written here, so parents precede their children in the
    // archive.
    if (!S_ISDIR(st.st_mode))
        return true;
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* item = readdir(dir))
            if (std::string(item->d_name) != "." && std::string(item->d_name) != "..")
                names.emplace_back(item->d_name);
        closedir(dir);
    }
    // Sorting keeps the entry order independent of the order in which the file system lists names.
    std::sort(names.begin(), names.end());
    for (const std::string& child : names)
        if (!addToArchive(writer, path + "/" + child, name + "/" + child, error))
            return false;
    return true;
}

bool pack(const std::string& bundlePath, const std::string& archivePath, bool diskImage, VTError* error) {
    ArchivePtr writer(archive_write_new(), archive_write_free);
    if (diskImage) {
        archive_write_set_format_iso9660(writer.get());
        // Plain ISO 9660 has no place for Unix modes and symbolic links; Rock Ridge adds them, and
        // Joliet adds Unicode names.
        archive_write_set_options(writer.get(), "iso9660:rockridge,iso9660:joliet");
    } else {
        archive_write_set_format_zip(writer.get());
    }
    if (archive_write_open_filename(writer.get(), archivePath.c_str()) != ARCHIVE_OK) {
        setError(error, failure(std::string("Cannot write ") + archivePath + ": " + archive_error_string(writer.get())));
        return false;
    }
    // Only the bundle's last path component becomes the top name: "/t/A.app" is stored as "A.app",
    // "A.app/Contents" and so on, without "/t".
    const bool ok = addToArchive(writer.get(), bundlePath, VTPathText::lastPathComponent(bundlePath), error);
    // Closing writes the parts that depend on all entries, such as the zip directory, so its
    // result matters. The test of ok keeps an earlier, more precise error from being overwritten.
    if (archive_write_close(writer.get()) != ARCHIVE_OK && ok) {
        setError(error, failure(std::string("Cannot write ") + archivePath + ": " + archive_error_string(writer.get())));
        return false;
    }
    return ok;
}

} // namespace

// The seed must hold 32 bytes; readSecretKey checks this before calling. The separate public key
// is dropped because the secret key already contains it.
std::vector<uint8_t> secretKeyFromSeed(const std::vector<uint8_t>& seed) {
    std::vector<uint8_t> secret(64), publicKey(32);
    ed25519KeyPairFromSeed(publicKey.data(), secret.data(), seed.data());
    return secret;
}

// Takes the second half of a 64-byte secret key; a vector shorter than 32 bytes would give an
// invalid range.
std::vector<uint8_t> publicKeyOf(const std::vector<uint8_t>& secretKey) {
    return std::vector<uint8_t>(secretKey.begin() + 32, secretKey.end());
}

std::vector<uint8_t> sign(const std::vector<uint8_t>& secretKey, const uint8_t* message, size_t length) {
    std::vector<uint8_t> signature(64);
    ed25519Sign(signature.data(), message, length, secretKey.data());
    return signature;
}

// The issuer's secret key signs for the subject's public key, so the two normally belong to
// different pairs. A self-signed root passes both halves of one pair.
VTCertificate issueCertificate(const std::vector<uint8_t>& issuerSecretKey, const std::string& commonName,
                               const std::string& team, const std::vector<uint8_t>& subjectPublicKey,
                               const std::vector<std::string>& flags) {
    VTCertificate certificate;
    certificate.commonName = commonName;
    certificate.team = team;
    certificate.publicKey = subjectPublicKey;
    certificate.flags = flags;
    // The signed text comes from the fields set above, so they must be complete here; changing one
    // later breaks the issuer's signature.
    const std::string tbs = certificate.toBeSigned();
    certificate.issuerSignature = sign(issuerSecretKey, reinterpret_cast<const uint8_t*>(tbs.data()), tbs.size());
    return certificate;
}

bool signFile(const std::string& path, const VTSigningIdentity& identity, VTError* error) {
    const auto contentLength = VTCodeSignature::fileContentLength(path);
    if (!contentLength) {
        setError(error, failure("Cannot read " + path, ENOENT));
        return false;
    }
    // Cuts off an earlier trailer so that signing again replaces it: 1000 bytes of content with a
    // 200-byte trailer shrink to 1000 before the new trailer is added. From here on a failure
    // leaves the file without its old signature.
    if (truncate(path.c_str(), off_t(*contentLength)) != 0) {
        setError(error, failure("Cannot write " + path, errno));
        return false;
    }
    std::string content;
    if (!readFileBytes(path, &content)) {
        setError(error, failure("Cannot read " + path, errno));
        return false;
    }
    VTSignatureData data;
    // The message covers the content alone, since the trailer holds the signature and cannot be
    // part of what it signs.
    const auto message =
        VTCodeSignature::fileSigningMessage(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    data.signature = sign(identity.secretKey, message.data(), message.size());
    data.chain = identity.chain;
    const std::string trailer = VTCodeSignature::makeTrailer(data);
    // Append mode places the trailer directly behind the content just signed.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const bool ok = fd >= 0 && write(fd, trailer.data(), trailer.size()) == ssize_t(trailer.size());
    if (fd >= 0)
        close(fd);
    if (!ok)
        setError(error, failure("Cannot write " + path, errno));
    return ok;
}

// Executables come first because signFile changes their bytes; the seal must describe the bundle
// in its final state. A bundle without Contents/MacOS skips that step and is still sealed.
bool signBundle(const std::string& bundlePath, const VTSigningIdentity& identity, VTError* error) {
    const std::string executables = VTPathText::joinPath(bundlePath, "Contents/MacOS");
    if (DIR* dir = opendir(executables.c_str())) {
        std::vector<std::string> names;
        while (dirent* item = readdir(dir))
            names.emplace_back(item->d_name);
        closedir(dir);
        for (const std::string& name : names) {
            struct stat st;
            const std::string path = executables + "/" + name;
            // lstat does not follow links, so a linked program is not signed through its link. The
            // same test drops folders, including "." and "..".
            if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !signFile(path, identity, error))
                return false;
        }
    }
    const std::string folder = VTPathText::joinPath(bundlePath, kVTCodeSignatureFolder);
    // The old signature must go before the seal is computed, and the mkdir below would fail if the
    // folder still existed.
    VTPathItems::removeItem(folder, nullptr);
    const auto resources = VTCodeSignature::makeCodeResources(bundlePath);
    if (!resources) {
        setError(error, failure("Cannot seal " + bundlePath + ": it holds an item that cannot be signed"));
        return false;
    }
    VTSignatureData data;
    const auto message = VTCodeSignature::bundleSigningMessage(*resources);
    data.signature = sign(identity.secretKey, message.data(), message.size());
    data.chain = identity.chain;
    // The folder has to exist before its files, and the chain of conditions stops at the first
    // failure. The resource text is written exactly as signed; formatting it anew would break the
    // signature.
    if (mkdir(folder.c_str(), 0755) != 0
        || !writeFileBytes(VTPathText::joinPath(bundlePath, kVTCodeResourcesPath), *resources, 0644)
        || !writeFileBytes(VTPathText::joinPath(bundlePath, kVTSignaturePath),
                           VTPlist::toBinary(data.toPlist().get()), 0644)) {
        setError(error, failure("Cannot write the signature of " + bundlePath, errno));
        return false;
    }
    return true;
}

std::optional<std::string> signArchive(const std::string& path, const std::vector<uint8_t>& secretKey, VTError* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // An empty file is refused here because mmap cannot map zero bytes.
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
        if (fd >= 0)
            close(fd);
        setError(error, failure("Cannot read " + path, fd < 0 ? errno : EINVAL));
        return std::nullopt;
    }
    // Mapping lets one call sign the whole file without copying it into a buffer. The mapping
    // outlives the descriptor, which can be closed at once, but must stay until sign returns.
    void* mapping = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapping == MAP_FAILED) {
        setError(error, failure("Cannot map " + path, errno));
        return std::nullopt;
    }
    const auto signature = sign(secretKey, static_cast<const uint8_t*>(mapping), size_t(st.st_size));
    munmap(mapping, size_t(st.st_size));
    return base64Encode(signature);
}

bool writeSecretKey(const std::string& path, const std::vector<uint8_t>& seed, VTError* error) {
    // O_EXCL refuses an existing file, so a key is never overwritten, and mode 0600 limits access
    // to the owner from the moment of creation.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, failure("Cannot create " + path, errno));
        return false;
    }
    const std::string text = base64Encode(seed) + "\n";
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    if (!ok)
        setError(error, failure("Cannot write " + path, errno));
    return ok;
}

std::optional<std::vector<uint8_t>> readSecretKey(const std::string& path, VTError* error) {
    std::string text;
    if (!readFileBytes(path, &text)) {
        setError(error, failure("Cannot read " + path, errno));
        return std::nullopt;
    }
    // writeSecretKey ends the text with a newline; that and any carriage return are removed before
    // decoding.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const auto seed = base64Decode(text);
    // The length check matters as much as the decoding: secretKeyFromSeed takes a bare pointer and
    // cannot check the size itself.
    if (!seed || seed->size() != 32) {
        setError(error, failure(path + " holds no secret key"));
        return std::nullopt;
    }
    return secretKeyFromSeed(*seed);
}

bool writeChain(const std::string& path, const std::vector<VTCertificate>& chain, VTError* error) {
    // The array takes ownership of each appended item, hence the release, and frees them together
    // when it goes.
    VTPlistPtr array(plist_new_array());
    for (const VTCertificate& certificate : chain)
        plist_array_append_item(array.get(), certificate.toPlist().release());
    if (!writeFileBytes(path, VTPlist::toXml(array.get()), 0644)) {
        setError(error, failure("Cannot write " + path, errno));
        return false;
    }
    return true;
}

std::optional<std::vector<VTCertificate>> readChain(const std::string& path, VTError* error) {
    // O_NOFOLLOW refuses a link as the last path component, and O_NONBLOCK keeps the open from
    // waiting when the path is a named pipe.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const VTPlistPtr array = fd >= 0 ? VTPlist::readOpenFile(fd) : nullptr;
    if (fd >= 0)
        close(fd);
    if (!array || plist_get_node_type(array.get()) != PLIST_ARRAY) {
        setError(error, failure(path + " holds no certificate chain"));
        return std::nullopt;
    }
    std::vector<VTCertificate> chain;
    for (uint32_t i = 0; i < plist_array_get_size(array.get()); ++i) {
        // The item still belongs to the array and must not be freed here. One unreadable
        // certificate rejects the whole chain, so callers never get a shortened one.
        auto certificate = VTCertificate::fromPlist(plist_array_get_item(array.get(), i));
        if (!certificate) {
            setError(error, failure(path + " holds an unreadable certificate"));
            return std::nullopt;
        }
        chain.push_back(*certificate);
    }
    return chain;
}

// Shares pack with packDiskImage; only the format differs. An existing archive is overwritten, and
// a failure can leave a partial file behind.
bool packZip(const std::string& bundlePath, const std::string& archivePath, VTError* error) {
    return pack(bundlePath, archivePath, false, error);
}

bool packDiskImage(const std::string& bundlePath, const std::string& imagePath, VTError* error) {
    return pack(bundlePath, imagePath, true, error);
}

} // namespace VTSigner
