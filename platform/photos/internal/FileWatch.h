#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

namespace PhotosInternal {

// Watches some files of one folder and calls `changed` on its own thread once a burst of writes to them has
// settled (no further write for `quietMs`, or `longestMs` after the first). A thread asleep in the kernel while
// nothing is written, so it costs nothing when idle. Without kernel support it watches nothing.
class FileWatch {
public:
    FileWatch(const QString& folder, const QStringList& fileNames, std::function<void()> changed, int quietMs = 10,
              int longestMs = 50);
    ~FileWatch(); // stops; `changed` is not running once this returns
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    bool isWatching() const { return m_thread.joinable(); }

private:
    void run();

    QStringList m_fileNames;
    std::function<void()> m_changed;
    int m_quietMs;
    int m_longestMs;
    int m_inotify = -1;
    int m_stop = -1;
    std::thread m_thread;
};

} // namespace PhotosInternal
