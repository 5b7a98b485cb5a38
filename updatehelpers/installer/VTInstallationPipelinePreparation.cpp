/*
 * Readies a new application bundle to take the place of an installed one, then swaps the two.
 * Preparation brings over tags and ownership, sets modes and times, proves that the target's
 * folder can be written, and ends by pinning both bundles. The swap works from those pins: it
 * tries one replacement step first and falls back to moving the old bundle aside, moving the new
 * one in and restoring the old one if that fails. The pins and the identity recorded by a
 * successful swap are shared state, so the swapped bundle can be opened only after a swap has
 * succeeded.
 */
#include "updatehelpers/installer/VTInstallationPipeline.h"

#include "updatehelpers/common/VTApplicationLauncher.h"
#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/common/VTTreeWalker.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTCodeSigningVerifier.h"
#include "updatehelpers/installer/VTFileManager.h"
#include "updatehelpers/installer/VTInstallerErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Whether the process may write the item (the pinned item, or its folder when name is empty).
bool writableForUs(int folderFD, const std::string& name) {
    // An empty name together with AT_EMPTY_PATH makes the call ask about the folder descriptor
    // itself. With a name, a symbolic link is judged as the link and not as what it points to.
    // AT_EACCESS uses the effective user and group, which are the ones later writes run under.
    return faccessat(folderFD, name.c_str(), W_OK, AT_EACCESS | (name.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW)) == 0;
}

// A probe file written into the folder atomically: a new temporary file, written, then renamed to the probe's name
// where nothing is. The descriptor of the file created stays open for the caller; every later step acts on it, or on
// the name only while the name is still that file.
struct Probe {
    // Stays -1 until a file has been created, which both the destructor and removeIfOurs take as
    // nothing to do.
    int fd = -1;
    std::string name;
    std::string path;
    // Only the descriptor is released here. The file on disk stays until removeIfOurs is called,
    // so a caller must do that before the probe goes out of scope. Pass a probe by pointer or
    // reference, since a copy would close the same descriptor a second time.
    ~Probe() {
        if (fd >= 0)
            close(fd);
    }
    // Removes the probe's name if it still names the file created.
    void removeIfOurs(int folderFD) const {
        // The open descriptor tells which file was created, and the lookup by name tells what the
        // name leads to now. If another item has taken the name, the two identities differ and
        // that item is left alone.
        struct stat own, named;
        if (fd >= 0 && fstat(fd, &own) == 0 && fstatat(folderFD, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && VTFileIdentity::of(own) == VTFileIdentity::of(named))
            unlinkat(folderFD, name.c_str(), 0);
    }
};

// On success the probe's final name exists and its descriptor is open. On failure the temporary
// name is cleared away where it is still ours, and the descriptor, if one was opened, is left for
// the probe's destructor. The error may be null when the caller needs only the yes or no.
bool writeProbe(const VTPinnedItem& target, const std::string& prefix, const std::string& text, Probe* probe,
                VTError* error) {
    const int folder = target.folderFD();
    // The UUID keeps the name apart from probes of other runs in the same folder.
    probe->name = prefix + VTPathText::newUUIDString();
    probe->path = VTPathText::joinPath(VTPathText::parentPath(target.path()), probe->name);
    const std::string temporary = probe->name + ".tmp";
    // O_EXCL makes the call fail if the name already exists, so the descriptor can only belong to
    // a file created here and not to one that was waiting under that name.
    probe->fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A short write counts as failure too: with the text "test", anything other than 4 bytes
    // written is not a pass.
    bool ok = probe->fd >= 0 && write(probe->fd, text.data(), text.size()) == ssize_t(text.size());
    int errorNumber = ok ? 0 : errno;
    // RENAME_NOREPLACE refuses to overwrite an existing item, where a plain rename would silently
    // replace it.
    if (ok && renameat2(folder, temporary.c_str(), folder, probe->name.c_str(), RENAME_NOREPLACE) != 0) {
        ok = false;
        errorNumber = errno;
    }
    if (!ok) {
        // Only the temporary name needs clearing, because the final name exists only once the
        // rename has succeeded, and then this branch is not reached.
        struct stat own, named;
        if (probe->fd >= 0 && fstat(probe->fd, &own) == 0
            && fstatat(folder, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && VTFileIdentity::of(own) == VTFileIdentity::of(named))
            unlinkat(folder, temporary.c_str(), 0);
        if (error)
            *error = vtPosixError(errorNumber, "You can't save the file \"" + probe->name + "\": " + vtErrnoText(errorNumber));
    }
    return ok;
}

// Gives the probe the target's owner and group through the descriptor of the file created, never by its name.
bool giveProbeTheTargetsOwner(const VTPinnedItem& target, const Probe& probe) {
    vtPausePoint(VTPausePoints::kWriteProbeCreated);
    // The owner is read again at this moment and accepted only if the name still leads to the
    // pinned item, so the probe cannot be handed to the owner of some other item.
    const auto st = target.folder().statBeneath(target.name());
    if (!st || VTFileIdentity::of(*st) != target.identity()) {
        // A target that cannot be read, or that has been exchanged, gives a warning and true.
        // Callers therefore see false only when the change of owner itself was tried and failed.
        vtLog("Warning: Could not get attributes from %s: %s", target.path().c_str(),
              vtErrnoText(st ? ESTALE : errno).c_str());
        return true;
    }
    VTFileManager files;
    return files.changeOwnerOfOpenItem(probe.fd, st->st_uid, st->st_gid, probe.path);
}

// Modes are set, not inherited from the archive or the umask: folders and executables 0755, other files 0644. Each
// item is changed through a handle of the very item examined.
void setModeAt(int folderFD, const std::string& name, const struct stat& st) {
    // Symbolic links, sockets, pipes and devices keep the modes they have.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return;
    // O_PATH gives a handle without needing read permission on the item, so a file that arrived
    // with mode 0000 can be handled as well.
    const int handle = openat(folderFD, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat now;
    // One execute bit of the three is enough to count as executable: 0710 becomes 0755, while 0640
    // becomes 0644. Bits outside these, such as set-user-ID, are not part of either mode.
    if (handle >= 0 && fstat(handle, &now) == 0 && VTFileIdentity::of(now) == VTFileIdentity::of(st))
        vtChangeModeOfHandle(handle, S_ISDIR(st.st_mode) || (st.st_mode & 0111) ? 0755 : 0644);
    if (handle >= 0)
        close(handle);
}

// Does its best and reports nothing: a bundle that cannot be pinned or opened is left as it is,
// and preparation goes on.
void setBundleModes(const std::string& bundle) {
    const auto item = VTPinnedItem::pin(bundle);
    const auto folder = item ? item->openFolder() : std::nullopt;
    if (!folder)
        return;
    // The bundle's own folder is set through its descriptor first, before the walk goes over its
    // contents.
    vtChangeModeOfHandle(folder->fd(), 0755);
    VTTreeWalk walk;
    // The answer is true whether or not the mode could be set, so one item that cannot be changed
    // does not alter the course of the walk.
    walk.enter = [](int folderFD, const std::string& name, const struct stat& st) {
        setModeAt(folderFD, name, st);
        return true;
    };
    int ignored = 0;
    vtWalkTree(folder->fd(), walk, &ignored);
}

// The desktop's tags of an item, read and written through a descriptor of the pinned folder item.
int openPinnedForAttributes(const VTPinnedItem& item) {
    // Reading extended attributes through a descriptor needs a real open, as an O_PATH handle is
    // refused. O_NONBLOCK keeps the open from hanging if the name has become a pipe.
    const int fd = openat(item.folderFD(), item.name().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || VTFileIdentity::of(st) != item.identity())) {
        close(fd);
        // Set after close, which could overwrite errno, so that the caller logs the reason for the
        // refusal.
        errno = ESTALE;
        return -1;
    }
    return fd;
}

// Gives nothing when the item cannot be reached, has no tags, has empty tags, or has more than
// 4096 bytes of them. The caller treats all of these alike and copies no tags.
std::optional<std::string> tagsOf(const std::string& path) {
    const auto item = VTPinnedItem::pin(path);
    const int fd = item ? openPinnedForAttributes(*item) : -1;
    if (fd < 0)
        return std::nullopt;
    char value[4096];
    const ssize_t length = fgetxattr(fd, kVTTagsAttribute, value, sizeof value);
    close(fd);
    if (length <= 0)
        return std::nullopt;
    // The attribute value carries no terminating zero byte that could be relied on, so the length
    // returned by the call sets the size of the string.
    return std::string(value, size_t(length));
}

bool setTags(const std::string& path, const std::string& tags) {
    const auto item = VTPinnedItem::pin(path);
    const int fd = item ? openPinnedForAttributes(*item) : -1;
    if (fd < 0)
        return false;
    // Flags of 0 create the attribute or replace the one already there.
    const bool ok = fsetxattr(fd, kVTTagsAttribute, tags.data(), tags.size(), 0) == 0;
    // The caller prints errno when this returns false, so the value is kept across close.
    const int errorNumber = errno;
    close(fd);
    errno = errorNumber;
    return ok;
}

} // namespace

// Calls completion once on each path: with an error after a failed write check or pinning,
// otherwise with the new bundle's path. Quarantine, tags, owner and times are best effort, and
// their failures are only logged.
void VTInstallationPipeline::prepareBundleForReplacement(const std::string& newBundle, const std::string& target,
                                                         Completion completion) {
    VTFileManager files;
    reportProgress(VTInstallationPhasePrepare, 0.8);
    const bool sameVolume = files.itemAtURLIsOnSameVolumeItemAsURL(newBundle, target);
    // The answer only picks the log line. The swap itself tries the single replacement first in
    // either case and learns from its result.
    if (canPerformAtomicSwap(newBundle, sameVolume))
        vtLog("VTInstallationPipeline: Will use atomic swap (same volume, compatible signatures)");
    else
        vtLog("VTInstallationPipeline: Will use move operations (atomic swap not available)");

    reportProgress(VTInstallationPhasePrepare, 0.82);
    // One error object serves all the steps below. Each message reads it right after the call that
    // failed, so keep the two together.
    VTError error;
    if (files.releaseItemFromQuarantineAtRootURL(newBundle, &error))
        vtLog("VTInstallationPipeline: Quarantine removed successfully");
    else
        vtLog("VTInstallationPipeline: Warning - Could not remove quarantine: %s", error.description.c_str());

    reportProgress(VTInstallationPhasePrepare, 0.84);
    if (const auto tags = tagsOf(target)) {
        if (setTags(newBundle, *tags))
            vtLog("VTInstallationPipeline: Finder tags preserved: %s", tags->c_str());
        else
            vtLog("VTInstallationPipeline: Warning - Could not preserve Finder tags: %s", vtErrnoText(errno).c_str());
    }

    reportProgress(VTInstallationPhasePrepare, 0.86);
    // Modes come before ownership, because a process without privileges may no longer change the
    // mode of an item once it belongs to another user.
    setBundleModes(newBundle);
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
    // This check and the pinning after it are the two steps that end preparation, since without
    // either the swap could not be carried out.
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
    // The digest is taken through the pinned folder, so it describes the item that was pinned. If
    // the folder cannot be opened the digest is empty, and preparation still succeeds.
    const auto preparedFolder = pinnedPrepared_->openFolder();
    preparedExecutableDigest_ = preparedFolder ? vtExecutableDigest(*preparedFolder) : std::nullopt;
    reportProgress(VTInstallationPhasePrepare, 0.94);
    vtLog("VTInstallationPipeline: Bundle prepared and ready for replacement");
    // The receiver is told first and the final progress comes afterwards, so completion runs while
    // progress still stands at 0.94.
    completion(true, newBundle, std::nullopt);
    reportProgress(VTInstallationPhaseDone, 1.0);
}

// Asks the system about permissions first, then proves the answer by writing a file, because a
// permitted write can still fail, for example on a full disk. A probe that cannot be given the
// target's owner is only logged here, whereas the authorization check below counts it as a need
// for authorization.
bool VTInstallationPipeline::verifyWritePermissionsForBundleAtURL(const std::string& target, VTError* error) {
    // The installed application and its folder are pinned; the probe is made, given away and removed in that folder
    // through descriptors only, so nothing can turn it into a path somewhere else.
    const auto pinned = VTPinnedItem::pin(target);
    const bool bundleWritable = pinned && writableForUs(pinned->folderFD(), pinned->name());
    const bool parentWritable = pinned && writableForUs(pinned->folderFD(), std::string());
    if (bundleWritable && parentWritable) {
        Probe probe;
        VTError writeError;
        if (!writeProbe(*pinned, ".vt_write_test_", "test", &probe, &writeError)) {
            vtLog("VTInstallationPipeline: Write test failed in parent directory: %s",
                  vtErrorLogDescription(writeError).c_str());
            if (error)
                *error = VTInstallerErrors::folderWriteTestFailed(writeError);
            return false;
        }
        const bool owned = giveProbeTheTargetsOwner(*pinned, probe);
        // Removed before the result is looked at, so the probe does not stay behind when the
        // change of owner failed.
        probe.removeIfOurs(pinned->folderFD());
        if (!owned)
            vtLog("VTInstallationPipeline: Warning - Cannot preserve owner/group, but proceeding (may need elevated "
                  "privileges)");
        vtLog("VTInstallationPipeline: Write permission check passed");
        return true;
    }
    vtLog("VTInstallationPipeline: Write permission check failed - bundleWritable=%d, parentWritable=%d",
          bundleWritable ? 1 : 0, parentWritable ? 1 : 0);
    // The second argument selects the text: true blames the bundle, false blames its folder. When
    // both are not writable, or the target could not be pinned, the folder is named.
    if (error)
        *error = VTInstallerErrors::targetNotWritable(VTPathText::lastPathComponent(target), parentWritable);
    return false;
}

// The tests run from the plainest to the costlier ones, and the first that fails is logged as the
// reason.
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
    // Only two known and different teams rule the swap out. If either team cannot be read, for
    // instance because that application is unsigned, this test does not stand in the way.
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

// Called at preparation and again at the swap. The target's pin is kept between the two when the
// path is the same, so an installed bundle exchanged in the meantime is not quietly accepted. The
// prepared bundle is pinned afresh on each call.
bool VTInstallationPipeline::pinForSwap(const std::string& prepared, const std::string& target, VTError* error) {
    if (!pinnedTarget_ || pinnedTarget_->path() != target) {
        pinnedTarget_ = VTPinnedItem::pin(target);
        if (!pinnedTarget_) {
            // Saved at once, since building the message below may change errno.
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
    // Both must be folders and neither may overlap the other, because moving a bundle into or out
    // of itself could not leave one old and one new bundle.
    if (!pinnedTarget_->isDirectory() || !pinnedPrepared_->isDirectory() || vtItemsOverlap(*pinnedTarget_, *pinnedPrepared_)) {
        if (error)
            *error = vtPosixError(EINVAL, "Cannot update \"" + target + "\": the installed and the new application "
                                              "are not two separate bundles");
        return false;
    }
    return true;
}

// Returns true only when the new bundle stands at the target's name. After a failure the old
// bundle is in place, or, if restoring failed too, at the backup path given in the error.
bool VTInstallationPipeline::performSwapFromPreparedBundle(const std::string& prepared, const std::string& target,
                                                           VTError* error) {
    // Both items are named relative to folders pinned at preparation, and each step re-checks that the installed
    // item is still the one recorded then.
    if (!pinForSwap(prepared, target, error)) {
        vtLog("VTInstallationPipeline: FATAL - %s", error ? vtErrorLogDescription(*error).c_str() : "cannot swap");
        return false;
    }
    const VTPinnedItem& pinnedTarget = *pinnedTarget_;
    const VTItemRef installed = pinnedTarget.ref();
    // A copy that a killed run left beside the application goes first, through the folder held.
    if (const int removed = vtRemoveLeftoverIncoming(pinnedTarget.folderFD()))
        vtLog("VTInstallationPipeline: removed %d unfinished copies an earlier run left beside %s", removed,
              pinnedTarget.name().c_str());
    VTError replaceError;
    if (mover().replaceItem(installed, pinnedPrepared_->ref(), &replaceError)) {
        // Recorded on both successful routes, so that openSwappedBundle can tell the placed bundle
        // from anything put there later.
        swappedIdentity_ = mover().placedIdentity;
        vtLog("VTInstallationPipeline: File replacement successful (atomic)");
        cleanupWorkingDirectoriesKeepingItem(std::nullopt);
        return true;
    }
    vtLog("VTInstallationPipeline: Atomic replacement failed (%s), using move fallback", replaceError.description.c_str());
    // The backup is a sibling of the target, so moving the old bundle aside and back stays within
    // one folder.
    const std::string backupPath = VTPathText::backupPathFor(target);
    VTItemRef backup = pinnedTarget.sibling(VTPathText::lastPathComponent(backupPath), backupPath);
    const VTItemRef targetName = pinnedTarget.sibling(pinnedTarget.name(), target);
    VTError moveError;
    // If this first move fails, the new bundle has not been touched and there is nothing to
    // restore.
    if (!mover().moveItem(installed, backup, &moveError)) {
        vtLog("VTInstallationPipeline: FATAL - Failed to move old app: %s", vtErrorLogDescription(moveError).c_str());
        if (error)
            *error = moveError;
        return false;
    }
    // From here the backup's name holds the old application, so its reference takes the pinned
    // identity for the removal or the restore that follows.
    backup.identity = pinnedTarget.identity();
    if (mover().moveItem(pinnedPrepared_->ref(), targetName, &moveError)) {
        swappedIdentity_ = mover().placedIdentity;
        VTError removeError;
        // The update has already succeeded at this point, so a backup that cannot be removed is
        // only worth a warning.
        if (!mover().removeItem(backup, &removeError))
            vtLog("VTInstallationPipeline: Warning - could not remove backup of old app: %s",
                  vtErrorLogDescription(removeError).c_str());
        vtLog("VTInstallationPipeline: File replacement successful (move)");
        cleanupWorkingDirectoriesKeepingItem(std::nullopt);
        return true;
    }
    vtLog("VTInstallationPipeline: FATAL - Failed to move new app: %s", vtErrorLogDescription(moveError).c_str());
    VTError restoreError;
    // A successful restore still returns false with the error of the failed move, because the
    // update did not happen.
    if (mover().moveItem(backup, targetName, &restoreError)) {
        if (error)
            *error = moveError;
        return false;
    }
    vtLog("VTInstallationPipeline: CRITICAL - failed to restore original app after failed swap: %s",
          vtErrorLogDescription(restoreError).c_str());
    // The error names the backup path so that the old application can be found, and carries the
    // original move error beneath it.
    if (error)
        *error = VTInstallerErrors::restoreFailed(backupPath, std::make_shared<const VTError>(moveError));
    return false;
}

// Fails with ENOENT when no swap has been recorded and with ESTALE when the name no longer leads
// to the bundle that was placed. The lookup starts from the pinned folder, not from the full path.
std::optional<VTFolder> VTInstallationPipeline::openSwappedBundle() const {
    if (!pinnedTarget_ || !swappedIdentity_) {
        errno = ENOENT;
        return std::nullopt;
    }
    auto item = VTPinnedItem::pinIn(pinnedTarget_->folder(), pinnedTarget_->name());
    if (!item || item->identity() != *swappedIdentity_) {
        errno = ESTALE;
        return std::nullopt;
    }
    return item->openFolder();
}

// Answers true on any doubt: an unreachable bundle, a missing write permission, a failed probe, or
// a probe that could not be given the target's owner.
bool VTInstallationPipeline::installationRequiresAuthorizationForBundleAtPath(const std::string& bundle) {
    const auto pinned = VTPinnedItem::pin(bundle);
    if (!pinned || !writableForUs(pinned->folderFD(), pinned->name()) || !writableForUs(pinned->folderFD(), std::string()))
        return true;
    Probe probe;
    if (!writeProbe(*pinned, ".vt_auth_probe_", "probe", &probe, nullptr))
        return true;
    const bool owned = giveProbeTheTargetsOwner(*pinned, probe);
    probe.removeIfOurs(pinned->folderFD());
    return !owned;
}
