/*
 * Fills the limits in field order from compile-time settings, so both orders must match.
 */
#include "updatehelpers/common/VTArchiveLimits.h"

VTArchiveLimits VTArchiveLimits::defaults() {
    return VTArchiveLimits{VT_LIMIT_ARCHIVE_BYTES, VT_LIMIT_UNPACKED_BYTES, VT_LIMIT_ENTRIES, VT_LIMIT_PATH_DEPTH,
                           VT_LIMIT_PATH_LENGTH};
}
