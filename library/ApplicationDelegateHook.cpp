/*
 * Keeps two callbacks, one for counting active days and one for the newsletter question, and calls
 * each on request. Both slots start empty, and registering again replaces the earlier callback.
 */
#include "library/ApplicationDelegateHook.h"

#include "platform/core/Dispatch.h"

#include <QtGlobal>

namespace ApplicationDelegateHook {

namespace {
// The function-local static is made at the first call, so registering does not depend on the order
// of static initialisation.
std::function<void()>& handler()
{
    static std::function<void()> registered;
    return registered;
}
std::function<void()>& newsletterHandler()
{
    static std::function<void()> registered;
    return registered;
}
} // namespace

void setPromptForNewsletterIfNeeded(std::function<void()> newHandler)
{
    Q_ASSERT(Dispatch::isMainThread());
    newsletterHandler() = std::move(newHandler);
}

void promptForNewsletterIfNeeded()
{
    Q_ASSERT(Dispatch::isMainThread());
    // Calling an empty std::function would throw, hence the test.
    if (newsletterHandler())
        newsletterHandler()();
}

void setIncrementDaysActivelyUsed(std::function<void()> newHandler)
{
    Q_ASSERT(Dispatch::isMainThread());
    handler() = std::move(newHandler);
}

void incrementDaysActivelyUsed()
{
    Q_ASSERT(Dispatch::isMainThread());
    if (handler())
        handler()();
}

} // namespace ApplicationDelegateHook
