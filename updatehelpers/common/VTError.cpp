/*
 * Wraps errno values as error objects and as readable text.
 */
#include "updatehelpers/common/VTError.h"

#include <cstring>

VTError vtPosixError(int errorNumber, std::string description) {
    VTError error;
    error.domain = kNSPOSIXErrorDomain;
    error.code = errorNumber;
    error.description = std::move(description);
    return error;
}

std::string vtErrnoText(int errorNumber) {
    char buffer[256];
    // GNU strerror_r may leave the buffer unused, so its returned pointer counts.
    return strerror_r(errorNumber, buffer, sizeof buffer);
}
