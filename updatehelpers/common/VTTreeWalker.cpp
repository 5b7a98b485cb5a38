/*
 * Walks a folder tree with a stack of frames, one for each folder between the start and the
 * present place, while current is the descriptor of the topmost. Each turn of the loop takes the
 * next name, calls enter and goes down if it is a folder, or, when the names are used up, goes
 * back up and calls leave. Identities kept in the frames are compared on the way up.
 * vtCountItemsBelow is the same walk with an enter that counts.
 */
#include "updatehelpers/common/VTTreeWalker.h"

#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/common/VTPausePoints.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

std::optional<VTFileIdentity> identityOfOpen(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return std::nullopt;
    return VTFileIdentity::of(st);
}

} // namespace

bool vtWalkTree(int folderFD, const VTTreeWalk& walk, int* errorNumber) {
    // The names are a snapshot taken on arrival, so enter may delete items without disturbing the
    // position in next.
    struct Frame {
        VTFileIdentity identity;
        std::vector<std::string> names;
        size_t next = 0;
        std::string name;  // in the folder above
    };
    auto listed = [&](int fd, std::vector<std::string>* names) {
        int listError = 0;
        *names = vtFolderNames(fd, &listError);
        if (walk.skipHidden)
            std::erase_if(*names, [](const std::string& name) { return name.starts_with('.'); });
        if (walk.sortNames)
            std::sort(names->begin(), names->end());
        if (listError)
            *errorNumber = listError;
        return listError == 0;
    };
    // The walk closes current as it moves, so it works on a duplicate and the caller's descriptor
    // stays open.
    int current = fcntl(folderFD, F_DUPFD_CLOEXEC, 0);
    const auto rootIdentity = current >= 0 ? identityOfOpen(current) : std::nullopt;
    if (!rootIdentity) {
        *errorNumber = errno;
        if (current >= 0)
            close(current);
        return false;
    }
    std::vector<Frame> stack(1);
    stack[0].identity = *rootIdentity;
    bool ok = listed(current, &stack[0].names);
    while (ok && !stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.names.size()) {
            // next moves on before anything can skip the rest of the turn, so no name is taken
            // twice.
            const std::string name = top.names[top.next++];
            struct stat st;
            if (fstatat(current, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue;  // gone meanwhile
                *errorNumber = errno;
                ok = false;
                break;
            }
            if (walk.enter && !walk.enter(current, name, st)) {
                *errorNumber = ECANCELED;
                ok = false;
                break;
            }
            if (!S_ISDIR(st.st_mode))
                continue;
            vtPausePoint(VTPausePoints::kEnteringFolder);
            const int child = openat(current, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const auto childIdentity = child >= 0 ? identityOfOpen(child) : std::nullopt;
            // The folder just opened must be the one that was examined and shown to enter; another
            // one under the same name ends the walk with ESTALE.
            if (!childIdentity || *childIdentity != VTFileIdentity::of(st)) {
                *errorNumber = child < 0 ? errno : ESTALE;
                if (child >= 0)
                    close(child);
                ok = false;
                break;
            }
            Frame frame;
            frame.identity = *childIdentity;
            frame.name = name;
            if (!listed(child, &frame.names)) {
                close(child);
                ok = false;
                break;
            }
            // Given up only after the child has been listed; from here the way back is the child's
            // own parent entry.
            close(current);
            current = child;
            // This may move the frames in memory and leave top dangling, so the turn ends here and
            // the next one fetches it afresh.
            stack.push_back(std::move(frame));
            continue;
        }
        // The starting folder is finished: there is nothing to climb to, and leave isn't called
        // for it.
        if (stack.size() == 1)
            break;
        // Back up to the folder we came from, and make sure it is that folder.
        const int parent = openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        const auto parentIdentity = parent >= 0 ? identityOfOpen(parent) : std::nullopt;
        // Copied because pop_back destroys the frame that top refers to.
        const std::string leaving = top.name;
        stack.pop_back();
        // After the pop the last frame is the parent's, whose identity was recorded on the way
        // down.
        if (!parentIdentity || *parentIdentity != stack.back().identity) {
            *errorNumber = parent < 0 ? errno : ESTALE;
            if (parent >= 0)
                close(parent);
            ok = false;
            break;
        }
        close(current);
        current = parent;
        if (walk.leave && !walk.leave(current, leaving)) {
            *errorNumber = ECANCELED;
            ok = false;
        }
    }
    close(current);
    return ok;
}

uint64_t vtCountItemsBelow(int folderFD) {
    uint64_t count = 0;
    VTTreeWalk walk;
    walk.enter = [&](int, const std::string&, const struct stat&) {
        ++count;
        return true;
    };
    int ignored = 0;
    // A walk that stops early gives the number counted so far. A folder with x, d and d/y gives 3.
    vtWalkTree(folderFD, walk, &ignored);
    return count;
}
