#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One Morvane per user: the first start holds a lock and listens on a socket in a folder only its user may use; a
// later start hands over what it was asked to open (or only asks to be shown) and ends. A lock left by a crashed
// start is taken over; a socket or folder of another user is never used. A quitting instance stops listening but
// keeps the lock until its process ends: a start meanwhile waits for it and then runs as the one instance.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,     // this process runs the application (listening, unless the folder was unsafe)
        HandedOver,  // the running instance took the request; this process should end with success
        Failed,      // another instance holds the lock but did not answer
    };

    // The folder for the lock and the socket: $XDG_RUNTIME_DIR/morvane, else /tmp/morvane-<uid>.
    static QString defaultFolder();

    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Answers each handed-over URL: an empty line when it was handled, else the line the sender prints. Without a
    // handler every URL is only announced through urlReceived.
    using URLHandler = std::function<QString(const QString& url)>;
    void setURLHandler(URLHandler handler) { m_urlHandler = std::move(handler); }

    // `urls` are handed over to a running instance; none asks it only to show its window.
    Role start(const QStringList& urls);
    // After a hand-over: the running instance's answers to the URLs that failed, one line each.
    QStringList replies() const { return m_replies; }
    bool isListening() const;
    // Quitting: the socket goes, the lock stays.
    void stopListening();
    // The lock, for the caller to hold until the process ends (null when none was taken).
    std::unique_ptr<QLockFile> takeLock();
    QString socketPath() const;

signals:
    void activationRequested();
    void urlReceived(const QString& url);

private:
    bool prepareFolder();
    Role handOver(const QStringList& urls);
    void listen();
    void acceptConnection();
    void readRequest(QLocalSocket* socket);

    QString m_folder;
    URLHandler m_urlHandler;
    QStringList m_replies;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
