#include "app/LibraryOpening.h"

#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"

#include <QString>

namespace {

class LibraryOpeningStandIn : public LibraryOpening {
public:
    void performOnManagerQueue(std::function<void()> continuation) override
    {
        m_queue.async([continuation = std::move(continuation)] { Dispatch::runOnMain(continuation); });
    }

private:
    SerialQueue m_queue{QStringLiteral("PhotoLibraryManager")};
};

} // namespace

std::shared_ptr<LibraryOpening> makeLibraryOpeningStandIn()
{
    return std::make_shared<LibraryOpeningStandIn>();
}
