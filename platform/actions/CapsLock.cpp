#include "platform/actions/CapsLock.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
// The keyboard extension's header names a field "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>

namespace {

std::optional<bool>& stateForTesting()
{
    static std::optional<bool> state;
    return state;
}

// A connection of our own to the application's display: the keyboard's state is the server's, whichever client
// asks. Made on first use and kept; none when the display cannot be reached or lacks the keyboard extension.
class KeyboardConnection {
public:
    KeyboardConnection()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_xkb_use_extension_cookie_t cookie =
            xcb_xkb_use_extension(m_connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
        xcb_xkb_use_extension_reply_t* reply = xcb_xkb_use_extension_reply(m_connection, cookie, nullptr);
        m_usable = reply && reply->supported;
        std::free(reply);
    }
    ~KeyboardConnection() { xcb_disconnect(m_connection); }
    KeyboardConnection(const KeyboardConnection&) = delete;
    KeyboardConnection& operator=(const KeyboardConnection&) = delete;

    bool capsLockIsOn() const
    {
        if (!m_usable)
            return false;
        const xcb_xkb_get_state_cookie_t cookie = xcb_xkb_get_state(m_connection, XCB_XKB_ID_USE_CORE_KBD);
        xcb_xkb_get_state_reply_t* reply = xcb_xkb_get_state_reply(m_connection, cookie, nullptr);
        const bool on = reply && (reply->lockedMods & XCB_MOD_MASK_LOCK);
        std::free(reply);
        return on;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_usable = false;
};

} // namespace

namespace CapsLock {

bool isOn()
{
    if (const std::optional<bool> state = stateForTesting())
        return *state;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    static const auto keyboard = std::make_unique<KeyboardConnection>();
    return keyboard->capsLockIsOn();
}

void setStateForTesting(std::optional<bool> state)
{
    stateForTesting() = state;
}

} // namespace CapsLock
