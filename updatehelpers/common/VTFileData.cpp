/*
 * Copies inside the kernel with copy_file_range and falls back to pread and write where that is
 * unsupported; both loops share the source offset and byte count, so the second resumes where the
 * first stopped.
 */
#include "updatehelpers/common/VTFileData.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

bool vtCopyFileData(int sourceFd, int destinationFd, uint64_t limit, int* errorNumber) {
    off_t in = 0;
    uint64_t copied = 0;
    for (;;) {
        // One byte beyond the limit is asked for, so that a file over it is noticed.
        const uint64_t room = limit == UINT64_MAX ? uint64_t(1) << 30 : std::min<uint64_t>(limit - copied + 1, 1u << 30);
        // The null offset advances the destination's own position, from which the fallback's
        // writes continue; the source's position stays untouched.
        const ssize_t got = copy_file_range(sourceFd, &in, destinationFd, nullptr, size_t(room), 0);
        if (got == 0)
            return true;
        if (got > 0) {
            copied += uint64_t(got);
            // With limit 10 and 10 bytes copied, room is 1; receiving that byte makes copied 11
            // and fails.
            if (copied > limit) {
                *errorNumber = EFBIG;
                return false;
            }
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            *errorNumber = errno;
            return false;
        }
        break;  // plain reads and writes from here on
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = pread(sourceFd, buffer, sizeof buffer, in);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *errorNumber = errno;
            return false;
        }
        in += got;
        copied += uint64_t(got);
        // Checked before writing, so here the chunk that crosses the limit never reaches the
        // destination.
        if (copied > limit) {
            *errorNumber = EFBIG;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(destinationFd, buffer + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                *errorNumber = errno;
                return false;
            }
            done += put;
        }
    }
}
