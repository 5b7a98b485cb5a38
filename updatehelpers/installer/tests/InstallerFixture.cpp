/*
 * Sets up the disk state the installer tests run on and drives one installation through the
 * pipeline. The constructor signs version 1 of the application and records a snapshot of it. The
 * helpers then build a newer bundle, pack it, sign the archive and wrap it in a request, each
 * taking the result of the one before. runPipeline gathers the callbacks and log lines of that
 * request into one outcome, and the last checks compare the disk with its starting state.
 */
#include "updatehelpers/installer/tests/InstallerFixture.h"

#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/installer/VTInstallationPipeline.h"
#include "updatehelpers/installer/VTMainQueue.h"
#include "updatehelpers/testsupport/LogCapture.h"
#include "updatehelpers/testsupport/TestArchives.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <algorithm>
#include <dirent.h>
#include <stdexcept>
#include <sys/stat.h>

InstallerFixture::InstallerFixture()
    : applications(dir / "Applications"), installed(dir / "Applications/Example.app"), temporary(dir / "tmp") {
    makeDirectories(applications);
    makeDirectories(temporary);
    chmod(temporary.c_str(), 0700);
    makeTestBundle(applications, "Example.app", bundleOptions("1"));
    VTError error;
    if (!VTSigner::signBundle(installed, TestSigning::identity(), &error))
        throw std::runtime_error(error.description);
    // Taken after signing, because a snapshot of the unsigned bundle would miss what signing
    // changes and could not match in installedUnchanged.
    installedSnapshot = treeSnapshot(installed);
}

std::string InstallerFixture::newBundle(const std::string& version, const std::optional<VTSigningIdentity>& identity,
                                        const std::map<std::string, std::string>& extraInfo) {
    // The counter goes up before use, giving build1, build2 and so on, so bundles that share the
    // name Example.app do not collide.
    const std::string folder = dir / ("build" + std::to_string(++counter_));
    makeDirectories(folder);
    TestBundleOptions options = bundleOptions(version);
    options.extraInfoStrings = extraInfo;
    const std::string bundle = makeTestBundle(folder, "Example.app", options);
    VTError error;
    // Without an identity the condition stops before signBundle, so an unsigned bundle is not an
    // error.
    if (identity && !VTSigner::signBundle(bundle, *identity, &error))
        throw std::runtime_error(error.description);
    return bundle;
}

std::string InstallerFixture::zipOf(const std::string& bundle, const std::string& name) {
    makeDirectories(dir / "Downloads");
    const std::string archive = dir / ("Downloads/" + name);
    VTError error;
    // The name alone picks the path, so archives needed side by side must have different names.
    if (!VTSigner::packZip(bundle, archive, &error))
        throw std::runtime_error(error.description);
    return archive;
}

std::string InstallerFixture::imageOf(const std::string& bundle, const std::string& name,
                                      const std::optional<VTSigningIdentity>& identity) {
    makeDirectories(dir / "Downloads");
    const std::string image = dir / ("Downloads/" + name);
    VTError error;
    // Packing comes first because the signature goes on the finished image; without an identity
    // the image stays unsigned.
    if (!VTSigner::packDiskImage(bundle, image, &error) || (identity && !VTSigner::signFile(image, *identity, &error)))
        throw std::runtime_error(error.description);
    return image;
}

std::string InstallerFixture::signatureOf(const std::string& archive, int keyIndex) {
    VTError error;
    const auto signature = VTSigner::signArchive(archive, TestSigning::archiveSecretKey(keyIndex), &error);
    if (!signature)
        throw std::runtime_error(error.description);
    return *signature;
}

VTInstallationRequest InstallerFixture::request(const std::string& archive, std::optional<std::string> signature,
                                                std::optional<std::string> publicKey) const {
    VTInstallationRequest request;
    request.archivePath = archive;
    request.targetBundlePath = installed;
    request.signature = std::move(signature);
    request.publicKey = std::move(publicKey);
    return request;
}

bool InstallerFixture::installedUnchanged() const {
    VTRequirement requirement;
    requirement.team = TestSigning::kTeam;
    return treeSnapshot(installed) == installedSnapshot
           && VTCodeSignature::validateBundle(installed, requirement, vtTrustAnchors()) == VTCodeSignatureStatus::kOK;
}

std::vector<std::string> InstallerFixture::temporaryEntries() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(temporary.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        closedir(d);
    }
    // readdir gives names in no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

bool PipelineOutcome::logged(const std::string& text) const {
    // Searches line by line, so text that spans two log lines is not found.
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

PipelineOutcome runPipeline(VTInstallationPipeline& pipeline, VTMainQueue& queue, const VTInstallationRequest& request) {
    PipelineOutcome outcome;
    LogCapture log;
    // The callbacks write into the local outcome by reference, so they must not run after this
    // function returns. If the completion has not run when runPending ends, success stays false
    // and error stays empty.
    pipeline.installWithRequest(
        request, [&](int64_t phase, double value) { outcome.progress.emplace_back(phase, value); },
        [&](bool success, std::optional<std::string> prepared, std::optional<VTError> error) {
            outcome.success = success;
            outcome.prepared = prepared;
            outcome.error = error;
        });
    queue.runPending();
    outcome.log = log.lines();
    return outcome;
}

PipelineOutcome runPipeline(const InstallerFixture& fixture, const VTInstallationRequest& request, bool privileged) {
    VTMainQueue queue;
    // The pipeline is given a pointer to the queue, so the queue is declared first and destroyed
    // last.
    VTInstallationPipeline pipeline(&queue);
    pipeline.requireArchiveSignatureBeforeExtraction = privileged;
    // Puts the working folders where temporaryEntries looks for leftovers.
    pipeline.temporaryBaseOverride = fixture.temporary;
    return runPipeline(pipeline, queue, request);
}
