/*
 * Turns the command line into one of two runs. The install form builds a request, hands it to the
 * pipeline and drives the main queue on its own thread until the completion has stored a result,
 * then prints it and returns an exit code. The xpc form only fills a configuration and passes
 * control to the service. Anything else, including too few arguments, prints the usage text.
 */
#include "updatehelpers/installer/VTInstallerMain.h"

#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTInstallationPipeline.h"
#include "updatehelpers/installer/VTInstallerService.h"
#include "updatehelpers/installer/VTInstallerStrings.h"
#include "updatehelpers/installer/VTMainQueue.h"

#include <clocale>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VTInstallerStrings;

namespace {

// Treats an absent argument and an empty one alike, so a caller can pass "" for the key and still
// give a signature after it.
std::optional<std::string> nonEmpty(const std::vector<std::string>& args, size_t index) {
    if (index >= args.size() || args[index].empty())
        return std::nullopt;
    return args[index];
}

int runInstallMode(const std::vector<std::string>& args) {
    fprintf(stderr, kRunningAs, int(getuid()), int(geteuid()));
    VTInstallationRequest request;
    request.archivePath = args[1];
    request.targetBundlePath = args[2];
    request.publicKey = nonEmpty(args, 3);
    request.signature = nonEmpty(args, 4);

    VTMainQueue mainQueue;
    VTInstallationPipeline pipeline(&mainQueue);
    // Effective user 0 turns this on and another user turns it off; it has to be set before the
    // request is handed over.
    pipeline.requireArchiveSignatureBeforeExtraction = geteuid() == 0;
    bool finished = false;
    bool succeeded = false;
    std::optional<std::string> preparedPath;
    std::optional<VTError> failure;
    pipeline.installWithRequest(
        request, [](int64_t phase, double value) { fprintf(stderr, kPhase, long(phase), value); },
        [&](bool success, std::optional<std::string> prepared, std::optional<VTError> error) {
            finished = true;
            succeeded = success;
            preparedPath = prepared;
            failure = error;
        });
    // The completion writes to this function's locals by reference, so returning before it has run
    // would leave it writing to dead variables.
    while (!finished)
        mainQueue.runOnce(50);
    // Every phase line already queued is printed, in order, before the result line.
    mainQueue.runPending();
    if (succeeded) {
        // Status lines are written as they are; what they insert is escaped like a log line's text.
        fprintf(stderr, kSuccess, vtEscapedForLog(preparedPath.value_or(std::string())).c_str());
        return VTInstallerExitPrepared;
    }
    fprintf(stderr, kFailed, failure ? vtEscapedForLog(failure->description).c_str() : kUnknownError);
    return VTInstallerExitFailed;
}

} // namespace

int vtInstallerMain(int argc, const char* const* argv) {
    // Names in archives are UTF-8; messages stay in the untranslated English of the C locale.
    setlocale(LC_CTYPE, "C.UTF-8");
    vtSetLogProcessName("VTInstaller");
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string mode = args.empty() ? std::string() : args[0];
    // The count includes the mode word: 3 means mode, archive and target, which lets
    // runInstallMode read indexes 1 and 2 unchecked.
    if (args.size() >= 3 && mode == "install")
        return runInstallMode(args);
    if (args.size() >= 4 && mode == "xpc") {
        VTInstallerServiceConfiguration configuration;
        configuration.hostBundleIdentifier = args[1];
        configuration.archivePath = args[2];
        configuration.targetBundlePath = args[3];
        configuration.publicKey = nonEmpty(args, 4);
        configuration.signature = nonEmpty(args, 5);
        return vtRunInstallerService(configuration);
    }
    fputs(kUsage, stderr);
    return VTInstallerExitUsage;
}
