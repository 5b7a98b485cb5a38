#pragma once

#include "updatehelpers/common/VTError.h"
#include "updatehelpers/installer/VTInstallationRequest.h"
#include "updatehelpers/testanchor/TestSigning.h"
#include "updatehelpers/testsupport/TempDir.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// An installed application, a downloads folder, a private temporary folder for the working folders, and helpers
// that make new versions and their archives.
class InstallerFixture {
public:
    InstallerFixture();

    TempDir dir;
    std::string applications;
    std::string installed;  // Applications/Example.app, version 1, signed by the test team
    std::string temporary;  // where the pipeline makes its working folders
    std::string installedSnapshot;  // the installed application as made

    // A new version in its own build folder; unsigned when identity is none.
    std::string newBundle(const std::string& version, const std::optional<VTSigningIdentity>& identity,
                          const std::map<std::string, std::string>& extraInfo = {});
    std::string zipOf(const std::string& bundle, const std::string& name = "Example.zip");
    std::string imageOf(const std::string& bundle, const std::string& name = "Example.dmg",
                        const std::optional<VTSigningIdentity>& identity = std::nullopt);
    std::string signatureOf(const std::string& archive, int keyIndex = 0);

    VTInstallationRequest request(const std::string& archive, std::optional<std::string> signature,
                                  std::optional<std::string> publicKey) const;
    // The installed application byte for byte as made, and still validly signed.
    bool installedUnchanged() const;
    std::vector<std::string> temporaryEntries() const;

private:
    int counter_ = 0;
};

struct PipelineOutcome {
    bool success = false;
    std::optional<std::string> prepared;
    std::optional<VTError> error;
    std::vector<std::pair<int64_t, double>> progress;
    std::vector<std::string> log;
    bool logged(const std::string& text) const;
};

class VTInstallationPipeline;
class VTMainQueue;
// A pipeline the caller made and keeps (for a swap later, or with other limits).
PipelineOutcome runPipeline(VTInstallationPipeline& pipeline, VTMainQueue& queue, const VTInstallationRequest& request);
PipelineOutcome runPipeline(const InstallerFixture& fixture, const VTInstallationRequest& request, bool privileged);
