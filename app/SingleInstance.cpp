#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int handOverTimeout = 10000;
// Room for a few URLs of the longest argument the system passes; a longer request is dropped.
constexpr qint64 maximumRequest = 4 * 1024 * 1024;
const QByteArray activateLine = QByteArrayLiteral("activate");
const QByteArray urlPrefix = QByteArrayLiteral("url ");
const QByteArray replyLine = QByteArrayLiteral("ok\n");
const QByteArray errorPrefix = QByteArrayLiteral("error ");

// The answer ends with a line "ok"; the lines before it are the failures.
bool isCompleteReply(const QByteArray& reply)
{
    return reply == replyLine || reply.endsWith('\n' + replyLine);
}

void printLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// A folder of ours, not a link, that nobody else may enter.
bool isPrivateFolder(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool isOurSocket(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

bool peerIsOurUser(const QLocalSocket* socket)
{
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

QString SingleInstance::defaultFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(QFile::decodeName(runtime)))
        return QFile::decodeName(runtime) + QStringLiteral("/morvane");
    return QStringLiteral("/tmp/morvane-%1").arg(::getuid());
}

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::socketPath() const
{
    return m_folder + QStringLiteral("/instance.socket");
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::stopListening()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

std::unique_ptr<QLockFile> SingleInstance::takeLock() { return std::move(m_lock); }

bool SingleInstance::prepareFolder()
{
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(m_folder);
}

SingleInstance::Role SingleInstance::start(const QStringList& urls)
{
    if (!prepareFolder()) {
        printLine(QStringLiteral("The folder %1 is not private; running without the single-instance check.").arg(m_folder));
        return Role::Primary;
    }
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/instance.lock"));
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Role::Primary;
    }
    m_lock.reset();
    return handOver(urls);
}

void SingleInstance::listen()
{
    // Whatever is left at the path belongs to a crashed start: the lock is ours now.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        printLine(QStringLiteral("Cannot listen at %1: %2").arg(socketPath(), m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::Role SingleInstance::handOver(const QStringList& urls)
{
    QByteArray request;
    if (urls.isEmpty())
        request = activateLine + '\n';
    // The encoded form has no line breaks, so a URL cannot add lines of its own.
    for (const QString& url : urls)
        request += urlPrefix + QUrl(url).toEncoded() + '\n';
    request += '\n';

    // The running instance may still be starting: its socket appears once it listens. The folder is watched from
    // before the first try, so that the socket's arrival between a try and the wait is not missed.
    QFileSystemWatcher folder({m_folder});
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < handOverTimeout) {
        // The running instance may be quitting: once its process has ended, the lock is free and this start runs.
        auto lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/instance.lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            listen();
            return Role::Primary;
        }
        if (isOurSocket(socketPath())) {
            QLocalSocket socket;
            socket.connectToServer(socketPath());
            if (socket.waitForConnected(1000) && peerIsOurUser(&socket)) {
                socket.write(request);
                socket.waitForBytesWritten(1000);
                QByteArray reply;
                while (!isCompleteReply(reply) && socket.waitForReadyRead(handOverTimeout))
                    reply += socket.readAll();
                if (isCompleteReply(reply)) {
                    for (const QByteArray& line : reply.split('\n'))
                        if (line.startsWith(errorPrefix))
                            m_replies.append(QString::fromUtf8(line.mid(errorPrefix.size())));
                    return Role::HandedOver;
                }
            }
        }
        // Tried again when something in the folder changes (the socket is made or replaced).
        QEventLoop wait;
        connect(&folder, &QFileSystemWatcher::directoryChanged, &wait, &QEventLoop::quit);
        // Also every so often: a lock freed by a process that ended is noticed even without a change in the folder.
        QTimer::singleShot(int(std::clamp<qint64>(handOverTimeout - elapsed.elapsed(), 0, 250)), &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    printLine(QStringLiteral("Morvane is already running but does not answer."));
    return Role::Failed;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsOurUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    QByteArray buffered = socket->property("request").toByteArray() + socket->readAll();
    if (buffered.size() > maximumRequest) {
        socket->abort();
        return;
    }
    if (!buffered.endsWith("\n\n") && buffered != "\n") {
        socket->setProperty("request", buffered);
        return;
    }
    socket->setProperty("request", QVariant());
    // The sender waits for the answers, so they are complete before it is sent back.
    QByteArray reply;
    const QList<QByteArray> lines = buffered.split('\n');
    for (const QByteArray& line : lines) {
        if (line == activateLine) {
            emit activationRequested();
        } else if (line.startsWith(urlPrefix)) {
            const QString url = QString::fromUtf8(line.mid(urlPrefix.size()));
            if (!m_urlHandler) {
                emit urlReceived(url);
                continue;
            }
            const QString answer = m_urlHandler(url);
            if (!answer.isEmpty())
                reply += errorPrefix + answer.toUtf8().replace('\n', ' ') + '\n';
        }
    }
    socket->write(reply + replyLine);
    socket->flush();
}
