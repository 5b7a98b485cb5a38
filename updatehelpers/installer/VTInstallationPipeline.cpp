#include "updatehelpers/installer/VTInstallationPipeline.h"

#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTFileOperations.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/installer/VTInstallerErrors.h"
#include "updatehelpers/installer/VTMainQueue.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

VTError stagingError(const std::string& source, int errorNumber, const std::string& why) {
    return vtPosixError(errorNumber, "Could not copy \"" + source + "\": " + why);
}

// The archive opened once, for reading: a regular file (never a link, fifo or device, which are not even opened
// for reading), not sparse and not above the size cap. Everything after reads this descriptor only.
int openArchive(const std::string& source, uint64_t limit, struct stat* st, VTError* error) {
    const int handle = open(source.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
        const int errorNumber = errno;
        if (error)
            *error = stagingError(source, errorNumber, vtErrnoText(errorNumber));
        return -1;
    }
    struct stat linkStat;
    int fd = -1;
    if (fstat(handle, &linkStat) == 0 && S_ISREG(linkStat.st_mode)) {
        // Reopening through the handle opens the very file just checked, whatever the path names by now.
        const std::string self = "/proc/self/fd/" + std::to_string(handle);
        fd = open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    close(handle);
    const char* why = nullptr;
    int errorNumber = EINVAL;
    if (fd < 0 || fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_ino != linkStat.st_ino
        || st->st_dev != linkStat.st_dev) {
        why = "it is not a regular file";
    } else if (uint64_t(st->st_size) > limit) {
        why = "it is larger than the installer accepts";
        errorNumber = EFBIG;
    } else if (st->st_size > 0 && lseek(fd, 0, SEEK_HOLE) < st->st_size) {
        why = "it is a sparse file";
    }
    if (why) {
        if (fd >= 0)
            close(fd);
        vtLog("VTInstallationPipeline: refusing archive %s: %s", source.c_str(), why);
        if (error)
            *error = stagingError(source, errorNumber, why);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

VTInstallationPipeline::VTInstallationPipeline(VTMainQueue* mainQueue) : mainQueue_(mainQueue) {}

VTInstallationPipeline::~VTInstallationPipeline() { closeStagedArchive(); }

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
        closeStagedArchive();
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
    closeStagedArchive();
    const auto folder = createSecureWorkingDirectoryWithPrefix("Vantry_Staging", error);
    if (!folder)
        return std::nullopt;
    struct stat st;
    const int source = openArchive(archivePath, limits.archiveBytes, &st, error);
    if (source < 0)
        return std::nullopt;
    vtPausePoint(VTPausePoints::kArchiveOpened);
    const std::string name = VTFileOperations::lastPathComponent(archivePath);
    const std::string staged = VTFileOperations::joinPath(*folder, name);
    const int folderFd = open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int copy = folderFd < 0 ? -1
                                  : openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                           0600);
    int errorNumber = copy < 0 ? errno : 0;
    if (folderFd >= 0)
        close(folderFd);
    // The copy takes no more than the size checked at opening; a file that grows meanwhile is refused.
    const bool copied = copy >= 0 && VTFileOperations::copyFileData(source, copy, uint64_t(st.st_size), &errorNumber);
    close(source);
    if (!copied) {
        if (copy >= 0)
            close(copy);
        if (error)
            *error = stagingError(archivePath, errorNumber, vtErrnoText(errorNumber));
        return std::nullopt;
    }
    stagedArchiveFD_ = copy;
    return staged;
}

void VTInstallationPipeline::closeStagedArchive() {
    if (stagedArchiveFD_ >= 0)
        close(stagedArchiveFD_);
    stagedArchiveFD_ = -1;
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
