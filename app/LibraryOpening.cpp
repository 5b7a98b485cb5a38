/*
 * Connects start-up's library interface to the static functions of PhotoLibraryManager. The object
 * has no state of its own, so every instance reports the same failure.
 */
#include "app/LibraryOpening.h"

#include "library/PhotoLibraryManager.h"

namespace {

class GatewayLibraryOpening : public LibraryOpening {
public:
    void performOnManagerQueue(std::function<void()> continuation) override
    {
        PhotoLibraryManager::openForLaunch(std::move(continuation));
    }
    std::optional<Failure> openFailure() const override
    {
        // Copied field by field, so callers depend on the interface's own type alone.
        if (const auto failure = PhotoLibraryManager::libraryOpenFailure())
            return Failure{failure->path, failure->reason};
        return std::nullopt;
    }
    void useSystemLibrary() override { PhotoLibraryManager::chooseSystemLibraryInstead(); }
};

} // namespace

std::shared_ptr<LibraryOpening> makeLibraryOpening()
{
    return std::make_shared<GatewayLibraryOpening>();
}
