#include "updatehelpers/installer/VTInstallationPipeline.h"

#include "updatehelpers/common/VTApplicationLauncher.h"
#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTFileOperations.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTCodeSigningVerifier.h"
#include "updatehelpers/installer/VTFileManager.h"
#include "updatehelpers/installer/VTInstallerErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool writableForUs(const std::string& path) { return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// Writes the text through a temporary file moved into place.
bool writeAtomically(const std::string& path, const std::string& text, VTError* error) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    int errorNumber = ok ? 0 : errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
        ok = false;
        errorNumber = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        errorNumber = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        if (error)
            *error = vtPosixError(errorNumber, "You can't save the file \"" + VTFileOperations::lastPathComponent(path)
                                                   + "\": " + vtErrnoText(errorNumber));
    }
    return ok;
}

std::optional<std::string> tagsOf(const std::string& path) {
    char value[4096];
    const ssize_t length = lgetxattr(path.c_str(), kVTTagsAttribute, value, sizeof value);
    if (length <= 0)
        return std::nullopt;
    return std::string(value, size_t(length));
}

} // namespace

void VTInstallationPipeline::prepareBundleForReplacement(const std::string& newBundle, const std::string& target,
                                                         Completion completion) {
    VTFileManager files;
    reportProgress(VTInstallationPhasePrepare, 0.8);
    const bool sameVolume = files.itemAtURLIsOnSameVolumeItemAsURL(newBundle, target);
    if (canPerformAtomicSwap(newBundle, sameVolume))
        vtLog("VTInstallationPipeline: Will use atomic swap (same volume, compatible signatures)");
    else
        vtLog("VTInstallationPipeline: Will use move operations (atomic swap not available)");

    reportProgress(VTInstallationPhasePrepare, 0.82);
    VTError error;
    if (files.releaseItemFromQuarantineAtRootURL(newBundle, &error))
        vtLog("VTInstallationPipeline: Quarantine removed successfully");
    else
        vtLog("VTInstallationPipeline: Warning - Could not remove quarantine: %s", error.description.c_str());

    reportProgress(VTInstallationPhasePrepare, 0.84);
    if (const auto tags = tagsOf(target)) {
        if (lsetxattr(newBundle.c_str(), kVTTagsAttribute, tags->data(), tags->size(), 0) == 0)
            vtLog("VTInstallationPipeline: Finder tags preserved: %s", tags->c_str());
        else
            vtLog("VTInstallationPipeline: Warning - Could not preserve Finder tags: %s", vtErrnoText(errno).c_str());
    }

    reportProgress(VTInstallationPhasePrepare, 0.86);
    if (files.changeOwnerAndGroupOfItemAtRootURL(newBundle, target, &error))
        vtLog("VTInstallationPipeline: Owner and group preserved");
    else
        vtLog("VTInstallationPipeline: Warning - Could not preserve owner/group: %s", error.description.c_str());

    reportProgress(VTInstallationPhasePrepare, 0.88);
    if (files.updateModificationAndAccessTimeOfItemAtURL(newBundle, &error))
        vtLog("VTInstallationPipeline: Timestamps updated to current time");
    else
        vtLog("VTInstallationPipeline: Warning - Could not update timestamps: %s", error.description.c_str());

    reportProgress(VTInstallationPhasePrepare, 0.9);
    performGatekeeperScan(newBundle);

    reportProgress(VTInstallationPhasePrepare, 0.93);
    if (!verifyWritePermissionsForBundleAtURL(target, &error)) {
        vtLog("VTInstallationPipeline: FATAL - Write permission check failed: %s", vtErrorLogDescription(error).c_str());
        completion(false, std::nullopt, error);
        return;
    }
    // The installed bundle is pinned now; the swap later acts on this very item or on nothing.
    if (!pinForSwap(newBundle, target, &error)) {
        vtLog("VTInstallationPipeline: FATAL - %s", vtErrorLogDescription(error).c_str());
        completion(false, std::nullopt, error);
        return;
    }
    preparedExecutableDigest_ = vtExecutableDigest(newBundle);
    reportProgress(VTInstallationPhasePrepare, 0.94);
    vtLog("VTInstallationPipeline: Bundle prepared and ready for replacement");
    completion(true, newBundle, std::nullopt);
    reportProgress(VTInstallationPhaseDone, 1.0);
}

bool VTInstallationPipeline::verifyWritePermissionsForBundleAtURL(const std::string& target, VTError* error) {
    const std::string folder = VTFileOperations::parentPath(target);
    const bool bundleWritable = writableForUs(target);
    const bool parentWritable = writableForUs(folder);
    if (bundleWritable && parentWritable) {
        const std::string probe =
            VTFileOperations::joinPath(folder, ".vt_write_test_" + VTFileOperations::newUUIDString());
        VTError writeError;
        if (!writeAtomically(probe, "test", &writeError)) {
            vtLog("VTInstallationPipeline: Write test failed in parent directory: %s",
                  vtErrorLogDescription(writeError).c_str());
            if (error)
                *error = VTInstallerErrors::folderWriteTestFailed(writeError);
            return false;
        }
        VTFileManager files;
        const bool owned = files.changeOwnerAndGroupOfItemAtRootURL(probe, target, nullptr);
        unlink(probe.c_str());
        if (!owned)
            vtLog("VTInstallationPipeline: Warning - Cannot preserve owner/group, but proceeding (may need elevated "
                  "privileges)");
        vtLog("VTInstallationPipeline: Write permission check passed");
        return true;
    }
    vtLog("VTInstallationPipeline: Write permission check failed - bundleWritable=%d, parentWritable=%d",
          bundleWritable ? 1 : 0, parentWritable ? 1 : 0);
    if (error)
        *error = VTInstallerErrors::targetNotWritable(VTFileOperations::lastPathComponent(target), parentWritable);
    return false;
}

bool VTInstallationPipeline::canPerformAtomicSwap(const std::string& newBundle, bool sameVolume) {
    if (!sameVolume) {
        vtLog("VTInstallationPipeline: Cannot perform atomic swap - different volumes");
        return false;
    }
    if (VTCodeSigningVerifier::bundleHasUpdateSecurityPolicy(newBundle)) {
        vtLog("VTInstallationPipeline: Cannot perform atomic swap - NSUpdateSecurityPolicy present");
        return false;
    }
    const auto current = VTCodeSigningVerifier::teamIdentifierFromMainExecutable();
    const auto incoming = VTCodeSigningVerifier::teamIdentifierAtURL(newBundle);
    if (current && incoming && *current != *incoming) {
        vtLog("VTInstallationPipeline: Cannot perform atomic swap - team identifiers differ (current: %s, new: %s)",
              current->c_str(), incoming->c_str());
        return false;
    }
    return true;
}

void VTInstallationPipeline::performGatekeeperScan(const std::string&) {
    // There is no system pre-scan of applications on this platform.
    vtLog("VTInstallationPipeline: Gatekeeper pre-scan not available (requires macOS 14.4+)");
}

bool VTInstallationPipeline::pinForSwap(const std::string& prepared, const std::string& target, VTError* error) {
    if (!pinnedTarget_ || pinnedTarget_->path() != target) {
        pinnedTarget_ = VTPinnedItem::pin(target);
        if (!pinnedTarget_) {
            const int errorNumber = errno;
            if (error)
                *error = vtPosixError(errorNumber, "Cannot update \"" + target + "\": it cannot be reached without "
                                                       "following symbolic links (" + vtErrnoText(errorNumber) + ")");
            return false;
        }
    }
    pinnedPrepared_ = VTPinnedItem::pin(prepared);
    if (!pinnedPrepared_) {
        const int errorNumber = errno;
        if (error)
            *error = vtPosixError(errorNumber, "Cannot update \"" + target + "\": the new application at \"" + prepared
                                                   + "\" cannot be reached (" + vtErrnoText(errorNumber) + ")");
        return false;
    }
    if (!pinnedTarget_->isDirectory() || !pinnedPrepared_->isDirectory() || vtItemsOverlap(*pinnedTarget_, *pinnedPrepared_)) {
        if (error)
            *error = vtPosixError(EINVAL, "Cannot update \"" + target + "\": the installed and the new application "
                                              "are not two separate bundles");
        return false;
    }
    return true;
}

bool VTInstallationPipeline::performSwapFromPreparedBundle(const std::string& prepared, const std::string& target,
                                                           VTError* error) {
    // Both items are named relative to folders pinned at preparation, and each step re-checks that the installed
    // item is still the one recorded then.
    if (!pinForSwap(prepared, target, error)) {
        vtLog("VTInstallationPipeline: FATAL - %s", error ? vtErrorLogDescription(*error).c_str() : "cannot swap");
        return false;
    }
    const VTPinnedItem& pinnedTarget = *pinnedTarget_;
    const VTFileOperations::ItemRef installed = pinnedTarget.ref();
    VTError replaceError;
    if (mover().replaceItem(installed, pinnedPrepared_->ref(), &replaceError)) {
        vtLog("VTInstallationPipeline: File replacement successful (atomic)");
        cleanupWorkingDirectoriesKeepingItem(std::nullopt);
        return true;
    }
    vtLog("VTInstallationPipeline: Atomic replacement failed (%s), using move fallback", replaceError.description.c_str());
    const std::string backupPath = VTFileOperations::backupPathFor(target);
    VTFileOperations::ItemRef backup =
        pinnedTarget.sibling(VTFileOperations::lastPathComponent(backupPath), backupPath);
    const VTFileOperations::ItemRef targetName = pinnedTarget.sibling(pinnedTarget.name(), target);
    VTError moveError;
    if (!mover().moveItem(installed, backup, &moveError)) {
        vtLog("VTInstallationPipeline: FATAL - Failed to move old app: %s", vtErrorLogDescription(moveError).c_str());
        if (error)
            *error = moveError;
        return false;
    }
    backup.identity = pinnedTarget.identity();
    if (mover().moveItem(pinnedPrepared_->ref(), targetName, &moveError)) {
        VTError removeError;
        if (!mover().removeItem(backup, &removeError))
            vtLog("VTInstallationPipeline: Warning - could not remove backup of old app: %s",
                  vtErrorLogDescription(removeError).c_str());
        vtLog("VTInstallationPipeline: File replacement successful (move)");
        cleanupWorkingDirectoriesKeepingItem(std::nullopt);
        return true;
    }
    vtLog("VTInstallationPipeline: FATAL - Failed to move new app: %s", vtErrorLogDescription(moveError).c_str());
    VTError restoreError;
    if (mover().moveItem(backup, targetName, &restoreError)) {
        if (error)
            *error = moveError;
        return false;
    }
    vtLog("VTInstallationPipeline: CRITICAL - failed to restore original app after failed swap: %s",
          vtErrorLogDescription(restoreError).c_str());
    if (error)
        *error = VTInstallerErrors::restoreFailed(backupPath, std::make_shared<const VTError>(moveError));
    return false;
}

bool VTInstallationPipeline::installationRequiresAuthorizationForBundleAtPath(const std::string& bundle) {
    const std::string folder = VTFileOperations::parentPath(bundle);
    if (!writableForUs(bundle) || !writableForUs(folder))
        return true;
    const std::string probe = VTFileOperations::joinPath(folder, ".vt_auth_probe_" + VTFileOperations::newUUIDString());
    if (!writeAtomically(probe, "probe", nullptr))
        return true;
    VTFileManager files;
    const bool owned = files.changeOwnerAndGroupOfItemAtRootURL(probe, bundle, nullptr);
    unlink(probe.c_str());
    return !owned;
}
