#include "platform/services/VTUpdater.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Delegate : VTUpdaterDelegate {
    void updaterDidFinishCheckingForUpdates(VTUpdater*) override { ++finished; }
    void updaterDidFailWithError(VTUpdater*, const QString&, bool) override { ++failed; }
    int finished = 0;
    int failed = 0;
};

TEST(VTUpdater, ACheckReportsNoUpdateAsynchronously)
{
    VTUpdater updater;
    Delegate delegate;
    updater.setDelegate(&delegate);
    updater.start();
    EXPECT_TRUE(updater.isStarted());
    updater.checkForUpdates(nullptr);
    EXPECT_EQ(updater.checkCount(), 1);
    EXPECT_EQ(delegate.finished, 0);
    for (int wait = 0; wait < 100 && delegate.finished == 0; ++wait)
        QTest::qWait(5);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(delegate.failed, 0);
}

} // namespace
