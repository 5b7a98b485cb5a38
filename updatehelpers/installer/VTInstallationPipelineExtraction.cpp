/*
 * Gets the application bundle out of the staged archive and into a private working folder, then
 * passes it to verification and preparation. The zip route unpacks straight into that folder; the
 * disk image route mounts the image, copies the bundle out and calls for the unmount before
 * verifying the copy. Both read the archive through the descriptor left by stageArchiveAtPath, so
 * staging must come first. Progress is reported on one scale across the steps, and a failing step
 * ends the run through the completion.
 */
#include "updatehelpers/installer/VTInstallationPipeline.h"

#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTTreeCopier.h"
#include "updatehelpers/common/VTTreeRemover.h"
#include "updatehelpers/common/VTTreeWalker.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTArchiveExtractor.h"
#include "updatehelpers/installer/VTInstallerErrors.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// The name of the first entry at the folder's top level (in the file system's order) that is a real folder named
// "*.app"; a link named like a bundle is never taken.
std::optional<std::string> firstBundleIn(const VTFolder& folder) {
    for (const std::string& name : folder.names()) {
        // The length test drops an item called just ".app", which has 4 characters; "A.app" with 5
        // goes on.
        if (name.size() <= 4 || !name.ends_with(".app"))
            continue;
        const auto st = folder.statBeneath(name);
        if (st && S_ISDIR(st->st_mode))
            return name;
    }
    return std::nullopt;
}

} // namespace

void VTInstallationPipeline::installFromZip(const std::string& stagedArchive, const std::string& target,
                                            Completion completion) {
    reportProgress(VTInstallationPhaseExtract, 0.0);
    VTError error;
    const auto folder = createSecureWorkingDirectoryWithPrefix("Vantry_Extract", &error);
    if (!folder) {
        completion(false, std::nullopt, error);
        return;
    }
    reportProgress(VTInstallationPhaseExtract, 0.05);
    // Only the archive staged by this pipeline is unpacked, through the descriptor it was copied into.
    const auto extractFolder = workingFolder(*folder);
    // The descriptor belongs to the staged path only, so another path must not be paired with it.
    // If nothing was staged, the empty optional equals no string and the extraction is refused.
    const VTExtractionResult extraction =
        stagedArchivePath_ == stagedArchive && extractFolder
            ? vtExtractArchive(stagedArchiveFD_, *extractFolder, VTArchiveKind::Zip, limits)
            : VTExtractionResult{false, "not the staged archive: " + stagedArchive};
    if (!extraction.succeeded) {
        // The detailed reason goes to the log alone, while the caller gets one general extraction
        // error.
        vtLog("VTInstallationPipeline: zip extraction refused: %s", extraction.message.c_str());
        completion(false, std::nullopt, VTInstallerErrors::zipExtractionFailed());
        return;
    }
    reportProgress(VTInstallationPhaseExtract, 0.6);
    // Dereferencing is valid here, because extraction can only have succeeded with the folder
    // open.
    const auto bundle = firstBundleIn(*extractFolder);
    if (!bundle) {
        completion(false, std::nullopt, VTInstallerErrors::noAppInZip());
        return;
    }
    // The path starts with the working folder's path, the prefix by which the cleanup recognises a
    // folder to keep.
    verifyAndInstall(VTPathText::joinPath(*folder, *bundle), target, completion);
}

void VTInstallationPipeline::installFromDMG(const std::string& stagedArchive, const std::string& target,
                                            Completion completion) {
    reportProgress(VTInstallationPhaseExtract, 0.0);
    const std::string base = temporaryBase();
    const auto baseFolder = VTFolder::fromPath(base);
    std::string mountName;
    // Draws names until one is free in the base folder. Without a base folder the loop ends after
    // one name, and the attach step below reports the failure.
    do {
        mountName = VTPathText::newUUIDString();
    } while (baseFolder && baseFolder->statBeneath(mountName));
    const std::string mountPoint = VTPathText::joinPath(base, mountName);
    vtLog("VTInstallationPipeline: Using mount point: %s", mountPoint.c_str());
    reportProgress(VTInstallationPhaseExtract, 0.02);

    // A base folder that did not open and a path that was not staged both become status 1 without
    // an attach, so one test below covers them and a failed attach.
    const VTAttachResult attached = !baseFolder ? VTAttachResult{1, "cannot open " + base + ": " + vtErrnoText(errno)}
                                    : stagedArchivePath_ == stagedArchive
                                        ? vtAttachDiskImage(stagedArchiveFD_, *baseFolder, mountName, limits)
                                        : VTAttachResult{1, "not the staged archive: " + stagedArchive};
    if (attached.status != 0) {
        vtLog("VTInstallationPipeline: hdiutil failed with status %d, output: %s", attached.status,
              attached.output.c_str());
        completion(false, std::nullopt, VTInstallerErrors::diskImageMountFailed(attached.status));
        return;
    }
    vtLog("VTInstallationPipeline: DMG mounted successfully at %s (license agreement auto-accepted if present)",
          mountPoint.c_str());
    reportProgress(VTInstallationPhaseExtract, 0.06);
    // The mount is opened by name beneath the held base folder, and the search and the copy then
    // work from this descriptor instead of the path.
    const auto mount = baseFolder->folder(mountName);
    if (!mount) {
        vtLog("VTInstallationPipeline: ERROR - Mount point does not exist after successful hdiutil");
        completion(false, std::nullopt, VTInstallerErrors::mountPointMissing(mountPoint));
        return;
    }
    const auto source = firstBundleIn(*mount);
    const auto sourceFolder = source ? mount->folder(*source) : std::nullopt;
    // Covers both an image without a bundle and a bundle that could not be opened. From here on,
    // each way out calls unmountDMG before the completion.
    if (!sourceFolder) {
        unmountDMG(mountPoint);
        completion(false, std::nullopt, VTInstallerErrors::noAppInDiskImage());
        return;
    }
    uint64_t count = vtCountItemsBelow(sourceFolder->fd());
    // A count of 0 would make the division below run by zero.
    if (count == 0) {
        vtLog("VTInstallationPipeline: Warning - no files found to count, falling back to single progress increment");
        count = 1;
    }
    reportProgress(VTInstallationPhaseExtract, 0.08);
    // Copying fills the span from 0.08 to 0.59. With 100 items each step adds 0.0051, and 100
    // steps add 0.51.
    fileProgressIncrement_ = 0.51 / double(count);
    currentExtractionProgress_ = 0.08;

    VTError error;
    // The bundle is copied out because the mount goes away before verification and the later swap,
    // which need it on disk.
    const auto folder = createSecureWorkingDirectoryWithPrefix("Vantry_DMGApp", &error);
    const auto copyFolder = folder ? workingFolder(*folder) : std::nullopt;
    if (!copyFolder) {
        unmountDMG(mountPoint);
        completion(false, std::nullopt, folder ? vtPosixError(errno, "Could not open " + *folder) : error);
        return;
    }
    const std::string copy = VTPathText::joinPath(*folder, *source);
    int errorNumber = 0;
    const bool copied = vtCopyTree(mount->fd(), *source, copyFolder->fd(), *source, &errorNumber, [this] {
        currentExtractionProgress_ += fileProgressIncrement_;
        reportProgress(VTInstallationPhaseExtract, currentExtractionProgress_);
    });
    // Reports the end of the span outright, since the sum of the steps may miss 0.59 through
    // rounding or a count that fell back to 1.
    reportProgress(VTInstallationPhaseExtract, 0.59);
    // Called before the result is examined, so a failed copy does not skip it.
    unmountDMG(mountPoint);
    reportProgress(VTInstallationPhaseExtract, 0.6);
    if (!copied) {
        completion(false, std::nullopt, vtOperationError("copy", VTPathText::joinPath(mountPoint, *source), copy, errorNumber));
        return;
    }
    verifyAndInstall(copy, target, completion);
}

void VTInstallationPipeline::unmountDMG(const std::string& mountPoint) { vtDetachDiskImage(mountPoint); }

// Both extraction routes meet here, with the bundle already in a working folder. Progress goes on
// from the 0.6 at which they stopped.
void VTInstallationPipeline::verifyAndInstall(const std::string& newBundle, const std::string& target,
                                              Completion completion) {
    reportProgress(VTInstallationPhaseVerify, 0.6);
    reportProgress(VTInstallationPhaseVerify, 0.7);
    VTError error;
    // Must come before preparation: a bundle that fails is never prepared, and the error from the
    // check reaches the completion unchanged.
    if (!verifyExtractedBundle(newBundle, target, &error)) {
        vtLog("VTInstallationPipeline: Bundle verification failed: %s", vtErrorLogDescription(error).c_str());
        completion(false, std::nullopt, error);
        return;
    }
    reportProgress(VTInstallationPhaseVerify, 0.8);
    // The completion is handed on, so from here preparation decides the outcome.
    prepareBundleForReplacement(newBundle, target, completion);
}
