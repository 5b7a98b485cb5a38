#include "updatehelpers/installer/VTInstallationPipeline.h"

#include "updatehelpers/common/VTFileOperations.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTArchiveExtractor.h"
#include "updatehelpers/installer/VTInstallerErrors.h"

#include <algorithm>
#include <dirent.h>

namespace {

// The first entry at the folder's top level (in the file system's order) that is a real folder named "*.app";
// a link named like a bundle is never taken.
std::optional<std::string> firstBundleIn(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= 4 || !name.ends_with(".app"))
            continue;
        const std::string path = VTFileOperations::joinPath(folder, name);
        if (VTFileOperations::isRealDirectory(path)) {
            found = path;
            break;
        }
    }
    closedir(dir);
    return found;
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
    const VTExtractionResult extraction =
        stagedArchivePath_ == stagedArchive
            ? vtExtractArchive(stagedArchiveFD_, *folder, VTArchiveKind::Zip, limits)
            : VTExtractionResult{false, "not the staged archive: " + stagedArchive};
    if (!extraction.succeeded) {
        vtLog("VTInstallationPipeline: zip extraction refused: %s", extraction.message.c_str());
        completion(false, std::nullopt, VTInstallerErrors::zipExtractionFailed());
        return;
    }
    reportProgress(VTInstallationPhaseExtract, 0.6);
    const auto bundle = firstBundleIn(*folder);
    if (!bundle) {
        completion(false, std::nullopt, VTInstallerErrors::noAppInZip());
        return;
    }
    verifyAndInstall(*bundle, target, completion);
}

void VTInstallationPipeline::installFromDMG(const std::string& stagedArchive, const std::string& target,
                                            Completion completion) {
    reportProgress(VTInstallationPhaseExtract, 0.0);
    std::string mountPoint;
    do {
        mountPoint = VTFileOperations::joinPath(temporaryBase(), VTFileOperations::newUUIDString());
    } while (VTFileOperations::itemExists(mountPoint));
    vtLog("VTInstallationPipeline: Using mount point: %s", mountPoint.c_str());
    reportProgress(VTInstallationPhaseExtract, 0.02);

    const VTAttachResult attached = stagedArchivePath_ == stagedArchive
                                        ? vtAttachDiskImage(stagedArchiveFD_, mountPoint, limits)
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
    if (!VTFileOperations::isRealDirectory(mountPoint)) {
        vtLog("VTInstallationPipeline: ERROR - Mount point does not exist after successful hdiutil");
        completion(false, std::nullopt, VTInstallerErrors::mountPointMissing(mountPoint));
        return;
    }
    const auto source = firstBundleIn(mountPoint);
    if (!source) {
        unmountDMG(mountPoint);
        completion(false, std::nullopt, VTInstallerErrors::noAppInDiskImage());
        return;
    }
    uint64_t count = VTFileOperations::countItemsBelow(*source);
    if (count == 0) {
        vtLog("VTInstallationPipeline: Warning - no files found to count, falling back to single progress increment");
        count = 1;
    }
    reportProgress(VTInstallationPhaseExtract, 0.08);
    fileProgressIncrement_ = 0.51 / double(count);
    currentExtractionProgress_ = 0.08;

    VTError error;
    const auto folder = createSecureWorkingDirectoryWithPrefix("Vantry_DMGApp", &error);
    if (!folder) {
        unmountDMG(mountPoint);
        completion(false, std::nullopt, error);
        return;
    }
    const std::string copy = VTFileOperations::joinPath(*folder, VTFileOperations::lastPathComponent(*source));
    const bool copied = VTFileOperations::copyItem(*source, copy, &error, [this] {
        currentExtractionProgress_ += fileProgressIncrement_;
        reportProgress(VTInstallationPhaseExtract, currentExtractionProgress_);
    });
    reportProgress(VTInstallationPhaseExtract, 0.59);
    unmountDMG(mountPoint);
    reportProgress(VTInstallationPhaseExtract, 0.6);
    if (!copied) {
        completion(false, std::nullopt, error);
        return;
    }
    verifyAndInstall(copy, target, completion);
}

void VTInstallationPipeline::unmountDMG(const std::string& mountPoint) { vtDetachDiskImage(mountPoint); }

void VTInstallationPipeline::verifyAndInstall(const std::string& newBundle, const std::string& target,
                                              Completion completion) {
    reportProgress(VTInstallationPhaseVerify, 0.6);
    reportProgress(VTInstallationPhaseVerify, 0.7);
    VTError error;
    if (!verifyExtractedBundle(newBundle, target, &error)) {
        vtLog("VTInstallationPipeline: Bundle verification failed: %s", vtErrorLogDescription(error).c_str());
        completion(false, std::nullopt, error);
        return;
    }
    reportProgress(VTInstallationPhaseVerify, 0.8);
    prepareBundleForReplacement(newBundle, target, completion);
}
