#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QThread>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/stat.h>

namespace {

// A later start runs in another thread here, so this thread's event loop can answer it; the thread tells the loop
// when it is done, and the loop runs until then (a minute at most, as a guard against a start that never returns).
class LaterStart {
public:
    LaterStart(const QString& folder, const QStringList& urls)
        : m_role(std::async(std::launch::async, [this, folder, urls] {
              SingleInstance later(folder);
              const SingleInstance::Role role = later.start(urls);
              QMetaObject::invokeMethod(&m_loop, "quit", Qt::QueuedConnection);
              return role;
          }))
    {
    }
    SingleInstance::Role role()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(60000);
        if (m_role.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            m_loop.exec();
        EXPECT_TRUE(guard.isActive()) << "the later start did not end within a minute";
        return m_role.get();
    }

private:
    QEventLoop m_loop;
    std::future<SingleInstance::Role> m_role;
};

TEST(SingleInstance, ALaterStartHandsOverAndTheFirstStays)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("instance"));
    SingleInstance first(folder);
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    ASSERT_TRUE(first.isListening());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    QSignalSpy urls(&first, &SingleInstance::urlReceived);

    LaterStart plain(folder, {});
    EXPECT_EQ(plain.role(), SingleInstance::Role::HandedOver);
    EXPECT_EQ(activations.count(), 1);

    // A URL cannot smuggle in a line of its own.
    LaterStart withURL(folder, {QStringLiteral("morvane://settings?k=showHelpOnLaunch&v=yes"),
                                QStringLiteral("morvane://x\nactivate")});
    EXPECT_EQ(withURL.role(), SingleInstance::Role::HandedOver);
    ASSERT_EQ(urls.count(), 2);
    EXPECT_EQ(urls.at(0).at(0).toString(), QStringLiteral("morvane://settings?k=showHelpOnLaunch&v=yes"));
    EXPECT_FALSE(urls.at(1).at(0).toString().contains(QLatin1Char('\n')));
    EXPECT_EQ(activations.count(), 1);
    EXPECT_TRUE(first.isListening());
}

// A quitting instance no longer answers but keeps its lock until its process ends: a start meanwhile neither hands
// over to it nor runs beside it, but waits, and runs as the one instance once the lock is free.
TEST(SingleInstance, AStartWhileTheFirstIsQuittingWaitsForItsEnd)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("instance"));
    SingleInstance first(folder);
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    first.stopListening();
    EXPECT_FALSE(first.isListening());
    std::unique_ptr<QLockFile> held = first.takeLock();
    ASSERT_TRUE(held);

    // In a thread of Qt's own, as the start's main thread is: it waits in an event loop.
    std::atomic<bool> started = false;
    std::atomic<bool> done = false;
    SingleInstance::Role role = SingleInstance::Role::Failed;
    bool listening = false;
    std::unique_ptr<QThread> later(QThread::create([&] {
        SingleInstance instance(folder);
        started = true;
        role = instance.start({});
        listening = instance.isListening();
        done = true;
    }));
    later->start();
    while (!started)
        QThread::msleep(1);
    QThread::msleep(300);
    EXPECT_FALSE(done) << "it waits";
    held.reset(); // the first process ends
    ASSERT_TRUE(later->wait(9000));
    EXPECT_EQ(role, SingleInstance::Role::Primary);
    EXPECT_TRUE(listening);
}

TEST(SingleInstance, ASocketLeftByACrashedStartIsReplaced)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("instance"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // What a crashed start leaves: a lock naming a process that is gone, a socket nobody listens on.
        QFile lock(folder + QStringLiteral("/instance.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("999999999\nMorvane\n\n");
        QFile stale(folder + QStringLiteral("/instance.socket"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance restarted(folder);
    EXPECT_EQ(restarted.start({}), SingleInstance::Role::Primary);
    EXPECT_TRUE(restarted.isListening());
}

TEST(SingleInstance, AFolderOthersMayEnterIsNotUsed)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    SingleInstance instance(folder);
    EXPECT_EQ(instance.start({}), SingleInstance::Role::Primary);
    EXPECT_FALSE(instance.isListening());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/instance.socket")));
}

} // namespace
