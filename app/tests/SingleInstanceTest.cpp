#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

namespace {

// A later start runs in another thread here, so this thread's event loop can answer it.
std::future<SingleInstance::Role> startLater(const QString& folder, const QStringList& urls)
{
    return std::async(std::launch::async, [folder, urls] {
        SingleInstance later(folder);
        return later.start(urls);
    });
}

SingleInstance::Role waitFor(std::future<SingleInstance::Role>& role)
{
    while (role.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QTest::qWait(10);
    return role.get();
}

TEST(SingleInstance, ALaterStartHandsOverAndTheFirstStays)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("instance"));
    SingleInstance first(folder);
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    ASSERT_TRUE(first.isListening());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    QSignalSpy urls(&first, &SingleInstance::urlReceived);

    auto plain = startLater(folder, {});
    EXPECT_EQ(waitFor(plain), SingleInstance::Role::HandedOver);
    EXPECT_EQ(activations.count(), 1);

    // A URL cannot smuggle in a line of its own.
    auto withURL = startLater(folder, {QStringLiteral("morvane://settings?k=showHelpOnLaunch&v=yes"),
                                       QStringLiteral("morvane://x\nactivate")});
    EXPECT_EQ(waitFor(withURL), SingleInstance::Role::HandedOver);
    ASSERT_EQ(urls.count(), 2);
    EXPECT_EQ(urls.at(0).at(0).toString(), QStringLiteral("morvane://settings?k=showHelpOnLaunch&v=yes"));
    EXPECT_FALSE(urls.at(1).at(0).toString().contains(QLatin1Char('\n')));
    EXPECT_EQ(activations.count(), 1);
    EXPECT_TRUE(first.isListening());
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
