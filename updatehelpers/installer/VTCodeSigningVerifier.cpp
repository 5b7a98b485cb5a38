/*
 * Checks an update's code signature against the installed application and turns a refusal into a
 * VTError and a status. The team in the installed bundle's signature is the measure for both
 * checks: a new bundle must validate for that team, and a downloaded archive must also meet two
 * demands on its certificates. Both checks write the error only on failure and accept a null
 * pointer for it. The remaining functions read teams, look for a policy key or log signing
 * details.
 */
#include "updatehelpers/installer/VTCodeSigningVerifier.h"

#include "updatehelpers/common/VTBundleInfo.h"
#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTInstallerErrors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace VTCodeSignatureStatus;

VTError vtCodeSigningStatusError(int status) {
    VTError error;
    error.domain = kNSOSStatusErrorDomain;
    // The status is kept unchanged as the code, so whoever reads the underlying error can still
    // tell the cases apart.
    error.code = status;
    error.description = description(status);
    return error;
}

namespace {

// Wrapped in a shared pointer to const, the form in which a VTError holds its underlying error.
std::shared_ptr<const VTError> statusError(int status) {
    return std::make_shared<const VTError>(vtCodeSigningStatusError(status));
}

std::optional<VTSignatureData> signatureAt(const std::string& path) {
    // Whatever is not a real directory is read as a single signed file, such as an archive.
    return VTPathItems::isRealDirectory(path) ? VTCodeSignature::bundleSignature(path)
                                                   : VTCodeSignature::fileSignature(path);
}

} // namespace

// The installed application is examined before the update, so trouble with it is reported even
// when the new bundle is missing too.
bool VTCodeSigningVerifier::codeSignatureIsValidAtBundleURL(const Path& newBundle, const Path& installedBundle,
                                                            VTError* error) {
    const std::string installed = installedBundle.value_or(std::string());
    if (!installedBundle || !VTPathItems::isRealDirectory(installed)) {
        if (error)
            *error = VTInstallerErrors::installedAppSignature(kStaticCodeNotFound, installed);
        return false;
    }
    // Tells an application that has no signature file (kUnsigned) from one whose signature is
    // there but cannot be read or names no team (kSignatureFailed, below).
    if (!VTPathItems::itemExists(VTPathText::joinPath(installed, kVTSignaturePath))) {
        if (error)
            *error = VTInstallerErrors::installedAppSignature(kUnsigned, installed);
        return false;
    }
    // The designated requirement: anchored in our trust anchor and signed for the installed application's team.
    const auto installedSignature = VTCodeSignature::bundleSignature(installed);
    // Without a team there is nothing to hold the update to, so the check ends in refusal rather
    // than going on with an empty requirement.
    if (!installedSignature || !installedSignature->team()) {
        vtLog("VTCodeSigningVerifier: Failed to copy designated requirement (OSStatus %d)", kSignatureFailed);
        if (error)
            *error = VTInstallerErrors::requirementUnavailable(kSignatureFailed);
        return false;
    }
    VTRequirement designated;
    // The team comes from the installed side; taken from the update, the requirement would measure
    // the update against itself.
    designated.team = *installedSignature->team();

    if (!newBundle || !VTPathItems::isRealDirectory(*newBundle)) {
        vtLog("VTCodeSigningVerifier: Failed to get code signature from new bundle (OSStatus %d)", kStaticCodeNotFound);
        if (error)
            *error = VTInstallerErrors::updateSignatureUnreadable(kStaticCodeNotFound);
        return false;
    }
    const int status = VTCodeSignature::validateBundle(*newBundle, designated, vtTrustAnchors());
    if (status == kOK) {
        vtLog("VTCodeSigningVerifier: Code signature verification SUCCESS - certificates match");
        return true;
    }
    VTError result;
    // A failed requirement and a missing signature get errors of their own; any other status falls
    // to the last branch, which passes the number on.
    if (status == kRequirementFailed) {
        result = VTInstallerErrors::signatureMismatch(statusError(status));
        vtLog("VTCodeSigningVerifier: %s", result.description.c_str());
        // Read again for the log line only; the refusal is already settled, whatever team turns up
        // here.
        const auto updateSignature = VTCodeSignature::bundleSignature(*newBundle);
        const std::optional<std::string> updateTeam = updateSignature ? updateSignature->team() : std::nullopt;
        vtLog("VTCodeSigningVerifier: Team IDs - current app: %s, update: %s", designated.team.c_str(),
              updateTeam.value_or("(none)").c_str());
    } else if (status == kUnsigned) {
        result = VTInstallerErrors::updateUnsigned(statusError(status));
        vtLog("VTCodeSigningVerifier: %s", result.description.c_str());
    } else {
        vtLog("VTCodeSigningVerifier: Code signature verification failed (OSStatus %d)", status);
        result = VTInstallerErrors::codeSignatureInvalid(status, statusError(status));
    }
    if (error)
        *error = result;
    return false;
}

bool VTCodeSigningVerifier::codeSignatureIsValidAtDownloadURL(const Path& archive, const Path& installedBundle,
                                                              VTError* error) {
    VTError result;
    // None when the installed path is missing, nothing exists there or its signature names no
    // team; all of these end as archiveNoTeam before the archive is looked at.
    const std::optional<std::string> team = teamIdentifierAtURL(installedBundle);
    const std::string archivePath = archive.value_or(std::string());
    if (!team) {
        result = VTInstallerErrors::archiveNoTeam(installedBundle.value_or(std::string()));
    } else if (!archive || !VTCodeSignature::fileSignature(archivePath)) {
        // Chooses between two reasons: an archive that exists without a readable signature is
        // kUnsigned, while an absent path or file is kStaticCodeNotFound.
        const bool exists = archive && VTPathItems::itemExists(archivePath);
        result = VTInstallerErrors::archiveNotSigned(exists ? kUnsigned : kStaticCodeNotFound, archivePath);
    } else {
        // Stricter than the bundle check, which asks for the team alone: here the issuer and the
        // leaf certificate must qualify as well.
        VTRequirement release;
        release.team = *team;
        release.requireCAIssuer = true;
        release.requireApplicationLeaf = true;
        const int status = VTCodeSignature::validateFile(archivePath, release, vtTrustAnchors());
        if (status == kOK) {
            vtLog("VTCodeSigningVerifier: archive is Developer ID signed with team %s - matches installed app",
                  team->c_str());
            return true;
        }
        // Every status other than kOK is reported under this one error; the exact cause travels in
        // the underlying error.
        result = VTInstallerErrors::archiveWrongTeam(*team, status, statusError(status));
    }
    vtLog("VTCodeSigningVerifier: %s", result.description.c_str());
    if (error)
        *error = result;
    return false;
}

std::optional<std::string> VTCodeSigningVerifier::teamIdentifierFromMainExecutable() {
    // Our own executable through the kernel's link to it: the very file this process was started from.
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        vtLog("VTCodeSigningVerifier: Failed to get main executable code reference (OSStatus %d)", kStaticCodeNotFound);
        return std::nullopt;
    }
    // The signature is read and validated through the same descriptor, so both steps concern the
    // same file.
    const auto data = VTCodeSignature::fileSignature(fd);
    std::optional<std::string> team = data ? data->team() : std::nullopt;
    if (team) {
        // Our own team counts only when our own signature is intact and anchored.
        VTRequirement requirement;
        // The requirement repeats the team just read from this file, so the validation adds the
        // proof that the signature holds, not a comparison with another team.
        requirement.team = *team;
        const int status = VTCodeSignature::validateOpenFile(fd, requirement, vtTrustAnchors());
        if (status != kOK) {
            vtLog("VTCodeSigningVerifier: Failed to get signing info from main executable (OSStatus %d)", status);
            team.reset();
        }
    }
    // Every path after the successful open comes through here; an early return above would leak
    // the descriptor.
    close(fd);
    return team;
}

std::optional<std::string> VTCodeSigningVerifier::teamIdentifierAtURL(const Path& path) {
    if (!path)
        return std::nullopt;
    // A missing item is logged, while an existing one without a readable signature gives none
    // silently.
    if (!VTPathItems::itemExists(*path)) {
        vtLog("VTCodeSigningVerifier: Failed to create static code for %s (OSStatus %d)", path->c_str(),
              kStaticCodeNotFound);
        return std::nullopt;
    }
    const auto data = signatureAt(*path);
    return data ? data->team() : std::nullopt;
}

bool VTCodeSigningVerifier::bundleHasUpdateSecurityPolicy(const Path& bundle) {
    if (!bundle)
        return false;
    const VTPlistPtr info = VTBundleInfo::infoDictionary(*bundle);
    // Only the presence of the key counts; its value is not looked at, so an empty policy is a
    // policy too.
    return VTPlist::item(info.get(), kVTUpdateSecurityPolicyKey) != nullptr;
}

void VTCodeSigningVerifier::logSigningInfoForCode(const std::string& path, const std::string& label) {
    const auto data = signatureAt(path);
    if (!data) {
        vtLog("VTCodeSigningVerifier: Failed to get signing info for %s (OSStatus %d)", label.c_str(), kUnsigned);
        return;
    }
    // The parenthesis and brace opened here are closed by the format string below, giving for
    // example {team = T1; certificates = ("Leaf" "Root" )}.
    std::string info = "{team = " + data->team().value_or("(none)") + "; certificates = (";
    for (const VTCertificate& certificate : data->chain)
        info += "\"" + certificate.commonName + "\" ";
    vtLog("VTCodeSigningVerifier: %s signing info: %s)}", label.c_str(), info.c_str());
}
