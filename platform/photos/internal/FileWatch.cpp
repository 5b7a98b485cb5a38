/*
 * Runs one thread that sleeps in poll on two descriptors, inotify for folder events and an eventfd
 * for stopping. Relevant events mark a change as pending and move its due time; when that time has
 * passed, the callback runs on the same thread. The destructor signals the eventfd and joins
 * before it closes either descriptor.
 */
#include "platform/photos/internal/FileWatch.h"

#include <QFile>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace PhotosInternal {

FileWatch::FileWatch(const QString& folder, const QStringList& fileNames, std::function<void()> changed, int quietMs,
                     int longestMs)
    : m_fileNames(fileNames), m_changed(std::move(changed)), m_quietMs(quietMs), m_longestMs(longestMs)
{
    // Non-blocking mode is what lets run() read until the queue is empty without getting stuck on
    // the last read.
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The folder, not the files: a file that is removed and made again (the write-ahead log) stays watched.
    const bool watching = m_inotify >= 0 && m_stop >= 0
        && inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(),
                             IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO)
            >= 0;
    if (watching)
        m_thread = std::thread([this] { run(); });
}

FileWatch::~FileWatch()
{
    if (m_thread.joinable()) {
        // The loop never reads this counter, so it stays readable and ends whichever poll the
        // thread reaches next. The join also waits for a running callback, so the object must not
        // be destroyed from inside it.
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
        m_thread.join();
    }
    if (m_inotify >= 0)
        ::close(m_inotify);
    if (m_stop >= 0)
        ::close(m_stop);
}

void FileWatch::run()
{
    using Clock = std::chrono::steady_clock;
    bool pending = false;
    Clock::time_point first;
    Clock::time_point last;
    alignas(inotify_event) char buffer[4096];
    // With the default 10 and 50, an event read at 0 ms is due at min(10, 50) = 10 ms.
    auto dueTime = [&] {
        return std::min(last + std::chrono::milliseconds(m_quietMs), first + std::chrono::milliseconds(m_longestMs));
    };
    for (;;) {
        int timeout = -1;
        // Rounded up, since a remainder below one millisecond would otherwise become a zero
        // timeout and spin the loop.
        if (pending)
            timeout = int(std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(dueTime() - Clock::now()).count()));
        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0 && fds[1].revents)
            return;
        if (ready > 0 && fds[0].revents) {
            bool relevant = false;
            for (;;) {
                const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
                if (length <= 0)
                    break;
                for (ssize_t offset = 0; offset < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                    // An overflow record carries no file name and means events were lost, so it
                    // has to count as a change.
                    if ((event->mask & IN_Q_OVERFLOW)
                        || (event->len > 0 && m_fileNames.contains(QFile::decodeName(event->name))))
                        relevant = true;
                    // Records vary in length; len includes the padding after the name.
                    offset += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
            if (relevant) {
                last = Clock::now();
                if (!pending)
                    first = last;
                pending = true;
                // A long write (our own change to a million photos) sends an event per page written: resting for the
                // quiet time lets the kernel fold them into one instead of waking this thread for each.
                pollfd stop = {m_stop, POLLIN, 0};
                const auto rest = std::min<qint64>(
                    m_quietMs, std::chrono::ceil<std::chrono::milliseconds>(dueTime() - Clock::now()).count());
                // Only the stop descriptor is polled here, so new writes stay queued in the
                // kernel. If a signal cuts the rest short, the outer loop waits out the remainder.
                if (rest > 0 && ::poll(&stop, 1, int(rest)) > 0)
                    return;
            }
        }
        if (pending && Clock::now() >= dueTime()) {
            pending = false;
            m_changed();
        }
    }
}

} // namespace PhotosInternal
