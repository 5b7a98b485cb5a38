/*
 * Runs the hot key controller against the managed test library. Each test adds its keywords,
 * creates the controller through start(), waits until the table holds the expected characters, and
 * then hands key events straight to the controller. The fixture's callback notes each title in
 * applied and returns answer, so a test sees both what was applied and how a refusal comes back.
 * Keywords have to be added before start(), and each test takes new characters because the library
 * is shared.
 */
#include "keywords/views/hotkeys/KeywordHotKeyController.h"

#include "ui/base/MorvaneDefaults.h"
#include "library/tests/OperationSupport.h"
#include "platform/defaults/UserDefaults.h"

#include <QKeyEvent>

namespace {

constexpr int kGuardMs = 30000;

// A keyword of the test library with a shortcut; each test uses characters of its own.
PHKeywordPtr addKeyword(const QString& title, const std::optional<QString>& shortcut)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    const QString id = builder.addKeyword(title, shortcut);
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    return PHKeyword::fetchKeywordsWithLocalIdentifiers({id}, PhotoLibraryManager::makeFetchOptions()).firstObject();
}

// A character no other run of these tests used, so repeated runs do not meet each other's shortcuts.
QString freshCharacter()
{
    // Counts up from U+4E00 for the life of the process: the first call gives U+4E00, the second
    // U+4E01. These characters fit one QChar and form one grapheme each, as a shortcut must.
    static int next = 0;
    return QString(QChar(char16_t(0x4E00 + next++)));
}

QKeyEvent press(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text);
}

class KeywordHotKeyControllerTest : public ::testing::Test {
protected:
    // The setting is shared by all tests and one of them turns it off, so it is switched on before
    // and after each test.
    KeywordHotKeyControllerTest() { MorvaneDefaults::standard().setKeywordHotKeysEnabled(true); }
    ~KeywordHotKeyControllerTest() override
    {
        // Lets library changes a test started finish before the next test begins.
        pumpUntil(allChangesComplete, kGuardMs);
        MorvaneDefaults::standard().setKeywordHotKeysEnabled(true);
    }

    // Made once the test's keywords are in the library: the controller reads them as it starts.
    KeywordHotKeyController& start()
    {
        made = std::make_unique<KeywordHotKeyController>([this](const PHKeywordPtr& keyword) {
            applied << keyword->title().value_or(QString());
            return answer;
        });
        return *made;
    }

    // What the callback returns to the controller: false plays a viewer that refuses the keyword.
    bool answer = true;
    QStringList applied;
    std::unique_ptr<KeywordHotKeyController> made;
};

TEST_F(KeywordHotKeyControllerTest, APlainShortcutAppliesItsKeywordAndIsConsumed)
{
    const QString q = freshCharacter();
    addKeyword(QStringLiteral("Quay"), q);
    KeywordHotKeyController& controller = start();
    ASSERT_TRUE(pumpUntil([&] { return controller.keywords() && controller.keywords()->contains(q); }, kGuardMs));
    // The key code is 0, so the match can come only from the typed text.
    QKeyEvent plain = press(0, q);
    EXPECT_TRUE(controller.handleKeyDown(&plain));
    EXPECT_EQ(applied, QStringList{QStringLiteral("Quay")});

    QKeyEvent shifted = press(0, q, Qt::ShiftModifier);
    EXPECT_FALSE(controller.handleKeyDown(&shifted));
    answer = false;
    EXPECT_FALSE(controller.handleKeyDown(&plain)) << "the viewer refused: the key goes on";
    // Two calls reached the callback, the accepted press and the refused one. The press with Shift
    // never got that far.
    EXPECT_EQ(applied.size(), 2);
}

TEST_F(KeywordHotKeyControllerTest, TurnedOffNothingMatchesAndTheTableIsKept)
{
    const QString w = freshCharacter();
    addKeyword(QStringLiteral("Wharf"), w);
    KeywordHotKeyController& controller = start();
    ASSERT_TRUE(pumpUntil([&] { return controller.keywords() && controller.keywords()->contains(w); }, kGuardMs));
    MorvaneDefaults::standard().setKeywordHotKeysEnabled(false);
    QKeyEvent plain = press(0, w);
    EXPECT_FALSE(controller.handleKeyDown(&plain));
    EXPECT_FALSE(controller.wouldHandleKeyDown(plain));
    // No wait follows: the match returns at once, because the table was kept while the keys were
    // off.
    MorvaneDefaults::standard().setKeywordHotKeysEnabled(true);
    EXPECT_TRUE(controller.wouldHandleKeyDown(plain));
    // wouldHandleKeyDown only asks, so the positive answer above must not have applied the
    // keyword.
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(KeywordHotKeyControllerTest, TheTableFollowsShortcutChangesInTheLibrary)
{
    const QString x = freshCharacter();
    const QString y = freshCharacter();
    const PHKeywordPtr first = addKeyword(QStringLiteral("First"), x);
    // Both keywords carry the same character, so the second stays hidden behind the first until
    // the first gives it up.
    const PHKeywordPtr second = addKeyword(QStringLiteral("Second"), x);
    KeywordHotKeyController& controller = start();
    ASSERT_TRUE(pumpUntil([&] { return controller.keywords() && controller.keywords()->contains(x); }, kGuardMs));
    EXPECT_EQ(controller.keywords()->value(x)->localIdentifier(), first->localIdentifier()) << "first in fetch order";
    // The table follows some time after this call, hence the wait for the other keyword to appear
    // under the old character.
    PhotoLibraryManager::setKeywordShortcut(y, first);
    ASSERT_TRUE(pumpUntil([&] { return controller.keywords()->value(x)->localIdentifier() == second->localIdentifier(); },
                          kGuardMs))
        << "the other keyword takes the shortcut over";
    EXPECT_EQ(controller.keywords()->value(y)->localIdentifier(), first->localIdentifier());
}

} // namespace
