#pragma once

#include "updatehelpers/common/VTError.h"
#include "updatehelpers/common/VTPlist.h"

#include <optional>

// An error as it crosses to the host: {"domain", "code", "userInfo": {NSLocalizedDescription,
// NSLocalizedRecoverySuggestion, NSUnderlyingError (an error of the same form), backupPath and other strings}}.
VTPlistPtr vtErrorToPlist(const VTError& error);
std::optional<VTError> vtErrorFromPlist(plist_t node, int depth = 0);
