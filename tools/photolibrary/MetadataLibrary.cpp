#include "tools/photolibrary/MetadataLibrary.h"

#include <QtGlobal>

#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>

#include <cstdlib>
#include <mutex>

namespace MetadataLibrary {

namespace {

thread_local WarningCapture* t_capture = nullptr;
QtMessageHandler g_previousQtHandler = nullptr;

// Held while a file's metadata is read or written, and by the XMP parser while it registers namespaces (on the
// same thread, inside such a read or write: hence recursive).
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

void exivMessage(int, const char* message)
{
    if (t_capture)
        t_capture->add(QString::fromUtf8(message).trimmed());
}

// Image decoders (damaged JPEG data, odd PNG chunks) warn through Qt's messages while a file is read.
void qtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_capture && type != QtFatalMsg) {
        t_capture->add(message.trimmed());
        return;
    }
    if (g_previousQtHandler)
        g_previousQtHandler(type, context, message);
}

} // namespace

void ensureInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize(lockXmp, &xmpMutex());
        std::atexit(terminateXmp);
        Exiv2::enableBMFF(true); // sizes and metadata of HEIF files
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::LogMsg::setHandler(exivMessage);
        g_previousQtHandler = qInstallMessageHandler(qtMessage);
    });
}

FileAccess::FileAccess()
{
    ensureInitialised();
    xmpMutex().lock();
}

FileAccess::~FileAccess()
{
    try {
        Exiv2::XmpProperties::unregisterNs();
    } catch (...) {
        // Nothing to forget is no failure.
    }
    xmpMutex().unlock();
}

WarningCapture::WarningCapture() : m_outer(t_capture) { t_capture = this; }

WarningCapture::~WarningCapture() { t_capture = m_outer; }

void WarningCapture::add(const QString& message)
{
    // A damaged file can repeat one complaint hundreds of times.
    if (!message.isEmpty() && m_messages.size() < 20 && !m_messages.contains(message))
        m_messages.append(message);
}

} // namespace MetadataLibrary
