/*
 * Builds and checks the seals of bundles and single files. A bundle is walked into a manifest of
 * digests, links, folders and execute bits, stored as one property list; its signature covers the
 * exact bytes of that list. A single file carries its signature in a trailer at its end, covering
 * what lies before it. Both kinds lead to checkSignature, which goes from the signed message up
 * the certificate chain to the caller's anchor keys. Path forms open the item once and hand it to
 * the forms that work on an open folder or descriptor.
 */
#include "updatehelpers/common/VTCodeSignature.h"

#include "platform/plist/PlistDictionary.h"
#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/Ed25519.h"
#include "updatehelpers/common/Sha512.h"
#include "updatehelpers/common/VTArchiveLimits.h"
#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPinnedItem.h"
#include "updatehelpers/common/VTTreeWalker.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kTrailerFixed = 16;  // length + magic

// Signature data: a dictionary of the version, the signature and the chain (at most eight certificates read), each
// certificate a dictionary of five entries, one a short list of flags. Nothing larger or deeper is read.
PlistLimits signatureLimits() {
    PlistLimits limits;
    limits.maxBytes = 64 << 10;
    limits.maxDepth = 5;
    limits.maxNodes = 512;
    limits.maxExpandedBytes = 64 << 10;
    return limits;
}

// A manifest: three levels (the dictionary, its lists of paths and digests, their items), a few nodes per item of
// the largest bundle an update may hold, each path shared at most twice (a file and its execute bit).
PlistLimits manifestLimits() {
    PlistLimits limits;
    limits.maxBytes = 16u << 20;
    limits.maxDepth = 3;
    limits.maxNodes = 4 * VTArchiveLimits::defaults().entries + 16;
    limits.maxExpandedBytes = 3 * limits.maxBytes;
    return limits;
}

// Closes its descriptor at the end of scope; a negative one marks a failed open. Copying it would
// close the same descriptor twice.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

// Succeeds only with the full length. An end of file before that counts as failure, as happens
// when a file shrinks after its size was taken.
bool readWhole(int fd, uint64_t offset, uint64_t length, std::string* out) {
    out->resize(size_t(length));
    uint64_t done = 0;
    while (done < length) {
        const ssize_t got = pread(fd, out->data() + done, size_t(length - done), off_t(offset + done));
        if (got <= 0)
            return false;
        done += uint64_t(got);
    }
    return true;
}

bool readSmallFile(const VTFolder& bundle, const char* relative, uint64_t maxBytes, std::string* out) {
    struct stat st;
    const Descriptor file{bundle.openForReading(relative, &st)};
    if (file.fd < 0 || uint64_t(st.st_size) > maxBytes)
        return false;
    return readWhole(file.fd, 0, uint64_t(st.st_size), out);
}

// The bundle at a path as a folder held open; none when it is no real folder.
std::optional<VTFolder> bundleFolder(const std::string& bundlePath) {
    const auto item = VTPinnedItem::pin(bundlePath);
    return item ? item->openFolder() : std::nullopt;
}

// SHA-512 of the first length bytes of an open file, hashed from a mapping.
bool hashPrefix(int fd, uint64_t length, uint8_t digest[64]) {
    // mmap refuses a length of zero, so empty content is hashed without a mapping.
    if (length == 0) {
        sha512Digest(nullptr, 0, digest);
        return true;
    }
    void* mapping = mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED)
        return false;
    madvise(mapping, size_t(length), MADV_SEQUENTIAL);
    sha512Digest(mapping, length, digest);
    munmap(mapping, size_t(length));
    return true;
}

struct Trailer {
    uint64_t contentLength = 0;
    std::string payload;
};

// A trailer holds the signature data and nothing else: its payload is exactly what our writer makes of what it
// holds, so no other bytes can ride along in the unsigned part of a file.
std::optional<VTSignatureData> signatureOf(const Trailer& trailer) {
    const VTPlistPtr node = VTPlist::fromMemory(trailer.payload, signatureLimits());
    auto data = VTSignatureData::fromPlist(node.get());
    // Re-encoding reveals anything fromPlist passes over. A ninth certificate, for example, is not
    // read, so the rebuilt bytes lack it and the trailer is refused.
    if (!data || VTPlist::toBinary(data->toPlist().get()) != trailer.payload)
        return std::nullopt;
    return data;
}

// Reads from the end of the file, which holds content, payload, 8 bytes of payload length and 8
// bytes of magic. A 1000-byte file with a payload of 300 has its length field at 984, its payload
// at 684 and thus 684 bytes of content. None means no usable trailer, which validateOpenFile
// reports as unsigned.
std::optional<Trailer> readTrailer(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < kTrailerFixed)
        return std::nullopt;
    const uint64_t size = uint64_t(st.st_size);
    std::string tail;
    if (!readWhole(fd, size - kTrailerFixed, kTrailerFixed, &tail))
        return std::nullopt;
    if (std::memcmp(tail.data() + 8, VTCodeSignature::kTrailerMagic, 8) != 0)
        return std::nullopt;
    uint64_t payloadLength = 0;
    std::memcpy(&payloadLength, tail.data(), 8);
    // The upper bound caps the allocation, and the comparison with size keeps the subtraction
    // below from wrapping under zero.
    if (payloadLength == 0 || payloadLength > signatureLimits().maxBytes || payloadLength > size - kTrailerFixed)
        return std::nullopt;
    Trailer trailer;
    trailer.contentLength = size - kTrailerFixed - payloadLength;
    if (!readWhole(fd, trailer.contentLength, payloadLength, &trailer.payload))
        return std::nullopt;
    return trailer;
}

bool verifyWith(const std::vector<uint8_t>& signature, const std::vector<uint8_t>& message,
                const std::vector<uint8_t>& key) {
    // Sizes come first, since ed25519Verify takes the signature and key as bare pointers without
    // lengths.
    return signature.size() == 64 && key.size() == 32
           && ed25519Verify(signature.data(), message.data(), message.size(), key.data()) == 1;
}

bool verifyCertificate(const VTCertificate& certificate, const std::vector<uint8_t>& issuerKey) {
    const std::string tbs = certificate.toBeSigned();
    return verifyWith(certificate.issuerSignature, std::vector<uint8_t>(tbs.begin(), tbs.end()), issuerKey);
}

// Checks the signature data over a message; then whether it is anchored and meets the requirement.
int checkSignature(const VTSignatureData& data, const std::vector<uint8_t>& message,
                   const std::optional<VTRequirement>& requirement, const std::vector<std::vector<uint8_t>>& anchors) {
    using namespace VTCodeSignatureStatus;
    // The chain runs from the leaf, which signed the message, towards the anchor; without a leaf
    // there is no key to check with.
    if (data.chain.empty())
        return kSignatureFailed;
    // Comes before any signature is checked, because toBeSigned is unambiguous only for
    // well-formed certificates.
    for (const VTCertificate& certificate : data.chain)
        if (!certificate.isWellFormed())
            return kSignatureFailed;
    if (!verifyWith(data.signature, message, data.chain.front().publicKey))
        return kSignatureFailed;
    // Each certificate must be signed by the next, and that next one must be a CA. In a chain of
    // three, 1 vouches for 0 and 2 for 1; the last has no successor and is left to the anchors.
    for (size_t i = 0; i + 1 < data.chain.size(); ++i) {
        if (!data.chain[i + 1].hasFlag(kVTCertificateFlagCA) || !verifyCertificate(data.chain[i], data.chain[i + 1].publicKey))
            return kSignatureFailed;
    }
    // Without a requirement the chain only has to agree with itself, and the anchors are not
    // consulted.
    if (!requirement)
        return kOK;
    // An anchor is a bare public key. One that verifies the last certificate is enough, and an
    // empty list anchors nothing.
    const bool anchored = std::any_of(anchors.begin(), anchors.end(), [&](const std::vector<uint8_t>& anchor) {
        return verifyCertificate(data.chain.back(), anchor);
    });
    // An empty required team is refused outright, as it would otherwise match a certificate that
    // names no team.
    if (!anchored || requirement->team.empty() || data.chain.front().team != requirement->team)
        return kRequirementFailed;
    if (requirement->requireCAIssuer && (data.chain.size() < 2 || !data.chain[1].hasFlag(kVTCertificateFlagCA)))
        return kRequirementFailed;
    if (requirement->requireApplicationLeaf && !data.chain.front().hasFlag(kVTCertificateFlagApplication))
        return kRequirementFailed;
    return kOK;
}

// Ordered containers keep the property list's order independent of the order on disk and let two
// manifests be compared with a plain inequality.
struct Manifest {
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, std::string> symlinks;
    std::set<std::string> directories;
    std::set<std::string> executables;  // files with an execute bit: sealed like their bytes
};

// Anyone but the owner able to change an item would make the seal meaningless.
bool writableByOthers(const struct stat& st) { return !S_ISLNK(st.st_mode) && (st.st_mode & 022); }

bool hashFileAt(int dirFd, const char* name, std::vector<uint8_t>* digest) {
    // O_NOFOLLOW refuses a link put in the file's place, and O_NONBLOCK keeps a FIFO from blocking
    // the open. The type is then checked on the open file itself, not on the walk's earlier look.
    const Descriptor file{openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat st;
    if (file.fd < 0 || fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    digest->resize(64);
    return hashPrefix(file.fd, uint64_t(st.st_size), digest->data());
}

// Everything below the bundle's folder except the signature folder, walked without recursion so that no depth of
// folders can exhaust the stack or the descriptors.
bool collect(int rootFd, Manifest* manifest) {
    // The stack holds the relative paths of the folders now open, with the empty string for the
    // bundle itself. Inside "Contents" the name "Info.plist" becomes "Contents/Info.plist"; at the
    // top a name stays as it is.
    std::vector<std::string> folders{std::string()};
    const std::string signatureFolder = kVTCodeSignatureFolder;
    VTTreeWalk walk;
    walk.sortNames = true;
    walk.enter = [&](int dirFd, const std::string& name, const struct stat& st) {
        const std::string relative = folders.back().empty() ? name : folders.back() + "/" + name;
        // Every folder is pushed, even the signature folder that is skipped below, because leave
        // pops one for each folder it is called for.
        if (S_ISDIR(st.st_mode))
            folders.push_back(relative);
        // Comparing with a trailing slash keeps a neighbour whose name merely begins like the
        // signature folder inside the seal.
        if (relative == signatureFolder || relative.starts_with(signatureFolder + "/"))
            return true;
        // Links get past this test, since Linux shows them with mode 0777.
        if (writableByOthers(st))
            return false;
        if (S_ISDIR(st.st_mode)) {
            manifest->directories.insert(relative);
        } else if (S_ISREG(st.st_mode)) {
            std::vector<uint8_t> digest;
            if (!hashFileAt(dirFd, name.c_str(), &digest))
                return false;
            manifest->files[relative] = digest;
            if (st.st_mode & 0111)
                manifest->executables.insert(relative);
        } else if (S_ISLNK(st.st_mode)) {
            // readlinkat adds no terminator, so the text is cut by the returned length. The link's
            // target is sealed as text and not followed here.
            std::vector<char> target(size_t(st.st_size) + 2);
            const ssize_t length = readlinkat(dirFd, name.c_str(), target.data(), target.size() - 1);
            if (length < 0)
                return false;
            manifest->symlinks[relative] = std::string(target.data(), size_t(length));
        } else {
            return false;
        }
        return true;
    };
    walk.leave = [&](int, const std::string&) {
        folders.pop_back();
        return true;
    };
    int errorNumber = 0;
    return vtWalkTree(rootFd, walk, &errorNumber);
}

std::optional<Manifest> manifestOnDisk(const VTFolder& bundle) {
    Manifest manifest;
    if (!collect(bundle.fd(), &manifest))
        return std::nullopt;
    return manifest;
}

VTPlistPtr manifestToPlist(const Manifest& manifest) {
    // Only root owns anything: adding a node to a dictionary or array hands it over, so the inner
    // ones are not freed here.
    VTPlistPtr root(plist_new_dict());
    plist_t files = plist_new_dict();
    for (const auto& [path, digest] : manifest.files)
        plist_dict_set_item(files, path.c_str(),
                            plist_new_data(reinterpret_cast<const char*>(digest.data()), digest.size()));
    plist_t links = plist_new_dict();
    for (const auto& [path, target] : manifest.symlinks)
        plist_dict_set_item(links, path.c_str(), plist_new_string(target.c_str()));
    plist_t directories = plist_new_array();
    for (const std::string& path : manifest.directories)
        plist_array_append_item(directories, plist_new_string(path.c_str()));
    plist_dict_set_item(root.get(), "files", files);
    plist_dict_set_item(root.get(), "symlinks", links);
    plist_dict_set_item(root.get(), "directories", directories);
    plist_t executables = plist_new_array();
    for (const std::string& path : manifest.executables)
        plist_array_append_item(executables, plist_new_string(path.c_str()));
    plist_dict_set_item(root.get(), "executables", executables);
    return root;
}

// An array of paths (the folders, the files with an execute bit); false when it is not one.
bool readPaths(plist_t array, std::set<std::string>* paths) {
    if (!array || plist_get_node_type(array) != PLIST_ARRAY)
        return false;
    for (uint32_t i = 0; i < plist_array_get_size(array); ++i) {
        plist_t item = plist_array_get_item(array, i);
        if (!item || plist_get_node_type(item) != PLIST_STRING)
            return false;
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(item, &length);
        paths->insert(std::string(text, size_t(length)));
    }
    return true;
}

std::optional<Manifest> manifestFromPlist(plist_t root) {
    plist_t files = VTPlist::item(root, "files");
    plist_t links = VTPlist::item(root, "symlinks");
    Manifest manifest;
    // All four parts are required, even when empty; a list without "executables" is refused rather
    // than read as having none.
    if (!VTPlist::isDictionary(files) || !VTPlist::isDictionary(links)
        || !readPaths(VTPlist::item(root, "directories"), &manifest.directories)
        || !readPaths(VTPlist::item(root, "executables"), &manifest.executables))
        return std::nullopt;
    // A value of the wrong type makes the callback return false, which keeps the walk from
    // counting as completed. Digest lengths are not looked at here; one that is not 64 bytes long
    // cannot equal a digest from disk and fails the comparison in validateBundle.
    const auto filesWalk = PlistDictionary::forEach(files, [&](std::string path, plist_t value) {
        uint64_t length = 0;
        const char* bytes = plist_get_node_type(value) == PLIST_DATA ? plist_get_data_ptr(value, &length) : nullptr;
        if (bytes)
            manifest.files[std::move(path)] = std::vector<uint8_t>(bytes, bytes + length);
        return bytes != nullptr;
    });
    const auto linksWalk = PlistDictionary::forEach(links, [&](std::string path, plist_t value) {
        if (plist_get_node_type(value) != PLIST_STRING)
            return false;
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(value, &length);
        manifest.symlinks[std::move(path)] = std::string(text, size_t(length));
        return true;
    });
    if (filesWalk != PlistDictionary::Walk::Completed || linksWalk != PlistDictionary::Walk::Completed)
        return std::nullopt;
    return manifest;
}

// The prefix keeps a signature made for one purpose from passing for another: a bundle and a file
// with the same digest still yield different messages. The bundle prefix has 28 bytes, so its
// message is 92 bytes long.
std::vector<uint8_t> prefixedDigest(const char* prefix, const uint8_t digest[64]) {
    std::vector<uint8_t> message(prefix, prefix + strlen(prefix));
    message.insert(message.end(), digest, digest + 64);
    return message;
}

} // namespace

std::string VTCodeSignatureStatus::description(int status) {
    switch (status) {
    case kOK:
        return "valid";
    case kStaticCodeNotFound:
        return "code object not found";
    case kUnsigned:
        return "code object is not signed at all";
    case kSignatureFailed:
        return "invalid signature (code or signature have been modified)";
    case kBadResource:
        return "a sealed resource is missing or invalid";
    case kRequirementFailed:
        return "code failed to satisfy specified code requirement(s)";
    default:
        return "code signature check failed (" + std::to_string(status) + ")";
    }
}

bool VTCertificate::hasFlag(const std::string& flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

bool VTCertificate::isWellFormed() const {
    // Newline and comma separate fields and flags in toBeSigned. Were they allowed inside, one
    // flag "a,b" and two flags "a" and "b" would give the same signed text.
    auto clean = [](const std::string& text) { return text.find_first_of("\n,") == std::string::npos; };
    return publicKey.size() == 32 && issuerSignature.size() == 64 && clean(commonName) && clean(team)
           && std::all_of(flags.begin(), flags.end(), clean);
}

// This is the text the issuer signs, so any change to its order, labels or spelling invalidates
// existing certificates. Flags count in the order given, and issuerSignature is absent because it
// is the result of signing this text.
std::string VTCertificate::toBeSigned() const {
    std::string flagText;
    for (const std::string& flag : flags)
        flagText += (flagText.empty() ? "" : ",") + flag;
    return "morvane-certificate-v1\ncn=" + commonName + "\nou=" + team + "\nflags=" + flagText
           + "\nkey=" + base64Encode(publicKey) + "\n";
}

VTPlistPtr VTCertificate::toPlist() const {
    VTPlistPtr node(plist_new_dict());
    VTPlist::setString(node.get(), "subjectCN", commonName);
    VTPlist::setString(node.get(), "subjectOU", team);
    VTPlist::setData(node.get(), "publicKey", publicKey);
    plist_t flagArray = plist_new_array();
    for (const std::string& flag : flags)
        plist_array_append_item(flagArray, plist_new_string(flag.c_str()));
    plist_dict_set_item(node.get(), "flags", flagArray);
    VTPlist::setData(node.get(), "issuerSignature", issuerSignature);
    return node;
}

// Checks presence and type only; lengths and forbidden characters are left to isWellFormed.
std::optional<VTCertificate> VTCertificate::fromPlist(plist_t node) {
    VTCertificate certificate;
    const auto cn = VTPlist::string(node, "subjectCN");
    const auto ou = VTPlist::string(node, "subjectOU");
    const auto key = VTPlist::data(node, "publicKey");
    const auto signature = VTPlist::data(node, "issuerSignature");
    plist_t flagArray = VTPlist::item(node, "flags");
    if (!cn || !ou || !key || !signature || !flagArray || plist_get_node_type(flagArray) != PLIST_ARRAY)
        return std::nullopt;
    certificate.commonName = *cn;
    certificate.team = *ou;
    certificate.publicKey = *key;
    certificate.issuerSignature = *signature;
    for (uint32_t i = 0; i < plist_array_get_size(flagArray); ++i) {
        plist_t item = plist_array_get_item(flagArray, i);
        if (!item || plist_get_node_type(item) != PLIST_STRING)
            return std::nullopt;
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(item, &length);
        certificate.flags.emplace_back(text, size_t(length));
    }
    return certificate;
}

// signatureOf compares this output byte for byte with stored trailers, so a new or renamed entry
// here makes existing ones fail.
VTPlistPtr VTSignatureData::toPlist() const {
    VTPlistPtr node(plist_new_dict());
    VTPlist::setInteger(node.get(), "version", 1);
    VTPlist::setData(node.get(), "signature", signature);
    plist_t certificates = plist_new_array();
    for (const VTCertificate& certificate : chain)
        plist_array_append_item(certificates, certificate.toPlist().release());
    plist_dict_set_item(node.get(), "certificates", certificates);
    return node;
}

std::optional<VTSignatureData> VTSignatureData::fromPlist(plist_t node) {
    const auto version = VTPlist::integer(node, "version");
    const auto signature = VTPlist::data(node, "signature");
    plist_t certificates = VTPlist::item(node, "certificates");
    // A missing version compares unequal to 1 as well and is refused.
    if (version != 1 || !signature || !certificates || plist_get_node_type(certificates) != PLIST_ARRAY)
        return std::nullopt;
    VTSignatureData data;
    data.signature = *signature;
    for (uint32_t i = 0; i < plist_array_get_size(certificates) && i < 8; ++i) {
        auto certificate = VTCertificate::fromPlist(plist_array_get_item(certificates, i));
        if (!certificate)
            return std::nullopt;
        data.chain.push_back(*certificate);
    }
    return data;
}

std::optional<std::string> VTSignatureData::team() const {
    if (chain.empty() || chain.front().team.empty())
        return std::nullopt;
    return chain.front().team;
}

std::string VTRequirement::text() const {
    std::string out = "anchor trusted";
    if (requireCAIssuer)
        out += " and certificate 1[ca]";
    if (requireApplicationLeaf)
        out += " and certificate leaf[application]";
    return out + " and certificate leaf[subject.OU] = \"" + team + "\"";
}

namespace VTCodeSignature {

// Covers the stored bytes, not their parsed meaning, so even an equivalent re-encoding of the list
// breaks the signature.
std::vector<uint8_t> bundleSigningMessage(const std::string& codeResourcesBytes) {
    uint8_t digest[64];
    sha512Digest(codeResourcesBytes.data(), codeResourcesBytes.size(), digest);
    return prefixedDigest("morvane-bundle-signature-v1\n", digest);
}

// validateOpenFile builds the same message from a mapped file, so both must keep using the same
// prefix.
std::vector<uint8_t> fileSigningMessage(const uint8_t* content, size_t length) {
    uint8_t digest[64];
    sha512Digest(content, length, digest);
    return prefixedDigest("morvane-file-signature-v1\n", digest);
}

// None when the walk meets anything it cannot seal, such as an item that group or others may write
// to.
std::optional<std::string> makeCodeResources(const VTFolder& bundle) {
    const auto manifest = manifestOnDisk(bundle);
    if (!manifest)
        return std::nullopt;
    return VTPlist::toBinary(manifestToPlist(*manifest).get());
}

std::optional<std::string> makeCodeResources(const std::string& bundlePath) {
    const auto bundle = bundleFolder(bundlePath);
    return bundle ? makeCodeResources(*bundle) : std::nullopt;
}

std::optional<VTSignatureData> bundleSignature(const VTFolder& bundle) {
    std::string bytes;
    if (!readSmallFile(bundle, kVTSignaturePath, signatureLimits().maxBytes, &bytes))
        return std::nullopt;
    const VTPlistPtr node = VTPlist::fromMemory(bytes, signatureLimits());
    return VTSignatureData::fromPlist(node.get());
}

std::optional<VTSignatureData> bundleSignature(const std::string& bundlePath) {
    const auto bundle = bundleFolder(bundlePath);
    return bundle ? bundleSignature(*bundle) : std::nullopt;
}

std::optional<VTSignatureData> fileSignature(int fd) {
    const auto trailer = readTrailer(fd);
    return trailer ? signatureOf(*trailer) : std::nullopt;
}

std::optional<VTSignatureData> fileSignature(const std::string& filePath) {
    const Descriptor file{VTPathItems::openForReading(filePath)};
    return file.fd < 0 ? std::nullopt : fileSignature(file.fd);
}

// Gives a length only when the trailer's payload parses and re-encodes exactly; the signature
// itself is not verified.
std::optional<uint64_t> signedContentLength(int fd) {
    const auto trailer = readTrailer(fd);
    if (!trailer || !signatureOf(*trailer))
        return std::nullopt;
    return trailer->contentLength;
}

std::optional<uint64_t> fileContentLength(const std::string& filePath) {
    struct stat st;
    const Descriptor file{VTPathItems::openForReading(filePath, &st)};
    if (file.fd < 0)
        return std::nullopt;
    // Without a trailer the whole file is content, unlike in signedContentLength, which then gives
    // none.
    const auto trailer = readTrailer(file.fd);
    return trailer ? trailer->contentLength : uint64_t(st.st_size);
}

int validateBundle(const VTFolder& bundle, const std::optional<VTRequirement>& requirement,
                   const std::vector<std::vector<uint8_t>>& anchors) {
    using namespace VTCodeSignatureStatus;
    // Tells a bundle without a signature file from one whose signature file is there but
    // unreadable.
    if (!bundle.statBeneath(kVTSignaturePath))
        return kUnsigned;
    const auto data = bundleSignature(bundle);
    std::string resources;
    if (!data || !readSmallFile(bundle, kVTCodeResourcesPath, manifestLimits().maxBytes, &resources))
        return kSignatureFailed;
    const VTPlistPtr sealedNode = VTPlist::fromMemory(resources, manifestLimits());
    const auto sealed = manifestFromPlist(sealedNode.get());
    if (!sealed)
        return kSignatureFailed;
    // Run first without the requirement, so that damage is reported before policy: a bundle with
    // an altered file and the wrong team gives kBadResource, not kRequirementFailed. It also means
    // the manifest's signature is checked before the comparison with the disk relies on it.
    const int status = checkSignature(*data, bundleSigningMessage(resources), std::nullopt, anchors);
    if (status != kOK)
        return status;
    // The signature folder holds the two sealing files and nothing else.
    const auto folder = bundle.folder(kVTCodeSignatureFolder);
    if (!folder)
        return kBadResource;
    int listError = 0;
    for (const std::string& name : folder->names(&listError))
        if (name != "CodeResources" && name != "Signature")
            return kBadResource;
    if (listError)
        return kBadResource;
    const auto onDisk = manifestOnDisk(bundle);
    // Whole sets are compared, so an added, missing or changed item fails alike. Setting an
    // execute bit on a sealed file alters only executables, which is enough.
    if (!onDisk || onDisk->files != sealed->files || onDisk->symlinks != sealed->symlinks
        || onDisk->directories != sealed->directories || onDisk->executables != sealed->executables)
        return kBadResource;
    // The same bytes in resources are used throughout, so the list that was compared is the list
    // whose signature counts.
    return checkSignature(*data, bundleSigningMessage(resources), requirement, anchors);
}

int validateBundle(const std::string& bundlePath, const std::optional<VTRequirement>& requirement,
                   const std::vector<std::vector<uint8_t>>& anchors) {
    const auto bundle = bundleFolder(bundlePath);
    if (!bundle)
        return VTCodeSignatureStatus::kStaticCodeNotFound;
    return validateBundle(*bundle, requirement, anchors);
}

int validateOpenFile(int fd, const std::optional<VTRequirement>& requirement,
                     const std::vector<std::vector<uint8_t>>& anchors) {
    using namespace VTCodeSignatureStatus;
    const auto trailer = readTrailer(fd);
    if (!trailer)
        return kUnsigned;
    const auto data = signatureOf(*trailer);
    // A trailer with the right magic but unusable data counts as a broken signature, not as an
    // unsigned file.
    if (!data)
        return kSignatureFailed;
    uint8_t digest[64];
    // The payload and the trailer's end are left out of the digest, since the signature cannot
    // cover itself.
    if (!hashPrefix(fd, trailer->contentLength, digest))
        return kSignatureFailed;
    return checkSignature(*data, prefixedDigest("morvane-file-signature-v1\n", digest), requirement, anchors);
}

int validateFile(const std::string& filePath, const std::optional<VTRequirement>& requirement,
                 const std::vector<std::vector<uint8_t>>& anchors) {
    const Descriptor file{VTPathItems::openForReading(filePath)};
    if (file.fd < 0)
        return VTCodeSignatureStatus::kStaticCodeNotFound;
    return validateOpenFile(file.fd, requirement, anchors);
}

// Meant to be appended to the content, with the length and magic last so that readTrailer can find
// its way back from the end. A payload of 300 bytes gives 316. The length is stored in host byte
// order, as readTrailer reads it.
std::string makeTrailer(const VTSignatureData& data) {
    const std::string payload = VTPlist::toBinary(data.toPlist().get());
    std::string trailer = payload;
    const uint64_t length = payload.size();
    trailer.append(reinterpret_cast<const char*>(&length), 8);
    trailer.append(kTrailerMagic, 8);
    return trailer;
}

} // namespace VTCodeSignature
