/*
 * Kills a child process while it is inside a change to the fixture's library, then checks from
 * this process that titles, keywords and the database file are as they were and that a new change
 * still goes through.
 */
#include "PhotoFixture.h"

#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/internal/Sql.h"

#include <QProcess>

namespace {

TEST(PHCrashSafetyTest, AProcessKilledInTheMiddleOfAChangeLeavesTheLibraryAsBefore)
{
    PhotoFixture f;
    QStringList titlesBefore;
    for (const auto& asset : PHAsset::fetchAssets(f.options()))
        titlesBefore.append(asset->title().value_or("-"));

    QProcess child;
    child.start(QStringLiteral(CRASH_CHILD), {f.library->path()});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    // Output can arrive in pieces, so it is gathered until the whole word is there. The loop also
    // ends when 10 seconds pass without output or the child exits, and the assertion below then
    // fails.
    while (!output.contains("inside") && child.waitForReadyRead(10000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("inside")) << output.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    QStringList titlesAfter;
    for (const auto& asset : PHAsset::fetchAssets(f.options()))
        titlesAfter.append(asset->title().value_or("-"));
    EXPECT_EQ(titlesAfter, titlesBefore);
    EXPECT_TRUE(PHKeyword::fetchKeywords(QStringList{"never"}, f.options()).isEmpty());

    // A separate connection lets SQLite check the file's structure, which equal titles alone would
    // not prove.
    auto db = PhotosInternal::SqlConnection::open(f.library->path() + "/database/Photos.sqlite", false, false, nullptr);
    ASSERT_TRUE(db);
    auto check = db->prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.text(0), "ok");

    // The library takes changes again.
    auto first = PHAsset::fetchAssets(f.options()).firstObject();
    EXPECT_TRUE(f.library->performChangesAndWait([&] { PHAssetChangeRequest::changeRequest(*first)->setTitle(QStringLiteral("Later")); }));
    EXPECT_EQ(PHAsset::fetchAssets({first->localIdentifier()}, f.options()).firstObject()->title(), QStringLiteral("Later"));
}

} // namespace
