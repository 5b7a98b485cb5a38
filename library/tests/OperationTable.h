#pragma once

// The table shape the structure operations' tests share: how to run one operation and how the library looks
// before and after it, and the one test every row goes through (change, undo, redo under the action name).

#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "library/tests/OperationSupport.h"
#include "platform/core/UndoManager.h"
#include "platform/photos/PHLibraryBuilder.h"

#include <QSet>

#include <algorithm>

struct Scenario {
    std::function<void(UndoManager*)> perform;
    std::function<bool()> isChanged;
    std::function<bool()> isOriginal;
};

struct OperationCase {
    const char* name;
    const char* actionName; // null: the undo action is not named
    std::function<Scenario()> make;
};

inline std::string caseName(const ::testing::TestParamInfo<OperationCase>& info) { return info.param.name; }

// The photo's keyword titles as the library has them now, sorted.
inline QStringList keywordTitles(const PHAssetPtr& photo)
{
    const PHAssetPtr now = current(photo);
    const QSet<QString> set = now ? PHAssetExtension::morvaneFetchKeywordTitles(*now).value_or(QSet<QString>())
                                  : QSet<QString>();
    QStringList titles(set.begin(), set.end());
    titles.sort();
    return titles;
}

inline std::vector<PHKeywordPtr> keywordsTitled(const QString& title)
{
    return PHKeyword::fetchKeywords(QStringList{title}, PhotoLibraryManager::makeFetchOptions()).allObjects();
}

// Titles unique per test, since every test shares one library.
inline QString unique(const QString& stem)
{
    static int counter = 0;
    return QStringLiteral("%1 #%2").arg(stem).arg(++counter);
}

inline PHKeywordPtr addKeyword(const QString& title, const std::optional<QString>& shortcut = std::nullopt)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    const QString id = builder.addKeyword(title, shortcut);
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    return PHKeyword::fetchKeywordsWithLocalIdentifiers({id}, PhotoLibraryManager::makeFetchOptions()).firstObject();
}

// Runs the operation, waits for it, then undoes and redoes it twice over, checking the action names throughout.
// Operations that register outside the task list (unnamed) are waited for through the engine's change queue.
inline void changeUndoRedo(const OperationCase& c)
{
    const Scenario s = c.make();
    ASSERT_TRUE(s.isOriginal());
    UndoManager undoManager;
    const QString name = c.actionName ? QString::fromUtf8(c.actionName) : QString();
    const auto settle = [&] {
        if (c.actionName)
            return waitForNewestTask();
        // An empty change queues behind the operation's change, so its completion has run (the task is ready)
        // once this returns.
        PhotoLibraryManager::photoLibrary()->performChangesAndWait([] {});
        pumpEvents(10);
        return true;
    };

    s.perform(&undoManager);
    EXPECT_EQ(undoManager.undoActionName(), name);
    ASSERT_TRUE(pumpUntil(s.isChanged));
    ASSERT_TRUE(settle());
    pumpEvents();

    for (int round = 0; round < 2; ++round) {
        undoManager.undo();
        EXPECT_EQ(undoManager.redoActionName(), name);
        EXPECT_FALSE(undoManager.canUndo());
        EXPECT_TRUE(pumpUntil(s.isOriginal)) << "undo, round " << round;
        ASSERT_TRUE(settle());
        pumpEvents();

        undoManager.redo();
        EXPECT_EQ(undoManager.undoActionName(), name);
        EXPECT_FALSE(undoManager.canRedo());
        EXPECT_TRUE(pumpUntil(s.isChanged)) << "redo, round " << round;
        ASSERT_TRUE(settle());
        pumpEvents();
    }
}

// Photos that carry one and the same keyword (a fixture's photos otherwise get a keyword each).
inline AssetList photosSharingKeyword(const QString& title, int count)
{
    const PHKeywordPtr keyword = addKeyword(title);
    AssetList photos = ManagedLibrary::instance().addPhotos(count);
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    for (const PHAssetPtr& photo : photos)
        builder.addKeywordsToAsset(photo->localIdentifier(), {keyword->localIdentifier()});
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    return photos;
}
