// The palette pane as a user drives it: mouse clicks and key presses on its widgets inside a main window, through
// the real library gateway and the window's undo manager.

#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/views/pane/KeywordControlViewController.h"
#include "keywords/views/pane/KeywordPaletteButton.h"
#include "keywords/views/pane/KeywordPaletteKeywordViewItem.h"
#include "keywords/views/pane/KeywordPaletteMenuViewItem.h"
#include "keywords/views/pane/KeywordPaletteTextFieldViewItem.h"

#include "ui/base/MorvaneDefaults.h"
#include "ui/controls/KeywordTextField.h"
#include "library/PHAssetExtension.h"
#include "library/tests/OperationSupport.h"
#include "platform/core/UndoManager.h"
#include "ui/window/MainWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QImage>
#include <QTest>
#include <QThreadPool>

namespace {

// Upper limit for each wait in these tests, so that a change that never arrives fails the test
// instead of hanging it.
constexpr int kGuardMs = 30000;

// The counter runs on through all tests of the process and over all bases: "Beach 1" is followed
// by "Sea 2". Tests share one library, so a title of its own keeps a test from meeting the
// keywords of another.
QString unique(const QString& base)
{
    static int counter = 0;
    return QStringLiteral("%1 %2").arg(base).arg(++counter);
}

QSet<QString> keywordsOf(const PHAssetPtr& photo)
{
    // A fetch that gives no value reads as a photo without keywords.
    return PHAssetExtension::morvaneFetchKeywordTitles(*photo).value_or(QSet<QString>());
}

KeywordPalettePtr palette(const QString& name, const QStringList& keywords)
{
    auto made = std::make_shared<KeywordPalette>();
    made->setName(name);
    made->setKeywords(keywords);
    return made;
}

// Gives each test its own palette folder, window and pane over the shared library. A test makes
// photos with addPhoto(), calls show() with its palettes, drives the widgets and then waits for
// the library, since changes and counts arrive later through the event loop.
class KeywordControlViewControllerTest : public ::testing::Test {
protected:
    KeywordControlViewControllerTest()
    {
        // The provider captures this, so the destructor has to replace it before m_support goes.
        // Clearing the stored choice makes a test start with the first palette, whatever the test
        // before it chose.
        KeywordPaletteManager::shared().setApplicationSupportURLProvider([this] { return std::optional(m_support.path()); });
        MorvaneDefaults::standard().setKeywordPaletteUuid(std::nullopt);
    }
    ~KeywordControlViewControllerTest() override
    {
        // Running changes are waited for first, while the window and the pane they may report to
        // still exist.
        pumpUntil(allChangesComplete, kGuardMs);
        // setCentralWidget() gave the window ownership of the view. Taking it out again before the
        // pane is reset leaves the window with no hold on a view that goes with its pane.
        m_window.takeCentralWidget();
        m_pane.reset();
        KeywordPaletteManager::shared().setApplicationSupportURLProvider({});
    }

    // Stores the palettes, then shows a new pane over `photos` in a main window.
    void show(const KeywordPaletteList& palettes, const AssetList& photos, bool accepts = true)
    {
        // The palettes are stored before the pane is made, so that it finds them when it starts. A
        // failed ASSERT in this helper leaves only the helper, not the test that called it.
        ASSERT_TRUE(KeywordPaletteManager::shared().savePalettes(palettes));
        m_pane = std::make_unique<KeywordControlViewController>();
        // invokeMethod with the window as context runs the append on the window's thread,
        // whichever thread the notice comes from. An entry reads like "Beach 1 added 2": the
        // title, what was done and the number of photos.
        m_pane->setChangeNotice([this](const QString& title, bool added, qsizetype n) {
            QMetaObject::invokeMethod(&m_window, [this, title, added, n] {
                notices << QStringLiteral("%1 %2 %3").arg(title, added ? QStringLiteral("added") : QStringLiteral("removed")).arg(n);
            });
        });
        m_window.setCentralWidget(m_pane->view());
        m_window.resize(900, 130);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_pane->setAcceptsAssetAttributes(accepts);
        giveAssets(photos);
    }

    // Hands the pane photos, as the viewer does on a selection change, and waits for their counts.
    void giveAssets(const std::optional<AssetList>& photos)
    {
        // Read before the photos are handed over, so that the wait below ends only with a count
        // applied after this call.
        const int before = m_pane->appliedCountCount();
        m_pane->setAssets(photos);
        // Without photos the call returns at once and waits for no count.
        if (photos) {
            ASSERT_TRUE(pumpUntil([&] { return m_pane->appliedCountCount() > before; }, kGuardMs));
        }
    }

    // Buttons stand in the order of the palette's keywords, so index 0 is the first title given to
    // palette().
    KeywordPaletteButton* button(int index) const { return m_pane->keywordItems().at(size_t(index))->keywordButton(); }

    // A photo of its own; keywords are shared with other photos by title, as in a real library.
    PHAssetPtr addPhoto(const QStringList& keywords = {})
    {
        PHLibraryBuilder builder(ManagedLibrary::instance().library());
        PHAssetRecord record;
        record.title = unique(QStringLiteral("Pane photo"));
        record.originalFilename = QStringLiteral("PANE.JPG");
        // No image file lies behind the photo; the numbered path just keeps the records apart.
        record.originalPath = QStringLiteral("/nonexistent/%1.jpg").arg(unique(QStringLiteral("pane")));
        const PHAssetPtr photo = builder.addAsset(record);
        QStringList ids;
        for (const QString& title : keywords) {
            // A keyword already in the library is reused by its identifier. Two photos made with
            // "Sky 3" thus share one keyword, which the first test relies on when it counts the
            // keywords of that title.
            const PHKeywordPtr existing =
                PHKeyword::fetchKeywords({title}, PhotoLibraryManager::makeFetchOptions()).firstObject();
            ids.append(existing ? existing->localIdentifier() : builder.addKeyword(title));
        }
        if (photo && !ids.isEmpty())
            builder.addKeywordsToAsset(photo->localIdentifier(), ids);
        QString error;
        EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
        // The photo is handed out only after the commit; one the builder refused comes back as
        // null.
        return photo ? current(photo) : nullptr;
    }

    QTemporaryDir m_support;
    MainWindow m_window;
    // Declared after the window and therefore destroyed before it, should the pane still be there.
    std::unique_ptr<KeywordControlViewController> m_pane;
    QStringList notices;
};

TEST_F(KeywordControlViewControllerTest, ButtonsShowStatesAndAClickAddsToEveryPhoto)
{
    const QString beach = unique(QStringLiteral("Beach"));
    const QString sea = unique(QStringLiteral("Sea"));
    const QString sky = unique(QStringLiteral("Sky"));
    // Of two photos, one carries beach, none sea and both sky: the counts 1, 0 and 2 stand for
    // Mixed, Off and On.
    const AssetList photos{addPhoto({beach, sky}), addPhoto({sky})};
    show({palette(QStringLiteral("Trip"), {beach, sea, sky})}, photos);

    EXPECT_EQ(button(0)->keywordState(), KeywordState::Mixed);
    EXPECT_EQ(button(1)->keywordState(), KeywordState::Off);
    EXPECT_EQ(button(2)->keywordState(), KeywordState::On);
    EXPECT_EQ(button(0)->text(), beach);

    // Clicking a Mixed button adds the keyword. Only the second photo lacks it, so waiting for
    // that one is enough.
    QTest::mouseClick(button(0), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return keywordsOf(photos[1]).contains(beach); }, kGuardMs));
    // The undo name is read after the task has finished, not as soon as the keyword shows up in
    // the library.
    ASSERT_TRUE(waitForNewestTask());
    EXPECT_EQ(m_window.undoManager()->undoActionName(), QStringLiteral("Add Keyword"));
    // Lets a notice that is already queued arrive; without this the list could be empty just
    // because nothing was delivered yet.
    pumpEvents();
    EXPECT_TRUE(notices.isEmpty()) << "a click shows no notice";
    EXPECT_EQ(button(0)->keywordState(), KeywordState::Mixed) << "no recount until the photos are given again";
    giveAssets(photos);
    EXPECT_EQ(button(0)->keywordState(), KeywordState::On);

    // With Shift held the click removes, here from both photos.
    QTest::mouseClick(button(2), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(pumpUntil([&] { return !keywordsOf(photos[0]).contains(sky) && !keywordsOf(photos[1]).contains(sky); },
                          kGuardMs));
    // Exactly one: the keyword outlives its last photo, and the two photos never had separate
    // copies of it.
    EXPECT_EQ(PHKeyword::fetchKeywords({sky}, PhotoLibraryManager::makeFetchOptions()).count(), 1)
        << "the keywords stay in the library";
}

TEST_F(KeywordControlViewControllerTest, KeyEquivalentsApplyTheFirstEightAndAnnounce)
{
    // One more than the eight that have keys, so that the last button shows the limit.
    QStringList nine;
    for (int i = 0; i < 9; ++i)
        nine << unique(QStringLiteral("Nine"));
    const AssetList photos{addPhoto()};
    show({palette(QStringLiteral("Nine"), nine)}, photos);
    ASSERT_EQ(m_pane->keywordItems().size(), 9u);

    // Holding Alt shows the shortcuts of the first eight; the ninth has none.
    QTest::keyPress(&m_window, Qt::Key_Alt, Qt::NoModifier);
    // The digit is the index plus one: button 0 has Alt+1 and button 7 has Alt+8.
    EXPECT_EQ(button(0)->keyboardShortcutString(), QStringLiteral("Alt+1"));
    EXPECT_EQ(button(7)->keyboardShortcutString(), QStringLiteral("Alt+8"));
    EXPECT_EQ(button(8)->keyboardShortcutString(), std::nullopt);
    EXPECT_TRUE(button(8)->keyEquivalent().isEmpty());
    // Each simulated press or release names the modifiers held at that moment, as a real keyboard
    // would report them.
    QTest::keyPress(&m_window, Qt::Key_Shift, Qt::AltModifier);
    EXPECT_EQ(button(0)->keyboardShortcutString(), QStringLiteral("Alt+Shift+1"));
    QTest::keyRelease(&m_window, Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyRelease(&m_window, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(button(0)->keyboardShortcutString(), std::nullopt);

    // Alt+2 stands for the button at index 1. The key goes to the window, not to a button, so no
    // button needs the focus.
    QTest::keyClick(&m_window, Qt::Key_2, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return keywordsOf(photos[0]).contains(nine[1]); }, kGuardMs));
    ASSERT_TRUE(pumpUntil([&] { return !notices.isEmpty(); }, kGuardMs));
    // Comparing the whole list also shows that there was one notice and no second one.
    EXPECT_EQ(notices, QStringList{nine[1] + QStringLiteral(" added 1")});
    // The adding has to be finished before the next key starts the removal of the same keyword.
    ASSERT_TRUE(waitForNewestTask());

    QTest::keyClick(&m_window, Qt::Key_2, Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pumpUntil([&] { return !keywordsOf(photos[0]).contains(nine[1]); }, kGuardMs));
}

TEST_F(KeywordControlViewControllerTest, AltThreeWithTwoKeywordsDoesNothing)
{
    const QStringList two{unique(QStringLiteral("Two")), unique(QStringLiteral("Two"))};
    const AssetList photos{addPhoto()};
    show({palette(QStringLiteral("Two"), two)}, photos);
    // The number of tasks is taken before the key press and compared after it: Alt+3 means index
    // 2, one past the last of two keywords.
    const int tasks = int(PhotoLibraryTask::tasks().size());
    QTest::keyClick(&m_window, Qt::Key_3, Qt::AltModifier);
    // A wrongly started change would need the event loop, so it gets a few turns before the check.
    pumpEvents(10);
    EXPECT_EQ(int(PhotoLibraryTask::tasks().size()), tasks) << "no change was started";
    EXPECT_TRUE(keywordsOf(photos[0]).isEmpty());
}

TEST_F(KeywordControlViewControllerTest, TypedEntryAddsTheTrimmedPiecesAndShiftReturnRemovesThem)
{
    const QString a = unique(QStringLiteral("a"));
    const QString b = unique(QStringLiteral("b"));
    const AssetList photos{addPhoto(), addPhoto()};
    // The palette is empty on purpose: typed entry works without a single button.
    show({palette(QStringLiteral("Any"), {})}, photos);
    KeywordTextField* field = m_pane->textFieldItem()->textField();
    ASSERT_TRUE(field->isEnabled());

    field->setFocus();
    // With "a 1" and "b 2" the field receives ", a 1 ,, b 2 ". Its empty pieces and the blanks
    // around the titles have to disappear, leaving exactly two keywords.
    QTest::keyClicks(field, QStringLiteral(", %1 ,, %2 ").arg(a, b));
    // The popup is closed first, so that Return submits the text as typed instead of dealing with
    // a completion.
    field->keywordCompleter()->popup()->hide();
    QTest::keyClick(field, Qt::Key_Return);
    // Comparing whole sets rather than single titles would also reveal a keyword made from an
    // empty piece.
    ASSERT_TRUE(pumpUntil([&] { return keywordsOf(photos[0]) == QSet<QString>{a, b} && keywordsOf(photos[1]) == QSet<QString>{a, b}; },
                          kGuardMs));
    // The clearing comes later than the signal. Typing on before it has happened would append to
    // the old text.
    ASSERT_TRUE(pumpUntil([&] { return field->text().isEmpty(); }, kGuardMs)) << "the field empties itself";
    ASSERT_TRUE(waitForNewestTask());

    QTest::keyClicks(field, a);
    field->keywordCompleter()->popup()->hide();
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    // Only the typed title goes; b, which was added in the same entry, stays.
    ASSERT_TRUE(pumpUntil([&] { return keywordsOf(photos[0]) == QSet<QString>{b}; }, kGuardMs));
}

TEST_F(KeywordControlViewControllerTest, NothingChangesWithoutPhotosOrInACollectionThatTakesNoAttributes)
{
    const QString kept = unique(QStringLiteral("Kept"));
    const AssetList photos{addPhoto()};
    // show() still waits for a count here: the pane counts the photos even while the collection
    // takes no attributes.
    show({palette(QStringLiteral("One"), {kept})}, photos, false);
    EXPECT_FALSE(button(0)->isEnabled());
    EXPECT_FALSE(m_pane->textFieldItem()->textField()->isEnabled()) << "typed entry obeys the collection too";
    // The same photos are still set, so accepting attributes alone enables the button again.
    m_pane->setAcceptsAssetAttributes(true);
    EXPECT_TRUE(button(0)->isEnabled());
    // Nothing is waited for when the photos go, so the disabling and the reset to Off have to
    // happen within the call.
    giveAssets(std::nullopt);
    EXPECT_FALSE(button(0)->isEnabled());
    EXPECT_FALSE(m_pane->textFieldItem()->textField()->isEnabled());
    EXPECT_EQ(button(0)->keywordState(), KeywordState::Off);
}

TEST_F(KeywordControlViewControllerTest, PalettesSwitchByPopUpAndKeysWrapping)
{
    // Three palettes with one, two and no keywords, so the number of buttons also tells which one
    // is shown.
    const KeywordPaletteList palettes{palette(QStringLiteral("First"), {QStringLiteral("x")}),
                                      palette(QStringLiteral("Second"), {QStringLiteral("y"), QStringLiteral("z")}),
                                      palette(QStringLiteral("Third"), {})};
    show(palettes, {addPhoto()});
    ASSERT_EQ(m_pane->keywordPalette()->uuid(), palettes[0]->uuid());

    // Going back from index 0 wraps to index 2, and going forward from 2 wraps to 0.
    QTest::keyClick(&m_window, Qt::Key_Comma, Qt::AltModifier);
    EXPECT_EQ(m_pane->keywordPalette()->uuid(), palettes[2]->uuid()) << "previous of the first is the last";
    // The choice is stored at the moment of switching, which lets a later pane take it up.
    EXPECT_EQ(MorvaneDefaults::standard().keywordPaletteUuid(), palettes[2]->uuid());
    EXPECT_TRUE(m_pane->keywordItems().empty());
    QTest::keyClick(&m_window, Qt::Key_Period, Qt::AltModifier);
    EXPECT_EQ(m_pane->keywordPalette()->uuid(), palettes[0]->uuid()) << "next of the last is the first";
    QTest::keyClick(&m_window, Qt::Key_Period, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_pane->keywordPalette()->uuid(), palettes[0]->uuid()) << "other modifiers do nothing";

    QComboBox* popUp = m_pane->menuItem()->menuButton();
    // Setting the index in code does not emit activated(), which a combo box sends only for a
    // user's choice, so the test emits it itself.
    popUp->setCurrentIndex(1);
    emit popUp->activated(1);
    EXPECT_EQ(m_pane->keywordPalette()->uuid(), palettes[1]->uuid());
    EXPECT_EQ(m_pane->keywordItems().size(), 2u);

    // The choice survives a new pane; an identifier that matches nothing falls back to the first palette.
    m_window.takeCentralWidget();
    // The old pane is taken out and destroyed before show() makes another one in the same window.
    m_pane.reset();
    show(palettes, {addPhoto()});
    EXPECT_EQ(m_pane->keywordPalette()->uuid(), palettes[1]->uuid());
    MorvaneDefaults::standard().setKeywordPaletteUuid(QStringLiteral("nothing"));
    m_window.takeCentralWidget();
    m_pane.reset();
    show(palettes, {addPhoto()});
    EXPECT_EQ(m_pane->keywordPalette()->uuid(), palettes[0]->uuid());
}

TEST_F(KeywordControlViewControllerTest, NoPalettesShowsNoButtonsAndTheKeysDoNothing)
{
    // The photo is still counted and show() waits for it, although there is no button to display
    // the result.
    show({}, {addPhoto()});
    EXPECT_EQ(m_pane->keywordPalette(), nullptr);
    EXPECT_TRUE(m_pane->keywordItems().empty());
    // Having nothing to choose from must not store a choice either.
    EXPECT_EQ(MorvaneDefaults::standard().keywordPaletteUuid(), std::nullopt);
    // With zero palettes there is no index to wrap to, so both keys have to leave the pane as it
    // is.
    QTest::keyClick(&m_window, Qt::Key_Comma, Qt::AltModifier);
    QTest::keyClick(&m_window, Qt::Key_Period, Qt::AltModifier);
    EXPECT_EQ(m_pane->keywordPalette(), nullptr);
}

TEST_F(KeywordControlViewControllerTest, ALateCountForOtherPhotosIsDropped)
{
    const QString tagged = unique(QStringLiteral("Tagged"));
    // The two selections differ in the result they would show: On for the first, Off for the
    // second.
    const AssetList first{addPhoto({tagged})};
    const AssetList second{addPhoto()};
    show({palette(QStringLiteral("One"), {tagged})}, first);
    EXPECT_EQ(button(0)->keywordState(), KeywordState::On);
    // Two selections in a row: whichever count comes back first, only the newest photos' count is ever shown.
    std::vector<KeywordState> shown;
    // Connected only after show(), so the list holds nothing but the changes caused by the two
    // selections below.
    QObject::connect(m_pane.get(), &KeywordControlViewController::keywordCountsChanged, m_pane.get(),
                     [&] { shown.push_back(button(0)->keywordState()); });
    const int before = m_pane->appliedCountCount();
    m_pane->setAssets(first);
    // No events run between the call and this check, so Off can only come from the reset and not
    // from a count.
    EXPECT_EQ(button(0)->keywordState(), KeywordState::Off) << "states reset at once";
    m_pane->setAssets(second);
    ASSERT_TRUE(pumpUntil([&] { return m_pane->appliedCountCount() > before; }, kGuardMs));
    QThreadPool::globalInstance()->waitForDone(); // both counts are done and on their way to the main thread
    // Delivers whatever the workers have queued. Without it a late first count could arrive after
    // the checks and go unnoticed.
    pumpEvents(20);
    // A single Off means that one count was applied, that of the second photo; the first one's
    // would have added an On.
    EXPECT_EQ(shown, std::vector<KeywordState>{KeywordState::Off}) << "the first photos' count was shown";
    EXPECT_EQ(button(0)->keywordState(), KeywordState::Off);
}

// The pixels of `image` in `area` equal those of `reference`.
bool samePixels(const QImage& image, const QImage& reference, const QRect& area)
{
    // QRect's bottom() and right() are the last row and column inside the area, hence <=. The area
    // has to lie within both images.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != reference.pixel(x, y))
                return false;
    return true;
}

// Alt and Shift held: a button shows its shortcut at its right edge only where the title leaves room, and nothing of
// the title is drawn within 13 pixels of the shortcut or under it, however wide the pane makes the buttons. What is
// drawn there must be what the same button draws with no title at all.
TEST_F(KeywordControlViewControllerTest, TheShortcutShownWhileAltIsHeldNeverCoversTheTitle)
{
    const AssetList photos{addPhoto()};
    // A short title shares its column with a long one, so its button is wide enough to show the shortcut too.
    show({palette(QStringLiteral("Short"), {QStringLiteral("Ho"), QStringLiteral("Harbour at dusk"), QStringLiteral("Holiday"),
                                            QStringLiteral("Home town by the sea"), QStringLiteral("Hills"),
                                            QStringLiteral("Harvest")})},
         photos);
    QTest::keyPress(&m_window, Qt::Key_Alt, Qt::NoModifier);
    QTest::keyPress(&m_window, Qt::Key_Shift, Qt::AltModifier);
    ASSERT_EQ(button(0)->keyboardShortcutString(), QStringLiteral("Alt+Shift+1"));
    int drawn = 0;
    int hidden = 0;
    QStringList covered;
    // 61 widths with six buttons each give 366 looks at a button, from too narrow for a shortcut
    // to more than wide enough.
    for (int width = 400; width <= 1600; width += 20) {
        // The new size reaches the buttons through layout events, which have to run before they
        // are painted.
        m_window.resize(width, 130);
        pumpEvents();
        for (KeywordPaletteKeywordViewItem* item : m_pane->keywordItems()) {
            KeywordPaletteButton* shown = item->keywordButton();
            const QImage withTitle = shown->grab().toImage(); // painted as the screen shows it
            // Taken while the title is still set, because whether there is room for the shortcut
            // depends on the title.
            const QRect shortcut = shown->shortcutRect();
            if (shortcut.isEmpty()) {
                ++hidden;
                continue;
            }
            ++drawn;
            const QString title = shown->text();
            shown->setText(QString());
            const QImage withoutTitle = shown->grab().toImage();
            shown->setText(title);
            // Putting the title back has to give the first picture again; otherwise a difference
            // found below could come from something other than the title.
            ASSERT_EQ(shown->grab().toImage(), withTitle);
            // The grabbed image is in device pixels, while the rectangle is in widget coordinates.
            const qreal scale = withTitle.devicePixelRatio();
            // The area is the shortcut widened by 13 to the left. At scale 2 a shortcut from x 100
            // to 139 gives pixels 174 to 279: (100 - 13) * 2 up to (139 + 1) * 2 - 1, so the last
            // column is covered in full.
            const QRect kept(QPoint(int((shortcut.left() - 13) * scale), int(shortcut.top() * scale)),
                             QPoint(int((shortcut.right() + 1) * scale) - 1, int((shortcut.bottom() + 1) * scale) - 1));
            if (!samePixels(withTitle, withoutTitle, kept))
                covered.append(QStringLiteral("\"%1\" in a pane %2 wide").arg(title).arg(width));
        }
    }
    QTest::keyRelease(&m_window, Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyRelease(&m_window, Qt::Key_Alt, Qt::AltModifier);
    // Covered titles are collected over the whole sweep, so that a failure tells how many there
    // are and names the first.
    EXPECT_TRUE(covered.isEmpty()) << covered.size() << " titles reach their shortcut, the first "
                                   << covered.value(0).toStdString();
    // Both counters have to move, or the sweep would have passed without ever comparing a button
    // or without ever meeting a narrow one.
    EXPECT_GT(drawn, 0) << "some width leaves room for the shortcut";
    EXPECT_GT(hidden, 0) << "some width leaves none";
}

} // namespace

