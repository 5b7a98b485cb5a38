/*
 * Drives the keyword field in a real window, with key presses, focus changes and the completion
 * list, over photos in a managed library. What is typed stays a pending edit until focus leaves,
 * Tab takes a completion or other items are set. The controller then calls the delegate, which
 * records the call and edits the library through the undo manager. Recorded calls can be checked
 * at once, but keywords are polled with pumpUntil, because a library change may not show straight
 * away.
 */
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "ui/tokenfield/QVTokenField.h"

#include "keywords/palettes/KeywordPaletteManager.h"

#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "library/tests/OperationTable.h"
#include "platform/core/UndoManager.h"
#include "platform/photos/PHLibraryBuilder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Photos carrying the keywords given for each; keywords of the same title are one keyword.
AssetList photosWithKeywords(const std::vector<QStringList>& keywordsPerPhoto)
{
    // Counts on across calls, so no two photos made in one run share a path.
    static int counter = 0;
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    // Maps each title to the id from its first addKeyword. With {{x, y}, {x}} two keywords are
    // made, and the second photo gets the same x as the first.
    QMap<QString, QString> keywordIds;
    QStringList photoIds;
    for (const QStringList& titles : keywordsPerPhoto) {
        PHAssetRecord record;
        record.originalPath = QStringLiteral("/nonexistent/keyword-field-%1.jpg").arg(++counter);
        const PHAssetPtr photo = builder.addAsset(record);
        EXPECT_TRUE(photo) << builder.lastError().toStdString();
        // EXPECT_TRUE does not leave the function, so this return keeps a null photo from being
        // dereferenced below.
        if (!photo)
            return {};
        QStringList ids;
        for (const QString& keyword : titles) {
            if (!keywordIds.contains(keyword))
                keywordIds.insert(keyword, builder.addKeyword(keyword));
            ids.append(keywordIds.value(keyword));
        }
        builder.addKeywordsToAsset(photo->localIdentifier(), ids);
        photoIds.append(photo->localIdentifier());
    }
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    return PhotoLibraryManager::fetchAssetsByLocalIdentifier(photoIds);
}

// A QSet has no fixed iteration order, so sets are compared as sorted lists. The expected list
// must be written in sorted order too.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Keeps the order of the tokens, so comparing the result checks their order as well as their
// titles.
QStringList fieldTitles(const TokenField* field)
{
    QStringList titles;
    for (const QVariant& object : field->objectValue())
        titles.append(object.toString());
    return titles;
}

// Applies an edit as the inspector does: added are the field's titles that are new or modified, removed the
// existing ones no longer in the field, in one library change.
class ApplyingDelegate : public KeywordTokenFieldDelegate {
public:
    struct Call {
        QStringList titles;
        QSet<QString> existing;
        QSet<QString> modified;
    };

    // The call is recorded before anything else, so edits made without items are counted too. The
    // pair returned names what was added and what was removed; an empty one means that nothing was
    // applied.
    Changes keywordTokenFieldDidChangeKeywords(KeywordTokenFieldController* controller, const QStringList& titles,
                                               const QSet<QString>& existing, const QSet<QString>& modified) override
    {
        calls.push_back({titles, existing, modified});
        if (!controller->assets() || controller->assets()->empty())
            return {};
        QStringList added;
        // A title carried by only some photos must be in modified to reach the rest. With titles
        // {x, y}, both existing, and modified {y}, added is {y} and x is left alone.
        for (const QString& t : titles)
            if (!existing.contains(t) || modified.contains(t))
                added.append(t);
        QStringList removed;
        // Only the field's titles decide here, not modified. With existing {x, y} and titles {x},
        // removed is {y}.
        for (const QString& t : existing)
            if (!titles.contains(t))
                removed.append(t);
        // Additions and removals go in one call, so that a single undo takes back the whole edit.
        PhotoLibraryManager::editKeywords(*controller->assets(), added, removed, undoManager);
        return {QSet<QString>(added.begin(), added.end()), QSet<QString>(removed.begin(), removed.end())};
    }

    // Not owned. Inspector points it at its own manager before any edit can happen.
    UndoManager* undoManager = nullptr;
    std::vector<Call> calls;
};

// The window and everything around the field that an edit needs. Members are destroyed in reverse
// order, so the controller goes before the delegate and the undo manager. The window is declared
// first and goes last, deleting the field and the line edit, which became its children through the
// layout.
struct Inspector {
    QWidget window;
    QVTokenField* field = new QVTokenField;
    QLineEdit* next = new QLineEdit;
    UndoManager undoManager;
    ApplyingDelegate delegate;
    std::unique_ptr<KeywordTokenFieldController> controller = std::make_unique<KeywordTokenFieldController>(field);

    Inspector()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(next);
        window.resize(400, 160);
        delegate.undoManager = &undoManager;
        controller->setDelegate(&delegate);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus starts outside the field, so that focusField causes a real focus change.
        next->setFocus();
        pumpUntil([this] { return next->hasFocus(); });
    }
    // The source is static and may capture a test's locals by reference, as in
    // KnownTitlesAreReadOncePerEdit. Clearing it keeps a later test from calling it once they are
    // gone.
    ~Inspector() { KeywordTokenFieldController::setKnownKeywordTitlesSource({}); }

    // ASSERT_TRUE returns from the function it stands in, so this has to be void, and a failure
    // ends the helper but not the test that called it.
    void focusField()
    {
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pumpUntil([this] { return field->hasFocus(); }));
    }
    // As a click elsewhere: the completion list closes, then focus moves.
    void leaveField()
    {
        completionList()->hide();
        next->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pumpUntil([this] { return next->hasFocus(); }));
    }
    // The edit is one undo step, "Edit Keywords", whose undo gives each photo back the keywords it had.
    void expectOneUndoStepBackTo(const AssetList& photos, const std::vector<QStringList>& before)
    {
        // The change has to be finished and its events handled before the undo title is read.
        ASSERT_TRUE(waitForNewestTask());
        pumpEvents();
        EXPECT_EQ(undoManager.undoMenuItemTitle(), QStringLiteral("Undo Edit Keywords"));
        undoManager.undo();
        // Needs an entry in before for each photo, in the same order; a shorter list would be read
        // past its end.
        for (size_t i = 0; i < photos.size(); ++i)
            EXPECT_TRUE(pumpUntil([&] { return keywordTitles(photos[i]) == before[i]; })) << i;
        // With nothing left to undo after one undo, the edit made exactly one step.
        EXPECT_FALSE(undoManager.canUndo());
    }
    QAbstractItemView* completionList() const { return field->completer()->popup(); }
};

// Items {x, y} and {x}.
struct TwoPhotos {
    // Unique titles keep a test clear of keywords that others left in the shared library. The
    // members are initialised in this order, so x and y must stay above photos, which uses them.
    QString x = unique(QStringLiteral("x"));
    QString y = unique(QStringLiteral("y"));
    AssetList photos = photosWithKeywords({{x, y}, {x}});
};

// Both photos carry x and only the first carries y, so y is the one partial title: drawn faded and
// absent from the common titles.
TEST(KeywordTokenFieldController, PartialKeywordsAreFaded)
{
    Inspector inspector;
    TwoPhotos two;
    inspector.controller->setAssets(two.photos);
    EXPECT_EQ(fieldTitles(inspector.field), QStringList({two.x, two.y}));
    EXPECT_EQ(*inspector.controller->keywordTitles(), QStringList({two.x, two.y}));
    EXPECT_TRUE(inspector.field->isEnabled());
    EXPECT_FALSE(inspector.controller->drawFadedTokenForRepresentedObject(inspector.field, two.x));
    EXPECT_TRUE(inspector.controller->drawFadedTokenForRepresentedObject(inspector.field, two.y));
    // Another field, and tokens that are not titles, are never faded.
    QVTokenField other;
    EXPECT_FALSE(inspector.controller->drawFadedTokenForRepresentedObject(&other, two.y));
    EXPECT_FALSE(inspector.controller->drawFadedTokenForRepresentedObject(inspector.field, QVariant(3)));
    EXPECT_EQ(sorted(*inspector.controller->commonKeywordTitles()), QStringList{two.x});
}

TEST(KeywordTokenFieldController, TokensAreSortedByCodePoint)
{
    Inspector inspector;
    // All titles end in the same stem, so the first character decides: B (U+0042), a (U+0061), b
    // (U+0062), U+FF04, U+1F600. Compared by UTF-16 unit, the emoji would come before U+FF04, as
    // its first unit is 0xD83D.
    const QString stem = unique(QString());
    // U+FF04 comes before U+1F600, though its UTF-16 unit sorts after the latter's surrogates.
    const QString fullwidth = QString(QChar(0xFF04)) + stem;
    const QString emoji = QString::fromUcs4(U"\U0001F600") + stem;
    // The titles are given out of order and spread over two photos, so the order expected below
    // cannot come from the input.
    const AssetList photos = photosWithKeywords(
        {{QStringLiteral("b") + stem, emoji, QStringLiteral("B") + stem}, {QStringLiteral("a") + stem, fullwidth}});
    inspector.controller->setAssets(photos);
    EXPECT_EQ(fieldTitles(inspector.field), QStringList({QStringLiteral("B") + stem, QStringLiteral("a") + stem,
                                                         QStringLiteral("b") + stem, fullwidth, emoji}));
}

TEST(KeywordTokenFieldController, DeletingAFadedTokenRemovesItInOneUndoStep)
{
    Inspector inspector;
    TwoPhotos two;
    inspector.controller->setAssets(two.photos);
    inspector.focusField();
    // Focus has put the caret after the last token, so one Backspace deletes y, the faded one.
    QTest::keyClick(inspector.field, Qt::Key_Backspace);
    inspector.leaveField();

    ASSERT_EQ(inspector.delegate.calls.size(), 1u);
    const ApplyingDelegate::Call& call = inspector.delegate.calls.front();
    EXPECT_EQ(call.titles, QStringList{two.x});
    EXPECT_EQ(sorted(call.existing), QStringList({two.x, two.y}));
    // Deleting y counts as modifying it, so modified can hold a title that the field no longer
    // shows.
    EXPECT_EQ(sorted(call.modified), QStringList{two.y});
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(two.photos[0]) == QStringList{two.x}; }));
    EXPECT_EQ(keywordTitles(two.photos[1]), QStringList{two.x});
    // Once applied, the edit becomes the new starting point: y leaves the existing titles and
    // nothing is marked as modified, so the next edit is measured against {x}.
    EXPECT_EQ(sorted(*inspector.controller->existingKeywordTitles()), QStringList{two.x});
    EXPECT_TRUE(inspector.controller->modifiedKeywordTitles()->isEmpty());

    inspector.expectOneUndoStepBackTo(two.photos, {{two.x, two.y}, {two.x}});
}

// After the retyping the field shows the same titles as before the edit. Only the entry in
// modified tells that y is now meant for both photos.
TEST(KeywordTokenFieldController, RetypedFadedTokenIsAddedToEveryItem)
{
    Inspector inspector;
    TwoPhotos two;
    inspector.controller->setAssets(two.photos);
    inspector.focusField();
    QTest::keyClick(inspector.field, Qt::Key_Backspace);
    QTest::keyClicks(inspector.field, two.y);
    // The typed title completes to itself; taking the completion makes it a token, no longer faded.
    ASSERT_TRUE(pumpUntil([&] { return inspector.completionList()->isVisible(); }));
    // The key goes to the completion list, not to the field, as the open list is what takes the
    // choice.
    QTest::keyClick(inspector.completionList(), Qt::Key_Return);
    EXPECT_EQ(fieldTitles(inspector.field), QStringList({two.x, two.y}));
    EXPECT_TRUE(inspector.controller->modifiedKeywordTitles()->contains(two.y));
    EXPECT_FALSE(inspector.controller->drawFadedTokenForRepresentedObject(inspector.field, two.y));
    inspector.leaveField();

    // Deleting and retyping happen within one stay in the field and reach the delegate as one
    // edit.
    ASSERT_EQ(inspector.delegate.calls.size(), 1u);
    EXPECT_EQ(sorted(inspector.delegate.calls.front().modified), QStringList{two.y});
    // Waits on the second photo because it is the one that changes. The first had both titles all
    // along, so waiting on it would end at once.
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(two.photos[1]) == QStringList({two.x, two.y}); }));
    EXPECT_EQ(keywordTitles(two.photos[0]), QStringList({two.x, two.y}));
    EXPECT_EQ(sorted(*inspector.controller->commonKeywordTitles()), QStringList({two.x, two.y}));
}

TEST(KeywordTokenFieldController, TypedNewTitleIsAddedToEveryItemInOneUndoStep)
{
    Inspector inspector;
    TwoPhotos two;
    const QString fresh = unique(QStringLiteral("Qz fresh"));
    inspector.controller->setAssets(two.photos);
    inspector.focusField();
    QTest::keyClicks(inspector.field, fresh);
    inspector.leaveField();

    // The library's titles come back sorted, with the capital Q before x, while the field keeps
    // the new token where it was typed, at the end.
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(two.photos[1]) == QStringList({fresh, two.x}); }));
    EXPECT_EQ(keywordTitles(two.photos[0]), QStringList({fresh, two.x, two.y}));
    EXPECT_EQ(fieldTitles(inspector.field), QStringList({two.x, two.y, fresh}));
    inspector.expectOneUndoStepBackTo(two.photos, {{two.x, two.y}, {two.x}});
}

// An empty list and no list differ: an empty list disables the field, while std::nullopt leaves it
// empty but open to typing.
TEST(KeywordTokenFieldController, EmptyListDisablesAndNoListLeavesEnabled)
{
    Inspector inspector;
    EXPECT_FALSE(inspector.field->isEnabled()); // nothing shown yet
    inspector.controller->setAssets(AssetList());
    EXPECT_TRUE(fieldTitles(inspector.field).isEmpty());
    EXPECT_FALSE(inspector.field->isEnabled());
    EXPECT_FALSE(inspector.controller->isEnabled());

    inspector.controller->setAssets(std::nullopt);
    EXPECT_TRUE(fieldTitles(inspector.field).isEmpty());
    EXPECT_TRUE(inspector.field->isEnabled());
    // An edit without items reaches the delegate, which applies nothing; the bookkeeping stays.
    inspector.focusField();
    QTest::keyClicks(inspector.field, unique(QStringLiteral("nowhere")));
    inspector.leaveField();
    // The delegate is called even without items. It returns no changes, so the typed title does
    // not join the existing ones and no undo step is made.
    ASSERT_EQ(inspector.delegate.calls.size(), 1u);
    EXPECT_TRUE(inspector.controller->existingKeywordTitles()->isEmpty());
    EXPECT_FALSE(inspector.undoManager.canUndo());
}

TEST(KeywordTokenFieldController, ChangingItemsAppliesThePendingEditToThePreviousItems)
{
    Inspector inspector;
    TwoPhotos two;
    const QString pending = unique(QStringLiteral("Qz pending"));
    // The inner braces stand for one photo without keywords, not for an empty list of photos, so
    // others[0] exists.
    const AssetList others = photosWithKeywords({{}});
    inspector.controller->setAssets(two.photos);
    inspector.focusField();
    QTest::keyClicks(inspector.field, pending);
    inspector.controller->setAssets(others);

    // Not polled, because setAssets must hand over the pending edit before it switches; afterwards
    // the edit would land on the new items.
    ASSERT_EQ(inspector.delegate.calls.size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(two.photos[1]) == QStringList({pending, two.x}); }));
    EXPECT_TRUE(keywordTitles(others[0]).isEmpty());
    EXPECT_TRUE(fieldTitles(inspector.field).isEmpty());
}

TEST(KeywordTokenFieldController, SettingTheSameItemsAgainRereadsWithoutCommitting)
{
    Inspector inspector;
    TwoPhotos two;
    inspector.controller->setAssets(two.photos);
    inspector.focusField();
    QTest::keyClicks(inspector.field, unique(QStringLiteral("Qz typed")));
    // Fetched before y is added to the second photo. For y to lose its fading below, setAssets has
    // to read the keywords again.
    const AssetList same = PhotoLibraryManager::refetchAssets(two.photos);
    // Changes the library behind the field's back, and without an undo manager, so that it leaves
    // no step to undo.
    PhotoLibraryManager::editKeywords({two.photos[1]}, {two.y}, {}, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(two.photos[1]).size() == 2; }));
    inspector.controller->setAssets(same);
    // Setting the same items drops the typed text instead of committing it, so the delegate hears
    // nothing and the field shows only what the library holds.
    EXPECT_TRUE(inspector.delegate.calls.empty());
    EXPECT_EQ(fieldTitles(inspector.field), QStringList({two.x, two.y}));
    EXPECT_FALSE(inspector.controller->drawFadedTokenForRepresentedObject(inspector.field, two.y));
}

// One row of the completion table. A selected value of -1 means that no completion is preselected.
struct CompletionCase {
    const char* name;
    const char* substring;
    const char* expected; // completions joined by "|"
    int selected;
};

// Known titles, sorted by character code as the source gives them.
const QStringList knownTitles = {QStringLiteral("Beach"), QStringLiteral("Bench"), QStringLiteral("Cafe"),
                                 QStringLiteral("beach"), QStringLiteral("bear"), QStringLiteral("bear")};

// Matching ignores case, titles that begin exactly as typed come first, and repeats are dropped.
// "be" gives beach and bear, then Beach and Bench, with bear listed once although the source has
// it twice. "BE" matches the same four, but none in the typed case, so they keep the source's
// order and none is preselected.
const CompletionCase completionCases[] = {
    {"typedCaseFirst", "be", "beach|bear|Beach|Bench", 0},
    {"capitalTypedCaseFirst", "Be", "Beach|Bench|beach|bear", 0},
    {"noTitleInTypedCase", "BE", "Beach|Bench|beach|bear", -1},
    {"exactTitle", "beach", "beach|Beach", 0},
    {"noMatch", "z", "", -1},
    {"emptySubstring", "", "", -1},
};

class Completions : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(Completions, OrderAndPreselection)
{
    const CompletionCase& c = GetParam();
    KeywordTokenFieldController::setKnownKeywordTitlesSource([] { return knownTitles; });
    Inspector inspector;
    const QString substring = QString::fromUtf8(c.substring);
    const QStringList found = inspector.controller->completionsForSubstring(inspector.field, substring, 0);
    EXPECT_EQ(found.join(QLatin1Char('|')).toStdString(), c.expected);
    EXPECT_EQ(inspector.controller->indexOfSelectedCompletion(inspector.field, substring, found), c.selected);
    // Another field gets none.
    QVTokenField other;
    EXPECT_TRUE(inspector.controller->completionsForSubstring(&other, substring, 0).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, Completions, ::testing::ValuesIn(completionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeywordTokenFieldController, CompletesFromLibraryAndPaletteKeywords)
{
    QTemporaryDir folder;
    // The palette manager is shared, so it is pointed at a temporary folder for as long as this
    // test needs palettes.
    KeywordPaletteManager::shared().setApplicationSupportURLProvider([&] { return std::optional(folder.path()); });
    const QString fromPalette = unique(QStringLiteral("Qp palette"));
    const QString fromLibrary = unique(QStringLiteral("Qp library"));
    auto palette = std::make_shared<KeywordPalette>();
    palette->setKeywords(QStringList{fromPalette});
    ASSERT_TRUE(KeywordPaletteManager::shared().savePalettes({palette}));
    photosWithKeywords({{fromLibrary}});

    Inspector inspector;
    // No source is set here, so the titles come from the library and the palettes. The lower-case
    // prefix also has to match the capital Q.
    const QStringList found = inspector.controller->completions(QStringLiteral("qp"));
    // Put back before the test ends, because the folder is deleted with it while the manager lives
    // on. The completions have been read by now.
    KeywordPaletteManager::shared().setApplicationSupportURLProvider({});
    EXPECT_TRUE(found.contains(fromPalette));
    EXPECT_TRUE(found.contains(fromLibrary));
    EXPECT_LT(found.indexOf(fromLibrary), found.indexOf(fromPalette));
}

TEST(KeywordTokenFieldController, KnownTitlesAreReadOncePerEdit)
{
    int reads = 0;
    KeywordTokenFieldController::setKnownKeywordTitlesSource([&] {
        ++reads;
        return knownTitles;
    });
    Inspector inspector;
    inspector.controller->setAssets(std::nullopt);
    inspector.focusField();
    QTest::keyClicks(inspector.field, QStringLiteral("bea"));
    // Three characters are typed, each narrowing the completions, for a single read.
    EXPECT_EQ(reads, 1);
    // Leaving ends the edit, so the next typed character has to read the titles again.
    inspector.leaveField();
    inspector.focusField();
    QTest::keyClicks(inspector.field, QStringLiteral("B"));
    EXPECT_EQ(reads, 2);
}

TEST(KeywordTokenFieldController, TabTakesTheFirstCompletionAndEndsTheEdit)
{
    KeywordTokenFieldController::setKnownKeywordTitlesSource([] { return knownTitles; });
    Inspector inspector;
    inspector.controller->setAssets(std::nullopt);
    inspector.focusField();
    // Nothing is preselected for "BE", so Tab has to fall back on the first completion, Beach.
    QTest::keyClicks(inspector.field, QStringLiteral("BE"));
    QTest::keyClick(inspector.field, Qt::Key_Tab);
    EXPECT_EQ(fieldTitles(inspector.field), QStringList{QStringLiteral("Beach")});
    // Tab is used up by the completion: focus stays, the caret stands after the new token, and the
    // edit is applied without the field being left.
    EXPECT_TRUE(inspector.field->hasFocus());
    EXPECT_EQ(inspector.field->caretPosition(), 1);
    EXPECT_EQ(inspector.delegate.calls.size(), 1u);
    EXPECT_FALSE(inspector.completionList()->isVisible());
}

// The typed text is already the whole title, so there is nothing to complete and Tab keeps its
// usual meaning of moving to the next widget.
TEST(KeywordTokenFieldController, TabOnACompleteTitleMovesOn)
{
    KeywordTokenFieldController::setKnownKeywordTitlesSource([] { return knownTitles; });
    Inspector inspector;
    inspector.controller->setAssets(std::nullopt);
    inspector.focusField();
    QTest::keyClicks(inspector.field, QStringLiteral("Bench"));
    QTest::keyClick(inspector.field, Qt::Key_Tab);
    EXPECT_TRUE(pumpUntil([&] { return inspector.next->hasFocus(); }));
    EXPECT_EQ(fieldTitles(inspector.field), QStringList{QStringLiteral("Bench")});
}

TEST(KeywordTokenFieldController, CopiesTokensAsOneCommaSeparatedText)
{
    Inspector inspector;
    inspector.controller->setAssets(std::nullopt);
    inspector.controller->setKeywordTitles(QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    inspector.focusField();
    QTest::keyClick(inspector.field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(inspector.field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a,b,c"));
    // Token lists that hold anything but titles are left to the field.
    QMimeData mime;
    // The number 2 is not a title, so the controller declines the whole list, including the title
    // in it.
    EXPECT_FALSE(inspector.controller->writeRepresentedObjects(inspector.field, {QStringLiteral("a"), 2}, &mime));
}

TEST(KeywordTokenFieldController, PastedTextSplitsAtCommasTrimmed)
{
    Inspector inspector;
    TwoPhotos two;
    inspector.controller->setAssets(two.photos);
    inspector.focusField();
    const QString a = unique(QStringLiteral("a"));
    const QString b = unique(QStringLiteral("b"));
    // Splitting at the commas gives four parts: a, b with spaces around it, an empty one and a
    // blank one. Trimming leaves two titles, and the parts left empty make no token.
    QApplication::clipboard()->setText(a + QStringLiteral(", ") + b + QStringLiteral(" ,, "));
    QTest::keyClick(inspector.field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(fieldTitles(inspector.field), QStringList({two.x, two.y, a, b}));
    // Pasted titles are marked as modified at once, before the edit is applied.
    EXPECT_EQ(sorted(*inspector.controller->modifiedKeywordTitles()), QStringList({a, b}));
    inspector.leaveField();
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(two.photos[1]) == QStringList({a, b, two.x}); }));

    // Without any text there is nothing to split, and the controller reports that it read nothing.
    QMimeData empty;
    EXPECT_FALSE(inspector.controller->readFromMimeData(inspector.field, &empty));
}

TEST(KeywordTokenFieldController, LeavesTheFieldWhenDestroyed)
{
    Inspector inspector;
    inspector.controller->setAssets(std::nullopt);
    // Destroys the controller while the field lives on. It has to take itself out as the field's
    // delegate, or the typing below would call a destroyed object.
    inspector.controller.reset();
    EXPECT_EQ(inspector.field->delegate(), nullptr);
    inspector.focusField();
    QTest::keyClicks(inspector.field, QStringLiteral("q"));
    inspector.leaveField();
    EXPECT_TRUE(inspector.delegate.calls.empty());
}

} // namespace
