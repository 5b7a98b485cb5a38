#pragma once

#include <functional>
#include <memory>

// How start-up reaches the photo library: the library is opened on the library manager's queue, then the
// continuation runs on the main thread. The library gateway takes this role once it exists; until then start-up
// uses the stand-in below.
class LibraryOpening {
public:
    virtual ~LibraryOpening() = default;
    virtual void performOnManagerQueue(std::function<void()> continuation) = 0;
};

// Stand-in until the library gateway lands: a private serial queue on which "opening" does nothing, then the hop
// back to the main thread.
std::shared_ptr<LibraryOpening> makeLibraryOpeningStandIn();
