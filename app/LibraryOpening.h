#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// How start-up reaches the photo library: the library is opened on the library manager's queue, then the
// continuation runs on the main thread. Tests put a double here.
class LibraryOpening {
public:
    virtual ~LibraryOpening() = default;
    virtual void performOnManagerQueue(std::function<void()> continuation) = 0;

    // The chosen library exists but could not be opened: where it is and why.
    struct Failure {
        QString path;
        QString reason;
    };
    virtual std::optional<Failure> openFailure() const { return std::nullopt; }
    // The user chose the system library in place of the one that failed.
    virtual void useSystemLibrary() {}
};

// Opening through the library gateway.
std::shared_ptr<LibraryOpening> makeLibraryOpening();
