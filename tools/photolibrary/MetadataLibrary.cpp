#include "tools/photolibrary/MetadataLibrary.h"

#include <exiv2/exiv2.hpp>

#include <cstdlib>
#include <mutex>

namespace MetadataLibrary {

namespace {

// Held while the XMP parser registers namespaces, which files may do on any thread.
std::recursive_mutex& xmpMutex()
{
    static auto* mutex = new std::recursive_mutex; // outlives the exit handler that still may lock it
    return *mutex;
}

void lockXmp(void* data, bool lock)
{
    auto* mutex = static_cast<std::recursive_mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

void terminateXmp() { Exiv2::XmpParser::terminate(); }

} // namespace

void ensureInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize(lockXmp, &xmpMutex());
        std::atexit(terminateXmp);
    });
}

} // namespace MetadataLibrary
