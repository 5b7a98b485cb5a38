/*
 * Decides whether an update may be unpacked and, once unpacked, whether it may be installed. The
 * gate before extraction checks the archive's EdDSA signature and stores the result in a member,
 * which the check of the extracted bundle reads later, so the gate has to run first. Either proof,
 * EdDSA or code signature, can stand in for the other, which lets one of the two keys change in an
 * update. When only the code signature holds and a public key is configured, the new bundle's own
 * key must also match the archive.
 */
#include "updatehelpers/installer/VTInstallationPipeline.h"

#include "updatehelpers/common/VTBundleInfo.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTCodeSigningVerifier.h"
#include "updatehelpers/installer/VTInstallerErrors.h"
#include "updatehelpers/installer/VTSignatureVerifier.h"

#include "updatehelpers/common/VTCodeSignature.h"

#include <unistd.h>

bool VTInstallationPipeline::runPreExtractionGate(const std::string& target, VTError* error) {
    // Cleared first, so a pass from an earlier run cannot count for this archive when the key or
    // signature is absent.
    eddsaSignatureVerified_ = false;
    if (publicKey_ && signature_ && !signature_->empty()) {
        eddsaSignatureVerified_ = VTSignatureVerifier::verifyFileAtPath(stagedArchivePath_, signature_, publicKey_);
        vtLog("VTInstallationPipeline: preemptive EdDSA archive check %s",
              eddsaSignatureVerified_ ? "PASSED" : "failed (will try code-signing fallback)");
    }
    // When no signature is demanded up front, a failed check does not stop extraction; the verdict
    // is left to verifyExtractedBundle.
    if (!requireArchiveSignatureBeforeExtraction || eddsaSignatureVerified_)
        return true;
    if (publicKey_) {
        VTError developerIDError;
        // What passes on its code signature is unpacked exactly as far as that signature covers.
        if (VTCodeSigningVerifier::codeSignatureIsValidAtDownloadURL(stagedArchivePath_, target, &developerIDError)
            && cutToSignedLength()) {
            vtLog("VTInstallationPipeline: archive EdDSA signature failed, but the archive is Developer ID signed with "
                  "the installed app's team (EdDSA-key rotation path); allowing extraction");
            return true;
        }
        vtLog("VTInstallationPipeline: SECURITY - privileged path requires a valid archive EdDSA signature (or a "
              "Developer-ID-signed archive from the same team) before extraction; aborting");
        // The code-signing error goes along as the underlying cause, while the text shown speaks
        // only of the unverified download.
        if (error)
            *error = VTInstallerErrors::archiveUnverified(std::make_shared<const VTError>(developerIDError));
        return false;
    }
    // Without a configured key the code-signing route is not tried, so a privileged run ends here
    // however the archive is signed.
    vtLog("VTInstallationPipeline: CONFIGURATION ERROR - privileged path requires an EdDSA public key, but none is "
          "configured; aborting");
    if (error)
        *error = VTInstallerErrors::publicKeyRequired();
    return false;
}

// Shortens the staged archive in place, dropping bytes after the signed content. With signed
// content of 1000 bytes in a file of 1200, the last 200 go. A missing descriptor, an unknown
// length or a failed cut all give false, and the gate then refuses the archive.
bool VTInstallationPipeline::cutToSignedLength() {
    const auto length = stagedArchiveFD_ >= 0 ? VTCodeSignature::signedContentLength(stagedArchiveFD_) : std::nullopt;
    return length && ftruncate(stagedArchiveFD_, off_t(*length)) == 0;
}

// EdDSA alone is enough, and so is code signing alone when no public key is configured. With a key
// configured, code signing alone leads to one more check, and with neither proof the bundle is
// refused.
bool VTInstallationPipeline::verifyExtractedBundle(const std::string& newBundle, const std::string& target,
                                                   VTError* error) {
    const bool eddsa = eddsaSignatureVerified_;
    VTError codeSigningError;
    const bool codeSigning = VTCodeSigningVerifier::codeSignatureIsValidAtBundleURL(newBundle, target, &codeSigningError);
    if (eddsa && codeSigning) {
        vtLog("VTInstallationPipeline: BOTH EdDSA signature and code signing verified - maximum security");
        return true;
    }
    if (eddsa) {
        vtLog("VTInstallationPipeline: EdDSA signature verified (code signing: %s) - allowing certificate rotation",
              codeSigningError.description.c_str());
        return true;
    }
    if (codeSigning) {
        vtLog("VTInstallationPipeline: Code signing verified (EdDSA did not validate against the old key) - allowing "
              "EdDSA key rotation");
        // The configured key did not validate the archive, so the bundle's own key has to, or the
        // application would be left with a key that does not fit its updates.
        if (publicKey_)
            return newBundleValidatesArchiveWithItsOwnEdDSAKey(newBundle, error);
        return true;
    }
    vtLog("VTInstallationPipeline: SECURITY ERROR - Neither EdDSA nor code signing verification passed");
    if (error)
        *error = VTInstallerErrors::verificationFailed(publicKey_.has_value(), codeSigningError);
    return false;
}

// A bundle without a key passes, as there is nothing to compare. A bundle with one must come with
// a signature which that key validates.
bool VTInstallationPipeline::newBundleValidatesArchiveWithItsOwnEdDSAKey(const std::string& newBundle, VTError* error) {
    const VTPlistPtr info = VTBundleInfo::infoDictionary(newBundle);
    const std::optional<std::string> newKey = VTPlist::string(info.get(), kVTPublicEDKeyKey);
    if (!newKey || newKey->empty()) {
        vtLog("VTInstallationPipeline: new bundle ships no EdDSA key; nothing to re-validate (EdDSA being retired)");
        return true;
    }
    if (signature_ && !signature_->empty() && stagedArchivePath_) {
        if (VTSignatureVerifier::verifyFileAtPath(stagedArchivePath_, signature_, newKey)) {
            vtLog("VTInstallationPipeline: new bundle's EdDSA key validates the archive - future updates safe");
            return true;
        }
        vtLog("VTInstallationPipeline: SECURITY ERROR - new bundle's EdDSA key does not match the archive signature");
    } else {
        vtLog("VTInstallationPipeline: SECURITY ERROR - new bundle advertises an EdDSA key but this update has no "
              "signature to validate it");
    }
    // A wrong key and a missing signature end in the same error; only the log tells them apart.
    if (error)
        *error = VTInstallerErrors::newKeyMismatch();
    return false;
}
