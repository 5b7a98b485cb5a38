#include "tools/photolibrary/FileContent.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentMap>

#include <xxhash.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileContent {

namespace {

constexpr size_t kChunk = 1 << 20;

// A file descriptor closed on every path out.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) { }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

int openForReading(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

// Reads up to `size` bytes, retrying short reads; -1 on error.
ssize_t readFully(int fd, char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

bool writeFully(int fd, const char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

std::vector<char>& threadBuffer(int which)
{
    thread_local std::vector<char> buffers[2];
    auto& buffer = buffers[which];
    if (buffer.size() != kChunk)
        buffer.resize(kChunk);
    return buffer;
}

QString reasonOf(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("the file does not exist");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission to read the file is denied");
    case EISDIR:
        return QStringLiteral("it is a folder");
    default:
        return QStringLiteral("the file cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// Copies the rest of `in` to `out` in the kernel when it can, else through a buffer.
bool copyData(int in, int out, qint64 size)
{
    qint64 left = size;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(std::min<qint64>(left, 1 << 30)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            break; // not between these two files: copy through a buffer
        }
        if (n == 0)
            return true; // the file got shorter meanwhile: what is there is copied
        left -= n;
    }
    if (left <= 0)
        return true;
    std::vector<char>& buffer = threadBuffer(0);
    for (;;) {
        const ssize_t n = readFully(in, buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeFully(out, buffer.data(), size_t(n)))
            return false;
    }
}

} // namespace

QString key(const QString& path, QString* error)
{
    Fd fd(openForReading(path));
    if (fd.fd < 0) {
        if (error)
            *error = reasonOf(errno);
        return {};
    }
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) {
        if (error)
            *error = QStringLiteral("out of memory");
        return {};
    }
    std::vector<char>& buffer = threadBuffer(0);
    qint64 size = 0;
    for (;;) {
        const ssize_t n = readFully(fd.fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (error)
                *error = reasonOf(errno);
            return {};
        }
        if (n == 0)
            break;
        XXH3_128bits_update(state.get(), buffer.data(), size_t(n));
        size += n;
    }
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state.get()));
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest).toHex();
    return QString::number(size) + QLatin1String(":xxh128:") + QString::fromLatin1(hex);
}

bool same(const QString& a, const QString& b)
{
    Fd first(openForReading(a));
    Fd second(openForReading(b));
    struct stat sa, sb;
    if (first.fd < 0 || second.fd < 0 || ::fstat(first.fd, &sa) != 0 || ::fstat(second.fd, &sb) != 0
        || sa.st_size != sb.st_size)
        return false;
    std::vector<char>& one = threadBuffer(0);
    std::vector<char>& two = threadBuffer(1);
    for (;;) {
        const ssize_t n = readFully(first.fd, one.data(), one.size());
        const ssize_t m = readFully(second.fd, two.data(), two.size());
        if (n < 0 || n != m || std::memcmp(one.data(), two.data(), size_t(n)) != 0)
            return false;
        if (n == 0)
            return true;
    }
}

bool copy(const QString& source, const QString& target, unsigned mode, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0)
        return fail(reasonOf(errno));
    const QByteArray targetName = QFile::encodeName(target);
    Fd out(::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777));
    if (out.fd < 0)
        return fail(QStringLiteral("cannot write into the library (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // A clone shares the blocks where the file system can; otherwise the data is copied.
    const bool copied = ::ioctl(out.fd, FICLONE, in.fd) == 0 || copyData(in.fd, out.fd, info.st_size);
    // The disk starts on this file now, while the next ones are copied, rather than once the page cache is full:
    // by the time the copies must be on the disk (durable()) little is left to write.
    if (copied)
        ::sync_file_range(out.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    const bool finished = copied && ::fchmod(out.fd, mode & 0777) == 0 && ::futimens(out.fd, times) == 0;
    const int savedErrno = errno;
    if (::close(out.release()) != 0 || !finished) {
        ::unlink(targetName.constData());
        return fail(QStringLiteral("cannot copy it into the library (%1)")
                        .arg(QString::fromLocal8Bit(std::strerror(finished ? errno : savedErrno))));
    }
    return true;
}

bool durable(const QStringList& paths, QString* error)
{
    // Each sync mostly waits for writes already under way; side by side, the file system commits many at once.
    std::mutex mutex;
    QString firstError;
    QtConcurrent::blockingMap(paths, [&](const QString& path) {
        Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        // Some file systems cannot sync a folder (or anything); there is nothing to wait for there.
        if (fd.fd >= 0 && (::fsync(fd.fd) == 0 || errno == EINVAL || errno == EOPNOTSUPP))
            return;
        const QString why = QStringLiteral("%1 cannot be written to the disk (%2)")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        std::lock_guard lock(mutex);
        if (firstError.isEmpty())
            firstError = why;
    });
    if (error && !firstError.isEmpty())
        *error = firstError;
    return firstError.isEmpty();
}

} // namespace FileContent
