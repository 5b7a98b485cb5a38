// vt-sign: keys, certificates and signatures for releases and tests.
#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/Ed25519.h"
#include "updatehelpers/tools/VTSigner.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Goes to standard error with exit status 1 when the command is unknown or has the wrong number of
// arguments. A recognised command that then fails exits with 2 through fail().
const char* const kUsage =
    "Usage:\n"
    "  vt-sign keygen <key-file>\n"
    "  vt-sign public-key <key-file>\n"
    "  vt-sign issue <issuer-key-file> <issuer-chain-file|-> <subject-public-key> <common-name> <team> <flags> "
    "<out-chain-file>\n"
    "  vt-sign sign-bundle <bundle> <key-file> <chain-file>\n"
    "  vt-sign sign-file <file> <key-file> <chain-file>\n"
    "  vt-sign sign-archive <archive> <key-file>\n"
    "  vt-sign pack-zip <bundle> <archive.zip>\n"
    "  vt-sign pack-image <bundle> <image.dmg>\n";

int fail(const VTError& error) {
    fprintf(stderr, "vt-sign: %s\n", error.description.c_str());
    return 2;
}

// Splits on commas and drops empty pieces, so an empty argument means no flags and
// "ca,,application" gives two. Spaces are kept as part of a flag.
std::vector<std::string> splitFlags(const std::string& text) {
    std::vector<std::string> flags;
    std::stringstream stream(text);
    std::string flag;
    while (std::getline(stream, flag, ','))
        if (!flag.empty())
            flags.push_back(flag);
    return flags;
}

// Reads the chain only once the key has been read, so the error describes the first step that
// failed. The key and the chain are paired as given; nothing here checks that they belong
// together.
std::optional<VTSigningIdentity> identity(const std::string& keyFile, const std::string& chainFile, VTError* error) {
    const auto key = VTSigner::readSecretKey(keyFile, error);
    const auto chain = key ? VTSigner::readChain(chainFile, error) : std::nullopt;
    if (!chain)
        return std::nullopt;
    return VTSigningIdentity{*key, *chain};
}

} // namespace

int main(int argc, char** argv) {
    // The program's own name is skipped but the command is kept, so the sizes tested below count
    // the command too: "keygen <key-file>" is 2 and "issue" with its seven operands is 8.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string command = args.empty() ? std::string() : args[0];
    VTError error;
    if (command == "keygen" && args.size() == 2) {
        std::vector<uint8_t> seed(32);
        if (!ed25519CreateSeed(seed.data()))
            return fail(vtPosixError(EIO, "No random numbers available"));
        // The secret is on disk before the public key is printed, so a printed key has a key file
        // behind it. The printed base64 is the form that "issue" takes as the subject's public
        // key.
        if (!VTSigner::writeSecretKey(args[1], seed, &error))
            return fail(error);
        printf("%s\n", base64Encode(VTSigner::publicKeyOf(VTSigner::secretKeyFromSeed(seed))).c_str());
        return 0;
    }
    if (command == "public-key" && args.size() == 2) {
        const auto key = VTSigner::readSecretKey(args[1], &error);
        if (!key)
            return fail(error);
        printf("%s\n", base64Encode(VTSigner::publicKeyOf(*key)).c_str());
        return 0;
    }
    if (command == "issue" && args.size() == 8) {
        const auto issuerKey = VTSigner::readSecretKey(args[1], &error);
        if (!issuerKey)
            return fail(error);
        std::vector<VTCertificate> chain;
        // With "-" the chain starts empty and the new certificate becomes its only entry, which is
        // how the first certificate under a root key is made.
        if (args[2] != "-") {
            const auto issuerChain = VTSigner::readChain(args[2], &error);
            if (!issuerChain)
                return fail(error);
            chain = *issuerChain;
        }
        const auto subjectKey = base64Decode(args[3]);
        // Base64 that decodes to another length is refused here, before a certificate is issued
        // for it.
        if (!subjectKey || subjectKey->size() != 32)
            return fail(vtPosixError(EINVAL, "The subject's public key is not 32 bytes of base64"));
        const VTCertificate certificate =
            VTSigner::issueCertificate(*issuerKey, args[4], args[5], *subjectKey, splitFlags(args[6]));
        // The certificate is built first and checked before it joins the chain, so a name with a
        // line break leaves the output file unwritten.
        if (!certificate.isWellFormed())
            return fail(vtPosixError(EINVAL, "Names and flags may not hold line breaks or commas"));
        // Chains run from the newest certificate to the oldest: issuing Developer under a chain
        // that holds Issuer writes Developer, then Issuer.
        chain.insert(chain.begin(), certificate);
        return VTSigner::writeChain(args[7], chain, &error) ? 0 : fail(error);
    }
    if ((command == "sign-bundle" || command == "sign-file") && args.size() == 4) {
        // Both commands take the same key and chain operands and differ only in the signing call,
        // so the identity is read once for either.
        const auto signer = identity(args[2], args[3], &error);
        if (!signer)
            return fail(error);
        const bool ok = command == "sign-bundle" ? VTSigner::signBundle(args[1], *signer, &error)
                                                 : VTSigner::signFile(args[1], *signer, &error);
        return ok ? 0 : fail(error);
    }
    if (command == "sign-archive" && args.size() == 3) {
        const auto key = VTSigner::readSecretKey(args[2], &error);
        // An archive is signed with a bare key and no certificate chain. The signature is printed
        // for the caller to store, and whoever checks it needs the matching public key.
        const auto signature = key ? VTSigner::signArchive(args[1], *key, &error) : std::nullopt;
        if (!signature)
            return fail(error);
        printf("%s\n", signature->c_str());
        return 0;
    }
    if ((command == "pack-zip" || command == "pack-image") && args.size() == 3) {
        const bool ok = command == "pack-zip" ? VTSigner::packZip(args[1], args[2], &error)
                                              : VTSigner::packDiskImage(args[1], args[2], &error);
        return ok ? 0 : fail(error);
    }
    fputs(kUsage, stderr);
    return 1;
}
