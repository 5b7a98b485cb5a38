#pragma once

#include <functional>

// What the library asks of the application's delegate. The application registers its delegate's member at start;
// without one (tests, tools) nothing is called. Main thread only.
namespace ApplicationDelegateHook {

// Counts today as a day on which the library was changed.
void setIncrementDaysActivelyUsed(std::function<void()> handler);
// Calls the registered handler; nothing when there is none.
void incrementDaysActivelyUsed();

// The newsletter question, which the viewer offers each time it shows photos large.
void setPromptForNewsletterIfNeeded(std::function<void()> handler);
void promptForNewsletterIfNeeded();

} // namespace ApplicationDelegateHook
