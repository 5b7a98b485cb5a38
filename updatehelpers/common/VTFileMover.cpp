#include "updatehelpers/common/VTFileMover.h"

#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/common/VTTreeCopier.h"
#include "updatehelpers/common/VTTreeRemover.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool renameAt(const VTItemRef& from, const VTItemRef& to, unsigned flags) {
    return renameat2(from.folderFD, from.name.c_str(), to.folderFD, to.name.c_str(), flags) == 0;
}

// A copy in progress: its temporary name, and its folder held locked so that no other run takes it for a leftover.
struct Incoming {
    VTItemRef ref;
    int lock = -1;
    Incoming() = default;
    Incoming(const Incoming&) = delete;
    Incoming& operator=(const Incoming&) = delete;
    ~Incoming() {
        if (lock >= 0)
            close(lock);
    }
};

// A copy of the source under a new temporary name in the destination's folder; false (errno in *errorNumber) when
// it could not be made, and then nothing of it is left.
bool copyBeside(const VTItemRef& source, const VTItemRef& destination, Incoming* incoming, int* errorNumber) {
    incoming->ref = VTItemRef{destination.folderFD, kVTIncomingPrefix + VTPathText::newUUIDString(), std::string(), std::nullopt};
    incoming->ref.path = VTPathText::joinPath(VTPathText::parentPath(destination.path), incoming->ref.name);
    const VTItemRef& copy = incoming->ref;
    if (!vtCopyTree(source.folderFD, source.name, copy.folderFD, copy.name, errorNumber,
                    [] { vtPausePoint(VTPausePoints::kIncomingItemCopied); })) {
        int ignored = 0;
        if (*errorNumber != EEXIST)  // an item of that name was not ours
            vtRemoveTree(copy.folderFD, copy.name, &ignored);
        return false;
    }
    // The copy locked each folder while it filled it; the finished one stays locked until it is in place.
    incoming->lock = openat(copy.folderFD, copy.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (incoming->lock >= 0)
        flock(incoming->lock, LOCK_EX);
    vtPausePoint(VTPausePoints::kIncomingCopied);
    incoming->ref.identity = vtIdentityAt(copy.folderFD, copy.name);
    return true;
}

bool isLeftoverName(const std::string& name) {
    const std::string prefix = kVTIncomingPrefix;
    if (name.size() != prefix.size() + 36 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = 0; i < 36; ++i) {
        const char c = name[prefix.size() + i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace

bool VTFileMover::exchangeItems(const ItemRef& first, const ItemRef& second) {
    return renameAt(first, second, RENAME_EXCHANGE);
}

bool VTFileMover::replaceItem(const ItemRef& target, const ItemRef& replacement, VTError* error) {
    int errorNumber = 0;
    auto fail = [&](int number) {
        if (error)
            *error = vtOperationError("replace", target.path, replacement.path, number);
        return false;
    };
    if (!vtStillTheItem(target, &errorNumber))
        return fail(errorNumber);
    ItemRef incoming = replacement;
    Incoming beside;
    bool copied = false;
    if (!exchangeItems(target, replacement)) {
        if (errno != EXDEV)
            return fail(errno);
        // Another volume: a complete copy beside the target first, then the same one-step exchange.
        if (!copyBeside(replacement, target, &beside, &errorNumber))
            return fail(errorNumber);
        incoming = beside.ref;
        copied = true;
        if (!vtStillTheItem(target, &errorNumber) || !exchangeItems(target, incoming)) {
            const int why = errorNumber ? errorNumber : errno;
            int ignored = 0;
            vtRemoveTree(incoming.folderFD, incoming.name, &ignored);
            return fail(why);
        }
    }
    vtPausePoint(VTPausePoints::kIncomingExchanged);
    ItemRef old = incoming;
    old.identity = target.identity;
    if (!vtStillTheItem(old, &errorNumber)) {
        exchangeItems(target, incoming);
        if (copied) {
            int ignored = 0;
            vtRemoveTree(incoming.folderFD, incoming.name, &ignored);
        }
        return fail(errorNumber);
    }
    // The old item now sits where the incoming one was; what cannot be removed of it stays there.
    placedIdentity = copied ? incoming.identity : replacement.identity ? replacement.identity : vtIdentityAt(target.folderFD, target.name);
    vtRemoveItem(old, nullptr);
    if (copied)
        vtRemoveItem(replacement, nullptr);
    return true;
}

bool VTFileMover::moveItem(const ItemRef& source, const ItemRef& destination, VTError* error) {
    int errorNumber = 0;
    auto fail = [&](int number) {
        if (error)
            *error = vtOperationError("move", source.path, destination.path, number);
        return false;
    };
    if (!vtStillTheItem(source, &errorNumber))
        return fail(errorNumber);
    const auto moving = source.identity ? source.identity : vtIdentityAt(source.folderFD, source.name);
    if (renameAt(source, destination, RENAME_NOREPLACE)) {
        placedIdentity = moving;
        return true;
    }
    struct stat st;
    if (errno == EINVAL && fstatat(destination.folderFD, destination.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
        && renameAt(source, destination, 0)) {
        placedIdentity = moving;
        return true;  // a file system without the no-replace flag
    }
    if (errno != EXDEV)
        return fail(errno);
    Incoming beside;
    if (!copyBeside(source, destination, &beside, &errorNumber))
        return fail(errorNumber);
    const ItemRef* incoming = &beside.ref;
    if (!renameAt(*incoming, destination, RENAME_NOREPLACE)) {
        const int why = errno;
        int ignored = 0;
        vtRemoveTree(incoming->folderFD, incoming->name, &ignored);
        return fail(why);
    }
    placedIdentity = incoming->identity;
    vtRemoveItem(source, nullptr);
    return true;
}

bool VTFileMover::removeItem(const ItemRef& item, VTError* error) { return vtRemoveItem(item, error); }

int vtRemoveLeftoverIncoming(int folderFD) {
    int removed = 0;
    int listError = 0;
    for (const std::string& name : vtFolderNames(folderFD, &listError)) {
        struct stat st;
        if (!isLeftoverName(name) || fstatat(folderFD, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            continue;
        const int held = openat(folderFD, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened;
        if (held < 0)
            continue;
        // A copy in progress holds its folder locked; one whose run was killed holds nothing.
        if (fstat(held, &opened) == 0 && VTFileIdentity::of(opened) == VTFileIdentity::of(st)
            && flock(held, LOCK_EX | LOCK_NB) == 0) {
            const VTItemRef leftover{folderFD, name, name, VTFileIdentity::of(st)};
            if (vtRemoveItem(leftover, nullptr))
                ++removed;
        }
        close(held);
    }
    return removed;
}

VTFileMover& vtSystemFileMover() {
    static VTFileMover mover;
    return mover;
}
