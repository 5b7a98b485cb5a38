#pragma once

// The main thread's side of the application's exit (SerialQueue closes the queues through it).
namespace Dispatch {

// Called on the main thread while the application object is being destroyed: from now on, calls from other threads
// that wait for the main thread (runOnMainSync) return without running their function, also those waiting already,
// since no event loop will run them again. A worker's task that hops to the main thread can then finish.
void closeMainThread();

} // namespace Dispatch
