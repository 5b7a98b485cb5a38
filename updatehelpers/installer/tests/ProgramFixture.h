/*
 * Takes the paths of the installer and a fake host from build-time macros and makes signed or
 * unsigned copies of such programs for tests to run.
 */
#pragma once

#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/testanchor/TestSigning.h"
#include "updatehelpers/testsupport/TempDir.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

const std::string kInstaller = VT_TEST_INSTALLER_PATH;
const std::string kFakeHost = VT_TEST_FAKE_HOST_PATH;

// A copy of a program, signed for the given identity (unsigned without one).
inline std::string programCopy(const std::string& program, const std::string& folder, const std::string& name,
                               const std::optional<VTSigningIdentity>& identity) {
    const std::string copy = VTPathText::joinPath(folder, name);
    VTError error;
    // Signs the copy, not the original, so one program can serve under several identities.
    if (!VTPathItems::copyItem(program, copy, &error) || (identity && !VTSigner::signFile(copy, *identity, &error)))
        throw std::runtime_error(error.description);
    // Tests start the copy directly, so it must be executable.
    chmod(copy.c_str(), 0755);
    return copy;
}
