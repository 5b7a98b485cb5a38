#pragma once

#include "updatehelpers/common/VTError.h"
#include "updatehelpers/common/VTItemRef.h"

#include <string>

// The file operations a bundle swap is made of, behind an interface so that tests can make any of them fail. Items
// are named relative to folders held open, and refused when they are no longer the file they were taken for.
//
// Across volumes nothing is ever copied straight onto a name that matters: the copy goes to a new temporary name
// beside the destination (".vt_incoming_<UUID>", on the destination's volume) and is exchanged or renamed into
// place in one step, so a crash at any moment leaves the destination's name holding what it held before or the
// complete new item. A failed copy removes only what it created.
class VTFileMover {
public:
    using ItemRef = VTItemRef;
    virtual ~VTFileMover() = default;

    // Puts the replacement in place of the target in one step and removes the old item and the replacement's name;
    // on failure both are as they were. With identities, the target must be its file before the exchange, and
    // what the exchange moved aside must be that file too before it is removed (else the exchange is undone).
    virtual bool replaceItem(const ItemRef& target, const ItemRef& replacement, VTError* error);
    // Moves an item to a name where nothing is (EEXIST otherwise, and the existing item is left alone).
    virtual bool moveItem(const ItemRef& source, const ItemRef& destination, VTError* error);
    virtual bool removeItem(const ItemRef& item, VTError* error);

    // What the last successful replace or move put at the destination's name.
    std::optional<VTFileIdentity> placedIdentity;

    // Exchanges two items in one step (both on one file system). Sets errno on failure.
    static bool exchangeItems(const ItemRef& first, const ItemRef& second);
};

// The real operations.
VTFileMover& vtSystemFileMover();

inline constexpr const char* kVTIncomingPrefix = ".vt_incoming_";

// Removes what an earlier run that was killed during a copy left in a folder held open: every ".vt_incoming_<UUID>"
// folder there that is ours (owned by the effective user) and that no copy in progress holds (a copy holds its
// folder locked until the copy has been exchanged or renamed into place, or removed). Everything is reached from
// the folder's descriptor, nothing through a link. Answers how many it removed.
int vtRemoveLeftoverIncoming(int folderFD);
