#include "updatehelpers/installer/VTInstallationPipeline.h"

#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTFileOperations.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTInstallerErrors.h"
#include "updatehelpers/installer/VTMainQueue.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A copy of the archive as the regular file it must be; links are not followed.
bool copyArchive(const std::string& source, const std::string& destination, VTError* error) {
    const int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int errorNumber = in < 0 ? errno : EINVAL;
        if (in >= 0)
            close(in);
        if (error)
            *error = vtPosixError(errorNumber, "Could not copy \"" + source + "\": " + vtErrnoText(errorNumber));
        return false;
    }
    close(in);
    return VTFileOperations::copyItem(source, destination, error);
}

} // namespace

VTInstallationPipeline::VTInstallationPipeline(VTMainQueue* mainQueue) : mainQueue_(mainQueue) {}

VTFileMover& VTInstallationPipeline::mover() { return fileMover ? *fileMover : vtSystemFileMover(); }

std::string VTInstallationPipeline::temporaryBase() const {
    if (temporaryBaseOverride)
        return *temporaryBaseOverride;
    if (geteuid() == 0)
        return "/tmp";  // root never takes a temporary folder from its environment
    const char* tmp = getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

void VTInstallationPipeline::installWithRequest(const VTInstallationRequest& request, ProgressHandler progress,
                                                Completion completion) {
    publicKey_ = request.publicKey;
    signature_ = request.signature;
    eddsaSignatureVerified_ = false;
    phaseProgressHandler_ = std::move(progress);

    const Completion finish = [this, completion](bool success, std::optional<std::string> prepared,
                                                  std::optional<VTError> error) {
        cleanupWorkingDirectoriesKeepingItem(success ? prepared : std::nullopt);
        completion(success, prepared, error);
    };

    VTError error;
    const auto staged = stageArchiveAtPath(request.archivePath, &error);
    if (!staged) {
        finish(false, std::nullopt, error);
        return;
    }
    stagedArchivePath_ = staged;
    if (!runPreExtractionGate(request.targetBundlePath, &error)) {
        finish(false, std::nullopt, error);
        return;
    }
    installUpdateFromPath(*staged, request.targetBundlePath, finish);
}

std::optional<std::string> VTInstallationPipeline::createSecureWorkingDirectoryWithPrefix(const std::string& prefix,
                                                                                           VTError* error) {
    const std::string base = temporaryBase();
    struct stat st;
    const bool baseValid = lstat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
                           && (st.st_uid == 0 || st.st_uid == geteuid())
                           && (!(st.st_mode & S_IWOTH) || (st.st_mode & S_ISVTX));
    if (!baseValid) {
        if (error)
            *error = VTInstallerErrors::temporaryBaseInvalid(base);
        return std::nullopt;
    }
    const std::string folder = VTFileOperations::joinPath(base, prefix + "_" + VTFileOperations::newUUIDString());
    if (mkdir(folder.c_str(), 0700) != 0) {
        if (error)
            *error = VTInstallerErrors::workingDirectoryNotCreated(errno);
        return std::nullopt;
    }
    const bool folderValid = lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) == 0
                             && st.st_uid == geteuid();
    if (!folderValid) {
        VTFileOperations::removeItem(folder, nullptr);
        if (error)
            *error = VTInstallerErrors::workingDirectoryInvalid();
        return std::nullopt;
    }
    workingDirectories_.push_back(folder);
    return folder;
}

void VTInstallationPipeline::cleanupWorkingDirectoriesKeepingItem(const std::optional<std::string>& keep) {
    std::vector<std::string> kept;
    for (const std::string& folder : workingDirectories_) {
        if (keep && keep->starts_with(folder + "/")) {
            kept.push_back(folder);
            continue;
        }
        VTError error;
        if (!VTFileOperations::removeItem(folder, &error))
            vtLog("VTInstallationPipeline: Warning - could not remove working directory %s: %s", folder.c_str(),
                  error.description.c_str());
    }
    workingDirectories_ = kept;
}

std::optional<std::string> VTInstallationPipeline::stageArchiveAtPath(const std::string& archivePath, VTError* error) {
    const auto folder = createSecureWorkingDirectoryWithPrefix("Vantry_Staging", error);
    if (!folder)
        return std::nullopt;
    const std::string staged = VTFileOperations::joinPath(*folder, VTFileOperations::lastPathComponent(archivePath));
    if (!copyArchive(archivePath, staged, error))
        return std::nullopt;
    return staged;
}

void VTInstallationPipeline::reportProgress(int64_t phase, double value) {
    if (!phaseProgressHandler_ || !mainQueue_)
        return;
    ProgressHandler handler = phaseProgressHandler_;
    mainQueue_->post([handler, phase, value] { handler(phase, value); });
}

void VTInstallationPipeline::installUpdateFromPath(const std::string& stagedArchive, const std::string& target,
                                                   Completion completion) {
    const std::string name = VTFileOperations::lastPathComponent(stagedArchive);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (extension == "zip") {
        installFromZip(stagedArchive, target, completion);
    } else if (extension == "dmg") {
        installFromDMG(stagedArchive, target, completion);
    } else {
        completion(false, std::nullopt, VTInstallerErrors::unsupportedFormat());
    }
}
