#include "updatehelpers/common/VTFileMover.h"

#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/common/VTTreeCopier.h"
#include "updatehelpers/common/VTTreeRemover.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool renameAt(const VTItemRef& from, const VTItemRef& to, unsigned flags) {
    return renameat2(from.folderFD, from.name.c_str(), to.folderFD, to.name.c_str(), flags) == 0;
}

// A copy of the source under a new temporary name in the destination's folder; none (errno in *errorNumber) when
// it could not be made, and then nothing of it is left.
std::optional<VTItemRef> copyBeside(const VTItemRef& source, const VTItemRef& destination, int* errorNumber) {
    VTItemRef incoming{destination.folderFD, kVTIncomingPrefix + VTPathText::newUUIDString(), std::string(), std::nullopt};
    incoming.path = VTPathText::joinPath(VTPathText::parentPath(destination.path), incoming.name);
    if (!vtCopyTree(source.folderFD, source.name, incoming.folderFD, incoming.name, errorNumber,
                    [] { vtPausePoint(VTPausePoints::kIncomingItemCopied); })) {
        int ignored = 0;
        if (*errorNumber != EEXIST)  // an item of that name was not ours
            vtRemoveTree(incoming.folderFD, incoming.name, &ignored);
        return std::nullopt;
    }
    vtPausePoint(VTPausePoints::kIncomingCopied);
    incoming.identity = vtIdentityAt(incoming.folderFD, incoming.name);
    return incoming;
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
    bool copied = false;
    if (!exchangeItems(target, replacement)) {
        if (errno != EXDEV)
            return fail(errno);
        // Another volume: a complete copy beside the target first, then the same one-step exchange.
        const auto beside = copyBeside(replacement, target, &errorNumber);
        if (!beside)
            return fail(errorNumber);
        incoming = *beside;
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
    const auto incoming = copyBeside(source, destination, &errorNumber);
    if (!incoming)
        return fail(errorNumber);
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

VTFileMover& vtSystemFileMover() {
    static VTFileMover mover;
    return mover;
}
