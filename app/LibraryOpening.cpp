#include "app/LibraryOpening.h"

#include "library/PhotoLibraryManager.h"

namespace {

class GatewayLibraryOpening : public LibraryOpening {
public:
    void performOnManagerQueue(std::function<void()> continuation) override
    {
        PhotoLibraryManager::performOnManagerQueue(std::move(continuation));
    }
};

} // namespace

std::shared_ptr<LibraryOpening> makeLibraryOpening()
{
    return std::make_shared<GatewayLibraryOpening>();
}
