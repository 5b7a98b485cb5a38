/*
 * Records a crash in a small marker file and turns it into a JSON report in the outbox at the next
 * start. setDataFolder() must come before start(), which handles the previous run's marker, checks
 * the outbox, picks this run's event id, installs the signal handler and last tells the caller
 * about the previous run. The event id links marker, report and feedback. The state is global and
 * has no lock of its own.
 */
#include "platform/services/TelvorClient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <array>
#include <optional>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the handler and required by readMarker(); a change to this text makes markers left by
// an earlier run unreadable.
constexpr char markerHeader[] = "morvane-crash-marker 1\n";
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

QString folder;
bool started = false;
QString eventId;

// Filled before the handler is installed; the handler only reads them.
std::array<char, 4096> markerPathBuffer{};
// 32 hexadecimal digits and the terminating null.
std::array<char, 33> eventIdBuffer{};
// The handler runs on this memory, since after a stack overflow the normal stack has no room left
// for it.
std::array<char, 64 * 1024> alternateStack{};

void writeAll(int fd, const char* text, size_t length)
{
    // write() may take fewer bytes than asked, so the loop continues with the rest; an error or
    // zero ends it.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

// Only async-signal-safe calls from here on: open, write, close, sigaction, raise.
void crashHandler(int signal)
{
    const int fd = ::open(markerPathBuffer.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeAll(fd, markerHeader, sizeof markerHeader - 1);
        writeAll(fd, "event ", 6);
        writeAll(fd, eventIdBuffer.data(), 32);
        char number[16];
        int length = 0;
        // Digits come out last first, as 10 is stored as '0', '1', and the loop below writes them
        // backwards. Formatting by hand avoids printf functions, which are not async-signal-safe.
        for (int value = signal; value > 0 && length < 15; value /= 10)
            number[length++] = char('0' + value % 10);
        writeAll(fd, "\nsignal ", 8);
        for (int i = length - 1; i >= 0; --i)
            writeAll(fd, &number[i], 1);
        writeAll(fd, "\n", 1);
        ::close(fd);
    }
    // Let the system end the process as the signal would have.
    struct sigaction fallback = {};
    // The signal is blocked while its handler runs, so the raised one stays pending and takes the
    // default action once the handler returns.
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void installHandler()
{
    stack_t stack = {};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_handler = crashHandler;
    ::sigemptyset(&action.sa_mask);
    // SA_ONSTACK selects the alternate stack set above; SA_RESETHAND restores the default action
    // on entry, so the handler is not entered twice for one signal.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signal : crashSignals)
        ::sigaction(signal, &action, nullptr);
}

void logLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Moves a file that cannot be read out of the way, so that it is neither read again nor lost.
void moveAside(const QString& path)
{
    // The new ending also takes the file out of the "*.json" listings: "a.json" becomes
    // "a.json.unreadable-" and the time in milliseconds.
    const QString aside = QStringLiteral("%1.unreadable-%2").arg(path).arg(QDateTime::currentMSecsSinceEpoch());
    QFile::rename(path, aside);
    logLine(QStringLiteral("Crash reporting: moved the unreadable file %1 aside to %2.").arg(path, aside));
}

// Event ids become file names in the outbox, so the pattern admits no slashes or dots.
bool isEventId(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(text).hasMatch();
}

struct Marker {
    QString eventId;
    int signal = 0;
};

// Reads the lines in any order and skips unknown ones. A missing event or signal line leaves an
// empty id or 0, and the marker is refused.
std::optional<Marker> readMarker(const QByteArray& contents)
{
    if (!contents.startsWith(markerHeader))
        return std::nullopt;
    Marker marker;
    // sizeof counts the terminating null, hence the minus one, here and in the handler.
    const QList<QByteArray> lines = contents.mid(int(sizeof markerHeader - 1)).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("event "))
            marker.eventId = QString::fromLatin1(line.mid(6));
        else if (line.startsWith("signal "))
            marker.signal = line.mid(7).toInt();
    }
    if (!isEventId(marker.eventId) || marker.signal <= 0)
        return std::nullopt;
    return marker;
}

bool writeJSON(const QString& path, const QJsonObject& object)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson());
    return file.commit();
}

// Moves aside entries that are not a JSON object with a valid event id. The pattern matches
// reports and feedback files alike, as both end in ".json" and carry "event_id". A file that
// cannot be opened stays where it is.
void checkOutbox()
{
    QDir outbox(TelvorClient::outboxFolder());
    for (const QString& name : outbox.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        file.close();
        if (!document.isObject() || !isEventId(document.object().value(QStringLiteral("event_id")).toString()))
            moveAside(outbox.filePath(name));
    }
}

} // namespace

namespace TelvorClient {

void setDataFolder(const QString& dataFolder)
{
    folder = dataFolder;
}

QString dataFolder()
{
    return folder;
}

QString markerPath()
{
    return folder + QStringLiteral("/crash.marker");
}

QString outboxFolder()
{
    return folder + QStringLiteral("/Outbox");
}

bool start(const TelvorOptions& options)
{
    // A second call returns false and changes nothing; so does a call without a dsn or data
    // folder.
    if (started || options.dsn.isEmpty() || folder.isEmpty())
        return false;
    started = true;
    QDir().mkpath(outboxFolder());
    // Limits the folder to its owner, as reports and feedback with names and e-mail addresses are
    // kept below it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The previous run's marker, before this run may write its own.
    std::optional<Marker> previous;
    QFile marker(markerPath());
    if (marker.exists()) {
        if (marker.open(QIODevice::ReadOnly)) {
            // The limit bounds what a damaged file can make this read; a marker with a two-digit
            // signal takes 72 bytes.
            previous = readMarker(marker.read(4096));
            marker.close();
        }
        if (previous) {
            QJsonObject report{{QStringLiteral("event_id"), previous->eventId},
                               {QStringLiteral("signal"), previous->signal},
                               {QStringLiteral("environment"), options.environment},
                               {QStringLiteral("found"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
            writeJSON(QStringLiteral("%1/%2.json").arg(outboxFolder(), previous->eventId), report);
            QFile::remove(markerPath());
        } else {
            moveAside(markerPath());
        }
    }
    // Runs after the report is written, so the new report is checked too.
    checkOutbox();

    eventId = QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray path = QFile::encodeName(markerPath());
    // The strict comparison leaves room for the null: a path of 4095 bytes fits, while one of 4096
    // leaves the handler uninstalled and start() still succeeds.
    if (options.enableCrashHandler && size_t(path.size()) < markerPathBuffer.size()) {
        // Both buffers must be complete before installHandler(), because a crash may come right
        // after it and the handler cannot build strings itself.
        std::memcpy(markerPathBuffer.data(), path.constData(), size_t(path.size()) + 1);
        std::memcpy(eventIdBuffer.data(), eventId.toLatin1().constData(), 33);
        installHandler();
    }
    // Called last, when started is already set, so the callback can pass the previous id straight
    // to captureFeedback(). Without a readable marker it gets false and an empty id.
    if (options.lastRunHandler)
        options.lastRunHandler(previous.has_value(), previous ? previous->eventId : QString());
    return true;
}

bool isStarted()
{
    return started;
}

QString currentEventId()
{
    return eventId;
}

bool captureFeedback(const QString& message, const QString& name, const QString& email, const QString& source,
                     const QString& forEvent)
{
    if (!started || !isEventId(forEvent))
        return false;
    const QJsonObject feedback{{QStringLiteral("event_id"), forEvent},
                               {QStringLiteral("message"), message},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("email"), email},
                               {QStringLiteral("source"), source}};
    // Named after the event, so a second feedback for the same event replaces the first.
    return writeJSON(QStringLiteral("%1/%2.feedback.json").arg(outboxFolder(), forEvent), feedback);
}

QStringList outboxEntries()
{
    // Sorting by time puts the newest first; reversed, the oldest entry leads.
    return QDir(outboxFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Time | QDir::Reversed);
}

void resetForTesting()
{
    // Allows another start(). The data folder and any installed signal handlers stay as they are.
    started = false;
    eventId.clear();
}

} // namespace TelvorClient
