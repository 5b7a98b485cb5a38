#pragma once

#include "updatehelpers/common/VTArchiveLimits.h"
#include "updatehelpers/common/VTError.h"
#include "updatehelpers/common/VTPinnedItem.h"
#include "updatehelpers/installer/VTInstallationRequest.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class VTFileMover;
class VTMainQueue;

enum VTInstallationPhase : int64_t {
    VTInstallationPhaseExtract = 0,
    VTInstallationPhaseVerify = 1,
    VTInstallationPhasePrepare = 2,
    VTInstallationPhaseDone = 3,
};

// Turns a downloaded archive into a verified, prepared bundle in a private working folder, and later swaps it in
// for the installed one. Everything runs on the caller's thread; progress reports go to the main queue.
class VTInstallationPipeline {
public:
    using ProgressHandler = std::function<void(int64_t phase, double value)>;
    using Completion = std::function<void(bool success, std::optional<std::string> preparedBundlePath,
                                          std::optional<VTError> error)>;

    explicit VTInstallationPipeline(VTMainQueue* mainQueue);
    ~VTInstallationPipeline();
    VTInstallationPipeline(const VTInstallationPipeline&) = delete;
    VTInstallationPipeline& operator=(const VTInstallationPipeline&) = delete;

    bool requireArchiveSignatureBeforeExtraction = false;
    // The folder the working folders are made in; none means the user's temporary folder, or "/tmp" for root.
    std::optional<std::string> temporaryBaseOverride;
    VTFileMover* fileMover = nullptr;  // none: the real file operations
    VTArchiveLimits limits = VTArchiveLimits::defaults();

    // The pipeline: staging, extraction, progress.
    void installWithRequest(const VTInstallationRequest& request, ProgressHandler progress, Completion completion);
    std::optional<std::string> createSecureWorkingDirectoryWithPrefix(const std::string& prefix, VTError* error);
    void cleanupWorkingDirectoriesKeepingItem(const std::optional<std::string>& keep);
    std::optional<std::string> stageArchiveAtPath(const std::string& archivePath, VTError* error);
    void reportProgress(int64_t phase, double value);
    void installUpdateFromPath(const std::string& stagedArchive, const std::string& target, Completion completion);
    void installFromZip(const std::string& stagedArchive, const std::string& target, Completion completion);
    void installFromDMG(const std::string& stagedArchive, const std::string& target, Completion completion);
    void unmountDMG(const std::string& mountPoint);
    void verifyAndInstall(const std::string& newBundle, const std::string& target, Completion completion);

    // The decision rules of update verification.
    bool runPreExtractionGate(const std::string& target, VTError* error);
    bool verifyExtractedBundle(const std::string& newBundle, const std::string& target, VTError* error);
    bool newBundleValidatesArchiveWithItsOwnEdDSAKey(const std::string& newBundle, VTError* error);

    // Preparation of the new bundle and the swap.
    void prepareBundleForReplacement(const std::string& newBundle, const std::string& target, Completion completion);
    bool verifyWritePermissionsForBundleAtURL(const std::string& target, VTError* error);
    bool canPerformAtomicSwap(const std::string& newBundle, bool sameVolume);
    void performGatekeeperScan(const std::string& newBundle);
    bool performSwapFromPreparedBundle(const std::string& prepared, const std::string& target, VTError* error);
    static bool installationRequiresAuthorizationForBundleAtPath(const std::string& bundle);

    const std::vector<std::string>& workingDirectories() const { return workingDirectories_; }
    // A working folder of this pipeline, held open (checked to be the folder it made).
    std::optional<VTFolder> workingFolder(const std::string& path) const;
    // After a swap: the installed application's name in its pinned folder, checked to hold what the swap put there;
    // none (errno ESTALE) when anything else is there now.
    std::optional<VTFolder> openSwappedBundle() const;
    const std::optional<std::string>& stagedArchivePath() const { return stagedArchivePath_; }
    bool eddsaSignatureVerified() const { return eddsaSignatureVerified_; }
    // SHA-512 of the prepared bundle's executable, taken at the end of preparation while it is still private.
    const std::optional<std::string>& preparedExecutableDigest() const { return preparedExecutableDigest_; }

private:
    std::string temporaryBase() const;
    void closeStagedArchive();
    bool pinForSwap(const std::string& prepared, const std::string& target, VTError* error);
    bool cutToSignedLength();
    VTFileMover& mover();

    VTMainQueue* mainQueue_;
    bool eddsaSignatureVerified_ = false;
    std::optional<std::string> publicKey_;
    std::optional<std::string> signature_;
    std::optional<std::string> stagedArchivePath_;
    std::optional<VTPinnedItem> pinnedTarget_;    // the installed bundle as it was at preparation
    std::optional<VTPinnedItem> pinnedPrepared_;
    std::optional<std::string> preparedExecutableDigest_;
    int stagedArchiveFD_ = -1;  // the staged copy, open; extraction reads it through this descriptor
    std::vector<std::string> workingDirectories_;
    std::vector<VTPinnedItem> workingFolders_;  // the same folders, pinned in the temporary folder
    std::optional<VTFileIdentity> swappedIdentity_;  // what the swap put at the installed application's name
    ProgressHandler phaseProgressHandler_;
    double currentExtractionProgress_ = 0;
    double fileProgressIncrement_ = 0;
};
