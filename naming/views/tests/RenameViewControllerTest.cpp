/*
 * Drives the rename sheet as a user would, through clicks, typed keys and menu items, and checks
 * the sample labels, the stored settings, the library's titles and the undo stack. The fixture
 * gives the sheet its own window, undo manager and defaults, and points the process-wide preset
 * manager at a temporary folder. A test adds photos, opens the sheet on them, changes the format
 * and waits for the sample signal before reading a label. Results in the library arrive
 * asynchronously, so they are polled rather than read straight after the OK click.
 */
#include "naming/views/RenameViewController.h"

#include "library/CollectionAssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/tests/OperationSupport.h"
#include "naming/presets/NamePresetManager.h"
#include "naming/views/AssetTokenFieldController.h"
#include "platform/core/UndoManager.h"
#include "platform/defaults/UserDefaults.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The sheet over a window of its own, with defaults and presets of its own, over the test program's library.
class RenameViewControllerTest : public ::testing::Test {
protected:
    RenameViewControllerTest() : m_defaults(m_dir.filePath(QStringLiteral("defaults.plist")))
    {
        // The preset manager is shared by the whole process, so it is redirected and then reset to
        // keep presets of one test out of the next. The lambda owns a copy of the path and does
        // not depend on the fixture's lifetime.
        NamePresetManager::shared().setApplicationSupportURLProvider(
            [path = m_dir.path()]() -> std::optional<QString> { return path; });
        NamePresetManager::shared().resetForTesting();
        m_window.resize(700, 500);
        m_window.show();
    }
    ~RenameViewControllerTest() override
    {
        // The sheet goes first, before the preset manager is reset beneath it and while the
        // window, defaults and undo manager it was given still exist.
        m_sheet.reset();
        NamePresetManager::shared().setApplicationSupportURLProvider({});
        NamePresetManager::shared().resetForTesting();
    }

    // Builds the sheet and returns once its first sample names are in, so a test can read the
    // labels at once. The fixture keeps ownership, and a second call would destroy the sheet
    // returned by the first.
    RenameViewController* open(const AssetList& photos, std::shared_ptr<AssetCollection> collection = nullptr)
    {
        m_sheet = std::make_unique<RenameViewController>(photos, std::move(collection), &m_defaults);
        // The spy has to exist before the sheet is presented. Names may come while the window is
        // still being exposed, and those are caught by the count, whereas wait() sees later
        // signals only.
        QSignalSpy updated(m_sheet.get(), &RenameViewController::sampleNamesUpdated);
        m_sheet->presentAsSheet(&m_window, &m_undoManager, [this] { ++m_closed; });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_sheet->sheet()));
        EXPECT_TRUE(updated.count() > 0 || updated.wait(60000));
        return m_sheet.get();
    }
    template <class T> T* child(const char* name) const
    {
        // Looks up by object name and type together. The callers use the result without a null
        // check, so the name must belong to a widget of that type.
        T* found = m_sheet->view()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    void click(const char* button) { QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton); }
    // Chooses an item of the insert-token menu, as a click on it would.
    void insertToken(const QString& title)
    {
        for (QAction* item : child<QToolButton>("tokenActionButton")->menu()->actions())
            if (item->text() == title) {
                // Triggering the action directly avoids opening the popup, whose own event loop
                // would hold up the test.
                item->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << title.toStdString();
    }
    // Types the format [title, " - ", counter "000"] into the field.
    void typeTitleDashCounter()
    {
        AssetTokenField* field = child<AssetTokenField>("tokenField");
        QTest::mouseClick(field, Qt::LeftButton);
        // A failed ASSERT here leaves this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
        insertToken(QStringLiteral("Current Title"));
        QTest::keyClicks(field, QStringLiteral(" - "));
        insertToken(QStringLiteral("Counter"));
    }
    bool waitForUpdate()
    {
        // The spy starts counting here, so a signal sent before this call is missed. Call it right
        // after the change, with no event processing in between; it gives false after 60 seconds.
        QSignalSpy updated(m_sheet.get(), &RenameViewController::sampleNamesUpdated);
        return updated.wait(60000);
    }
    QString shownNewTitle() const { return child<QLabel>("modifiedSampleLabel")->text(); }
    QStringList titles(const AssetList& photos) const
    {
        // Reads through current(photo) rather than the object passed in. A photo without a title
        // still takes a place in the list, so positions keep matching the batch.
        QStringList list;
        for (const PHAssetPtr& photo : photos)
            list << current(photo)->title().value_or(QStringLiteral("<none>"));
        return list;
    }

    // Declared before m_defaults because members are initialised in this order and the defaults
    // file's path comes from this folder.
    QTemporaryDir m_dir;
    UserDefaults m_defaults;
    UndoManager m_undoManager;
    QMainWindow m_window;
    std::unique_ptr<RenameViewController> m_sheet;
    // Counts calls of the closing callback, so a sheet that closed twice would show as 2.
    int m_closed = 0;
};

PHAssetCollectionPtr currentAlbum(const PHAssetCollectionPtr& album)
{
    // Fetches the album anew, since its sort key changes during a test. The album must still be in
    // the library, as the first result is taken unchecked.
    return PhotoLibraryManager::refetchAssetCollections({album}).front();
}

AssetList titledPhotos(const QStringList& titles)
{
    AssetList photos;
    for (const QString& title : titles)
        photos.push_back(ManagedLibrary::instance().addTitledPhoto(title));
    return photos;
}

} // namespace

TEST_F(RenameViewControllerTest, theSampleStepsThroughTheBatchAndOkWritesOneUndoStep)
{
    const AssetList photos = titledPhotos({"Sea", "Dune", "Beach"});
    open(photos);
    typeTitleDashCounter();
    ASSERT_TRUE(waitForUpdate());
    EXPECT_EQ(shownNewTitle(), QStringLiteral("Sea - 001"));
    // From photo 1, two steps reach photo 3, a third wraps round to photo 1, and one step back
    // wraps to photo 3 again. The counter follows the photo's place in the batch, not the number
    // of clicks.
    click("nextButton");
    click("nextButton");
    EXPECT_EQ(child<QLabel>("originalSampleLabel")->text(), QStringLiteral("Beach"));
    EXPECT_EQ(shownNewTitle(), QStringLiteral("Beach - 003"));
    click("nextButton");
    EXPECT_EQ(shownNewTitle(), QStringLiteral("Sea - 001"));
    click("previousButton");
    EXPECT_EQ(shownNewTitle(), QStringLiteral("Beach - 003"));

    click("okButton");
    // Closing is expected within the click itself, while the titles are written later and need
    // polling.
    EXPECT_EQ(m_closed, 1);
    ASSERT_TRUE(pumpUntil([&] { return titles(photos) == QStringList{"Sea - 001", "Dune - 002", "Beach - 003"}; }))
        << titles(photos).join(", ").toStdString();
    ASSERT_TRUE(waitForNewestTask());
    EXPECT_EQ(m_undoManager.undoActionName(), QStringLiteral("Change titles"));
    m_undoManager.undo();
    EXPECT_TRUE(pumpUntil([&] { return titles(photos) == QStringList{"Sea", "Dune", "Beach"}; }))
        << titles(photos).join(", ").toStdString();
    // Nothing is left after a single undo, which proves that the three title changes were
    // registered as one step.
    EXPECT_FALSE(m_undoManager.canUndo());
    // The format is remembered for the next time.
    EXPECT_EQ(m_defaults.integerForKey(QStringLiteral("rename.mode")), 0);
    EXPECT_TRUE(m_defaults.dataForKey(QStringLiteral("rename.textToken")));
}

TEST_F(RenameViewControllerTest, anAlbumSortedByTitleKeepsTheOrderItShowed)
{
    const AssetList photos = titledPhotos({"b", "a", "c"});
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    const QString id =
        builder.addAlbum(QStringLiteral("By title"), PhotoLibraryManager::localIdentifiers(photos), {}, PHAlbumSortKey::Title);
    ASSERT_TRUE(builder.commit());
    const PHAssetCollectionPtr album =
        PHAssetCollection::fetchAssetCollections({id}, PhotoLibraryManager::makeFetchOptions()).firstObject();
    auto collection = std::make_shared<CollectionAssetCollection>(album, CollectionFilterOptions());
    const AssetList shown = collection->fetchResult().allObjects();
    // The photos were added as b, a, c, so this order shows that the album's title sorting is in
    // force before the rename.
    ASSERT_EQ(titles(shown), (QStringList{"a", "b", "c"}));

    // Counters against the shown order would sort the album the other way round.
    open(AssetList(shown.rbegin(), shown.rend()), collection);
    // The batch is passed as c, b, a, so with the format "x" plus counter c becomes x001, b x002
    // and a x003. Sorting by title would now put the former c first; the album is expected to
    // switch to manual sorting and keep a, b, c in place.
    AssetTokenField* field = child<AssetTokenField>("tokenField");
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("x"));
    insertToken(QStringLiteral("Counter"));
    click("okButton");
    ASSERT_TRUE(pumpUntil([&] { return titles(shown) == QStringList{"x003", "x002", "x001"}; }))
        << titles(shown).join(", ").toStdString();
    ASSERT_TRUE(waitForNewestTask());
    const auto now = [&] { return PHAsset::fetchAssets(*currentAlbum(album), PhotoLibraryManager::makeFetchOptions()).allObjects(); };
    EXPECT_EQ(titles(now()), (QStringList{"x003", "x002", "x001"}));
    EXPECT_EQ(currentAlbum(album)->customSortKey(), PHAlbumSortKey::Manual);

    // One undo step takes back the titles and the album's sorting.
    EXPECT_EQ(m_undoManager.undoActionName(), QStringLiteral("Change titles"));
    m_undoManager.undo();
    EXPECT_TRUE(pumpUntil([&] { return titles(shown) == QStringList{"a", "b", "c"}; }));
    EXPECT_TRUE(pumpUntil([&] { return currentAlbum(album)->customSortKey() == PHAlbumSortKey::Title; }));
    EXPECT_FALSE(m_undoManager.canUndo());
}

TEST_F(RenameViewControllerTest, cancelLeavesTheStoredSettingsAlone)
{
    // Stored before the sheet is made, so that it opens in mode 1 with a format and a counter
    // start differing from a fresh state.
    m_defaults.setObject(qint64(1), QStringLiteral("rename.mode"));
    m_defaults.setObject(QByteArray(R"({"findString":"a","replaceString":"b","matchCase":false})"),
                         QStringLiteral("rename.findReplace"));
    m_defaults.setObject(QByteArray(R"({"format":[],"customString":"","counterStartValue":4,"namePreset":null})"),
                         QStringLiteral("rename.textToken"));
    const QStringList keys{"rename.mode", "rename.findReplace", "rename.textToken"};
    // Snapshot taken before opening, so a write at any time between opening and cancelling would
    // show in the comparison at the end.
    QVariantList before;
    for (const QString& key : keys)
        before << m_defaults.objectForKey(key);
    const AssetList photos = titledPhotos({"banana"});
    open(photos);
    EXPECT_EQ(child<QStackedWidget>("modePages")->currentIndex(), 1) << "find and replace, as stored";
    EXPECT_EQ(child<QLineEdit>("findField")->text(), QStringLiteral("a"));
    // Replacing "a" with "b" in "banana" gives b-b-n-b-n-b.
    EXPECT_EQ(shownNewTitle(), QStringLiteral("bbnbnb"));
    // The key is added after the stored "a", making the search "an": b, an, an, a turns into b, b,
    // b, a.
    QTest::keyClicks(child<QLineEdit>("findField"), QStringLiteral("n"));
    ASSERT_TRUE(waitForUpdate());
    EXPECT_EQ(shownNewTitle(), QStringLiteral("bbba"));
    // With a single photo there is no other sample to step to.
    EXPECT_FALSE(child<QPushButton>("nextButton")->isEnabled());
    click("cancelButton");
    EXPECT_EQ(m_closed, 1);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(m_defaults.objectForKey(keys[i]), before[i]) << keys[i].toStdString();
    EXPECT_EQ(titles(photos), QStringList{"banana"});
}

TEST_F(RenameViewControllerTest, loadingAPresetComputesOnceAndOnlyACounterKeepsTheCounterStart)
{
    auto preset = std::make_shared<NamePreset>();
    preset->name = QStringLiteral("Trip");
    preset->format = NamePresetFormats{NamePresetFormat{{}, {}, QStringLiteral("Trip ")},
                                       NamePresetFormat{QStringLiteral("creationDateCounter"), QStringLiteral("0"), {}}};
    preset->counterStart = 5;
    // Put in the store before the sheet opens, so that the preset is the first entry of its menu.
    NamePresetManager::shared().store().presets = NamePresetList{preset};
    open(titledPhotos({"one", "two"}));
    QMenu* menu = m_sheet->presetMenu();
    ASSERT_TRUE(menu);
    QAction* item = menu->actions().first();
    EXPECT_EQ(item->text(), QStringLiteral("Trip"));
    // Made after open(), so the first computation is not counted.
    QSignalSpy updated(m_sheet.get(), &RenameViewController::sampleNamesUpdated);
    item->trigger();
    ASSERT_TRUE(updated.wait(60000));
    // Gives a second, superfluous update the chance to arrive before the count is checked.
    pumpEvents();
    EXPECT_EQ(updated.count(), 1);
    // The creation-date counter counts from the counter start too.
    EXPECT_TRUE(m_sheet->hasCounter());
    EXPECT_EQ(m_sheet->textTokenStringTask().counterStartValue(), 5);
    // Compares shared pointers: the task has to refer to this very preset, not to an equal one.
    EXPECT_EQ(m_sheet->textTokenStringTask().namePreset(), preset);
    EXPECT_TRUE(child<QLineEdit>("counterStartField")->isEnabled());
}

namespace {

// Under a decimal-comma locale the counter start takes whole numbers as the locale writes them and refuses the
// rest visibly, keeping the last whole number it had.
TEST_F(RenameViewControllerTest, theCounterStartTakesWholeNumbersAsTheLocaleWritesThem)
{
    // Holds the default locale in force until now. The default is global to the process, so it is
    // put back at the end for the tests that follow.
    const QLocale kept;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open(titledPhotos({"one"}));
    typeTitleDashCounter();
    auto* field = child<WholeNumberField>("counterStartField");
    // The field is enabled because the format now holds a counter, which may take a few events to
    // show.
    ASSERT_TRUE(pumpUntil([&] { return field->isEnabled(); }));
    // Selects the old text first so that the typed text replaces it. Keys arrive one by one, so
    // each intermediate text is parsed too.
    const auto typeInto = [&](const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    };
    // For "1,5" the first key gives 1 and the rest is refused, so 1 stays. "1.5" ends the same
    // way, since a German group needs three digits, while "1.000" is a thousand. In "-3" the lone
    // minus is no number yet, and the 3 completes it.
    const struct {
        const char* typed;
        bool acceptable;
        qint64 counterStart;
    } cases[] = {{"12", true, 12}, {"1,5", false, 1}, {"1.5", false, 1}, {"1.000", true, 1000}, {"-3", true, -3}};
    for (const auto& c : cases) {
        typeInto(QString::fromLatin1(c.typed));
        EXPECT_EQ(field->isAcceptable(), c.acceptable) << c.typed;
        // The tooltip is the visible sign of a refusal, so it must be empty exactly when the text
        // is acceptable.
        EXPECT_EQ(field->toolTip().isEmpty(), c.acceptable) << c.typed;
        EXPECT_EQ(m_sheet->textTokenStringTask().counterStartValue(), c.counterStart) << c.typed;
        // Leaving the field must replace refused text by the number in use: after "1,5" it has to
        // show 1.
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_TRUE(field->isAcceptable()) << c.typed;
        EXPECT_EQ(WholeNumberField::parse(field->text()), c.counterStart) << "the field shows what is used";
    }
    QLocale::setDefault(kept);
}

} // namespace
