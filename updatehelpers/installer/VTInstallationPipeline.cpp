/*
 * Takes an installation from the archive's path up to the choice of an extractor.
 * installWithRequest stages a private copy, runs the pre-extraction gate and hands the copy to the
 * zip or disk image route. The copy stays open in stagedArchiveFD_, which extraction reads.
 * Working folders live in two lists, path and pin, that must keep the same order and length.
 * Success and failure alike end in one wrapped completion, which closes the copy and removes the
 * working folders not holding the prepared bundle.
 */
#include "updatehelpers/installer/VTInstallationPipeline.h"

#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTFileData.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTTreeRemover.h"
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

// The archive opened once, for reading, beneath its folder: a regular file (never a link, fifo or device, which are
// not even opened for reading), not sparse and not above the size cap. Everything after reads this descriptor only.
int openArchive(const std::string& source, uint64_t limit, struct stat* st, VTError* error) {
    const auto folder = VTFolder::fromPath(VTPathText::parentPath(source));
    const int fd = folder ? folder->openForReading(VTPathText::lastPathComponent(source), st) : -1;
    // Saved at once, because later calls may change errno before it is examined.
    const int openError = errno;
    const char* why = nullptr;
    int errorNumber = EINVAL;
    // These codes mean the archive could not be reached, so the system's own text is given; any
    // other failure to open is treated as a refusal of the item's kind.
    if (fd < 0 && (openError == ENOENT || openError == EACCES || openError == ENOTDIR)) {
        if (error)
            *error = stagingError(source, openError, vtErrnoText(openError));
        return -1;
    }
    if (fd < 0) {
        why = "it is not a regular file";
    } else if (uint64_t(st->st_size) > limit) {
        // A file of exactly the limit is still accepted.
        why = "it is larger than the installer accepts";
        errorNumber = EFBIG;
    } else if (st->st_size > 0 && lseek(fd, 0, SEEK_HOLE) < st->st_size) {
        // A file without holes reports its end as the first hole, so 1000 bytes give 1000. A hole
        // at 4096 in a larger file gives 4096 and is refused, as is a failed seek with its -1.
        // Empty files skip the test, since the seek fails on them.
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
    return fd;
}

} // namespace

VTInstallationPipeline::VTInstallationPipeline(VTMainQueue* mainQueue) : mainQueue_(mainQueue) {}

// Only the descriptor is closed here; a working folder kept for the prepared bundle stays on disk.
VTInstallationPipeline::~VTInstallationPipeline() { closeStagedArchive(); }

VTFileMover& VTInstallationPipeline::mover() { return fileMover ? *fileMover : vtSystemFileMover(); }

std::string VTInstallationPipeline::temporaryBase() const {
    if (temporaryBaseOverride)
        return *temporaryBaseOverride;
    if (geteuid() == 0)
        return "/tmp";  // root never takes a temporary folder from its environment
    const char* tmp = getenv("TMPDIR");
    // An unset and an empty TMPDIR both lead to "/tmp". Trailing slashes are then cut,
    // "/var/tmp//" becoming "/var/tmp", while a lone "/" is kept.
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

void VTInstallationPipeline::installWithRequest(const VTInstallationRequest& request, ProgressHandler progress,
                                                Completion completion) {
    publicKey_ = request.publicKey;
    signature_ = request.signature;
    // Cleared so that a result from an earlier run on this object cannot count for the new
    // archive.
    eddsaSignatureVerified_ = false;
    phaseProgressHandler_ = std::move(progress);

    // By the time the caller's completion runs, the copy is closed and the unneeded folders have
    // been dealt with. The lambda holds this, so the pipeline must outlive the call. On failure
    // none is passed as the item to keep, so no folder is spared.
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
    // The extractors compare their argument with this path before they use the descriptor, so it
    // must be set before installUpdateFromPath.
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
    const auto baseFolder = VTFolder::fromPath(base);
    const auto st = baseFolder ? baseFolder->statSelf() : std::nullopt;
    // The base must belong to root or to this user and, if others may write to it, have the sticky
    // bit. Mode 1777 passes and 0777 does not, since there other users could rename or delete the
    // new folder.
    const bool baseValid = st && S_ISDIR(st->st_mode) && (st->st_uid == 0 || st->st_uid == geteuid())
                           && (!(st->st_mode & S_IWOTH) || (st->st_mode & S_ISVTX));
    if (!baseValid) {
        if (error)
            *error = VTInstallerErrors::temporaryBaseInvalid(base);
        return std::nullopt;
    }
    const std::string name = prefix + "_" + VTPathText::newUUIDString();
    const std::string folder = VTPathText::joinPath(base, name);
    // mkdirat fails if the name exists, so a folder already there is never taken over.
    if (mkdirat(baseFolder->fd(), name.c_str(), 0700) != 0) {
        if (error)
            *error = VTInstallerErrors::workingDirectoryNotCreated(errno);
        return std::nullopt;
    }
    auto made = VTPinnedItem::pinIn(*baseFolder, name);
    const auto madeStat = made ? baseFolder->statBeneath(name) : std::nullopt;
    // Checks what the name holds now: a folder of this user with no group or other bits. Mode 0700
    // masked with 077 gives 0, while 0755 leaves 055 and is refused.
    const bool folderValid = madeStat && S_ISDIR(madeStat->st_mode) && (madeStat->st_mode & 077) == 0
                             && madeStat->st_uid == geteuid();
    if (!folderValid) {
        int ignored = 0;
        vtRemoveTree(baseFolder->fd(), name, &ignored);
        if (error)
            *error = VTInstallerErrors::workingDirectoryInvalid();
        return std::nullopt;
    }
    // Both lists grow together, and workingFolder and the cleanup pair them by index.
    workingDirectories_.push_back(folder);
    workingFolders_.push_back(std::move(*made));
    return folder;
}

// Matches the exact string that createSecureWorkingDirectoryWithPrefix returned. An unknown path
// sets errno, because callers build their error from it.
std::optional<VTFolder> VTInstallationPipeline::workingFolder(const std::string& path) const {
    for (size_t i = 0; i < workingDirectories_.size(); ++i)
        if (workingDirectories_[i] == path)
            return workingFolders_[i].openFolder();
    errno = ENOENT;
    return std::nullopt;
}

void VTInstallationPipeline::cleanupWorkingDirectoriesKeepingItem(const std::optional<std::string>& keep) {
    std::vector<std::string> kept;
    std::vector<VTPinnedItem> keptFolders;
    for (size_t i = 0; i < workingDirectories_.size(); ++i) {
        const std::string& folder = workingDirectories_[i];
        // The added slash keeps a folder "/tmp/W_1" from matching an item in "/tmp/W_12".
        if (keep && keep->starts_with(folder + "/")) {
            kept.push_back(folder);
            keptFolders.push_back(std::move(workingFolders_[i]));
            continue;
        }
        VTError error;
        // A folder that cannot be removed is logged and still leaves the lists, so it is not tried
        // again.
        if (!vtRemoveItem(workingFolders_[i].ref(), &error))
            vtLog("VTInstallationPipeline: Warning - could not remove working directory %s: %s", folder.c_str(),
                  error.description.c_str());
    }
    workingDirectories_ = kept;
    workingFolders_ = std::move(keptFolders);
}

std::optional<std::string> VTInstallationPipeline::stageArchiveAtPath(const std::string& archivePath, VTError* error) {
    // A copy staged earlier would otherwise leak its descriptor when the member is overwritten.
    closeStagedArchive();
    const auto folder = createSecureWorkingDirectoryWithPrefix("Vantry_Staging", error);
    if (!folder)
        return std::nullopt;
    struct stat st;
    const int source = openArchive(archivePath, limits.archiveBytes, &st, error);
    if (source < 0)
        return std::nullopt;
    vtPausePoint(VTPausePoints::kArchiveOpened);
    const std::string name = VTPathText::lastPathComponent(archivePath);
    const std::string staged = VTPathText::joinPath(*folder, name);
    const auto held = workingFolder(*folder);
    // O_EXCL insists on a new file, and O_RDWR is needed because extraction later reads through
    // the descriptor that wrote the copy.
    const int copy = held ? openat(held->fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                          : -1;
    int errorNumber = copy < 0 ? errno : 0;
    // The copy takes no more than the size checked at opening; a file that grows meanwhile is refused.
    const bool copied = copy >= 0 && vtCopyFileData(source, copy, uint64_t(st.st_size), &errorNumber);
    close(source);
    // The staging folder stays listed, and the cleanup in installWithRequest's completion removes
    // it.
    if (!copied) {
        if (copy >= 0)
            close(copy);
        if (error)
            *error = stagingError(archivePath, errorNumber, vtErrnoText(errorNumber));
        return std::nullopt;
    }
    // From here the pipeline owns the descriptor until closeStagedArchive.
    stagedArchiveFD_ = copy;
    return staged;
}

void VTInstallationPipeline::closeStagedArchive() {
    if (stagedArchiveFD_ >= 0)
        close(stagedArchiveFD_);
    // The reset makes a repeated call harmless, as when the destructor follows a finished
    // installation.
    stagedArchiveFD_ = -1;
}

void VTInstallationPipeline::reportProgress(int64_t phase, double value) {
    if (!phaseProgressHandler_ || !mainQueue_)
        return;
    // The task holds its own copy of the handler and not this, so it can run after the pipeline is
    // gone or has been given another handler.
    ProgressHandler handler = phaseProgressHandler_;
    mainQueue_->post([handler, phase, value] { handler(phase, value); });
}

void VTInstallationPipeline::installUpdateFromPath(const std::string& stagedArchive, const std::string& target,
                                                   Completion completion) {
    const std::string name = VTPathText::lastPathComponent(stagedArchive);
    // The last dot counts: "App.1.2.zip" gives "zip". A name without a dot gives an empty
    // extension, and "App.ZIP" is unsupported because the comparison is case-sensitive.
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
