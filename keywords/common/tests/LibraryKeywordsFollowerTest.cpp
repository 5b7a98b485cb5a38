/*
 * Adds keywords to the managed library and checks that the follower's fetch comes to hold them.
 * One test writes after start() has returned; the other uses a subclass that writes during
 * start(), between the first fetch and the moment it would be adopted, which forces a second
 * fetch.
 */
#include "keywords/common/LibraryKeywordsFollower.h"

#include "library/tests/CollectionTestSupport.h"
#include "library/tests/ManagedLibrary.h"
#include "platform/photos/PHKeywordChangeRequest.h"

#include <QSignalSpy>
#include <QUuid>

#include <utility>

#include <gtest/gtest.h>

namespace {

QString uniqueTitle(const char* stem)
{
    // The tests share one library instance, so a random part keeps a title added by another test
    // from matching.
    return QStringLiteral("%1 %2").arg(QLatin1String(stem), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

bool addKeyword(const QString& title)
{
    return ManagedLibrary::instance().library()->performChangesAndWait(
        [&] { PHKeywordChangeRequest::creationRequestForKeyword()->setTitle(title); });
}

bool holds(const PHFetchResult<PHKeyword>& keywords, const QString& title)
{
    for (const PHKeywordPtr& keyword : keywords.allObjects())
        if (keyword->title() == title)
            return true;
    return false;
}

// Another writer adds a keyword right after the follower's first read, and the library hands that change to every
// observer registered by then before the follower goes on.
class WrittenRightAfterTheRead : public LibraryKeywordsFollower {
public:
    const QString title = uniqueTitle("Written in the gap");

protected:
    PHFetchResult<PHKeyword> readKeywords() const override
    {
        PHFetchResult<PHKeyword> read = LibraryKeywordsFollower::readKeywords();
        // The flag is set before the write, so only the first read opens the gap; the repeated
        // read returns at once and lets the loop in start() end.
        if (std::exchange(m_written, true))
            return read;
        auto witness = std::make_shared<CountingLibraryObserver>();
        ManagedLibrary::instance().library()->registerChangeObserver(witness);
        EXPECT_TRUE(addKeyword(title));
        EXPECT_TRUE(pumpUntil([&] { return witness->heard.load() > 0; }));
        ManagedLibrary::instance().library()->unregisterChangeObserver(witness.get());
        // This fetch predates the write and lacks the title, so the follower must not settle for
        // it.
        return read;
    }

private:
    mutable bool m_written = false;
};

TEST(LibraryKeywordsFollowerTest, FollowsKeywordsAddedAfterItStarted)
{
    LibraryKeywordsFollower follower;
    ASSERT_TRUE(follower.start());
    const QString title = uniqueTitle("Added later");
    EXPECT_FALSE(holds(follower.keywordsFetchResult(), title));
    QSignalSpy changed(&follower, &LibraryKeywordsFollower::changed);
    ASSERT_TRUE(addKeyword(title));
    ASSERT_TRUE(pumpUntil([&] { return holds(follower.keywordsFetchResult(), title); }));
    // The follower stores the fetch and emits within one main-thread call, so by the time the
    // title is seen the signal has been counted.
    EXPECT_GE(changed.count(), 1);
}

TEST(LibraryKeywordsFollowerTest, AKeywordWrittenRightAfterTheReadIsNotLost)
{
    WrittenRightAfterTheRead follower;
    ASSERT_TRUE(follower.start());
    pumpEvents();
    EXPECT_TRUE(holds(follower.keywordsFetchResult(), follower.title))
        << "the change committed between the read and the registration reached the follower";
    // And it goes on following.
    const QString later = uniqueTitle("Added later");
    ASSERT_TRUE(addKeyword(later));
    ASSERT_TRUE(pumpUntil([&] { return holds(follower.keywordsFetchResult(), later); }));
    EXPECT_TRUE(holds(follower.keywordsFetchResult(), follower.title));
}

} // namespace
