#include "resources/MorvaneResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initializeMorvaneResources()
{
    Q_INIT_RESOURCE(morvane);
}

void MorvaneResources::initialize()
{
    static std::once_flag once;
    std::call_once(once, initializeMorvaneResources);
}
