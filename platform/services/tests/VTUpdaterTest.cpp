/*
 * Runs one check for an updater without a feed and one for an updater with a feed, and compares
 * the failure its delegate records. Both outcomes are counted, so a wrong "finished" answer would
 * show as well as a missing failure.
 */
#include "platform/services/VTUpdater.h"
#include "platform/testing/EventPump.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Delegate : VTUpdaterDelegate {
    void updaterDidFinishCheckingForUpdates(VTUpdater*) override { ++finished; }
    void updaterDidFailWithError(VTUpdater*, const QString& error, bool userInitiated) override
    {
        ++failed;
        message = error;
        byUser = userInitiated;
    }
    int finished = 0;
    int failed = 0;
    QString message;
    bool byUser = false;
};

// Nothing is checked, so a check never says that there is no update: it fails, later, saying why.
TEST(VTUpdater, ACheckSaysAsynchronouslyThatUpdatesAreNotChecked)
{
    const struct {
        const char* feed;
        const char* message;
    } cases[] = {
        {"", "Updates are not checked in this build of Morvane: it has no update feed."},
        {"https://updates.example/feed.xml",
         "Updates are not checked in this build of Morvane: it cannot read the update feed "
         "https://updates.example/feed.xml."},
    };
    for (const auto& c : cases) {
        VTUpdater updater;
        // An empty text makes an empty URL, which selects the "no update feed" message; the other
        // row's URL must reappear in its message.
        updater.setFeedURL(QUrl(QString::fromLatin1(c.feed)));
        Delegate delegate;
        updater.setDelegate(&delegate);
        updater.start();
        EXPECT_TRUE(updater.isStarted());
        updater.checkForUpdates(nullptr);
        // The check is counted within the call, while the failure waits in the main loop until
        // pumpUntil runs it.
        EXPECT_EQ(updater.checkCount(), 1);
        EXPECT_EQ(delegate.failed, 0);
        ASSERT_TRUE(pumpUntil([&] { return delegate.failed == 1; }));
        EXPECT_EQ(delegate.finished, 0);
        EXPECT_EQ(delegate.message, QString::fromLatin1(c.message));
        EXPECT_TRUE(delegate.byUser);
    }
}

} // namespace
