#pragma once

#include <functional>
#include <memory>

// How start-up reaches the photo library: the library is opened on the library manager's queue, then the
// continuation runs on the main thread. Tests put a double here.
class LibraryOpening {
public:
    virtual ~LibraryOpening() = default;
    virtual void performOnManagerQueue(std::function<void()> continuation) = 0;
};

// Opening through the library gateway.
std::shared_ptr<LibraryOpening> makeLibraryOpening();
