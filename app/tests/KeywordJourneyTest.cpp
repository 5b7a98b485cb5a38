// Keywording through the main window as a user does it: the viewer with the real grid and the keyword pane the
// shell registers, keys pressed in the grid and the pane, the library changed and undone through the window.

#include "app/KeywordPanes.h"
#include "app/ViewerPanes.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "itemviews/list/PhotoListTableView.h"
#include "itemviews/list/PhotoListViewController.h"
#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/views/pane/KeywordControlViewController.h"
#include "library/AssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/tests/OperationSupport.h"
#include "library/tests/TestSupport.h"
#include "keywords/views/pane/KeywordPaletteKeywordViewItem.h"
#include "ui/base/MorvaneDefaults.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"
#include "platform/defaults/UserDefaults.h"
#include "ui/window/KeyDownHandler.h"
#include "viewer/MainViewerViewController.h"
#include "ui/window/MainWindow.h"

#include <QTest>

namespace {

// Upper limit in milliseconds for a single wait, not a fixed delay.
constexpr int kGuardMs = 30000;

// A fetch without a value counts as a photo without keywords.
QSet<QString> keywordsOf(const PHAssetPtr& photo)
{
    return PHAssetExtension::morvaneFetchKeywordTitles(*photo).value_or(QSet<QString>());
}

// Fixture for keywording in a real window. The constructor sets up the shared managers and
// registers the panes, show() builds the viewer over an album, and the destructor takes it all
// apart in order. Library and managers are shared with other tests, so keywords have titles of
// their own and settings are put back.
class KeywordJourneyTest : public ::testing::Test {
protected:
    KeywordJourneyTest()
    {
        MorvaneDefaults::standard().setKeywordHotKeysEnabled(true);
        // Sends palette files to a temporary folder. The function holds `this`, so the destructor
        // has to replace it before the fixture is gone.
        KeywordPaletteManager::shared().setApplicationSupportURLProvider([this] { return std::optional(m_support.path()); });
        // Both registrations come before show() creates the viewer, which is then expected to have
        // the keyword pane and the hot keys.
        registerViewerPanes();
        registerKeywordPanes();
    }
    ~KeywordJourneyTest() override
    {
        // Running library changes finish first, while the viewer and window they may report to
        // still exist.
        pumpUntil(allChangesComplete, kGuardMs);
        // A main window deletes its central widget. Taking it back first leaves the view to the
        // viewer, which is destroyed next.
        m_window.takeCentralWidget();
        m_viewer.reset();
        KeywordPaletteManager::shared().setApplicationSupportURLProvider({});
    }

    // The viewer in a shown main window, an album of `photos` with every photo selected.
    void show(const AssetList& photos)
    {
        m_viewer = std::make_unique<MainViewerViewController>(nullptr, &m_defaults);
        // Notices are kept as one "title | subtitle" string instead of being shown, for example
        // "Journey j | ✓ Added to 3 Photos".
        m_viewer->setNoticePresenter([this](const QString& title, const QString& subtitle) { notices << title + QStringLiteral(" | ") + subtitle; });
        m_window.setCentralWidget(m_viewer->view());
        m_window.resize(1000, 700);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_viewer->showCollection(ManagedLibrary::instance().addAlbum(QStringLiteral("Journey"), photos));
        AssetCollection& shown = *m_viewer->assetCollection();
        // Selects the whole album: with three photos the indexes are 0, 1 and 2.
        shown.setSelectionIndexes(IndexSet::range(0, shown.count()));
        // The viewer's selected photos may follow the collection's selection later, and keys
        // pressed before that would not reach the intended photos.
        ASSERT_TRUE(pumpUntil([&] { return m_viewer->selectedAssets() && m_viewer->selectedAssets()->size() == photos.size(); }, kGuardMs));
        ASSERT_TRUE(m_viewer->keywordHotKeyController()) << "the shell registered the hot keys";
    }
    PhotoGridCollectionView* grid() const
    {
        return static_cast<PhotoGridViewController*>(m_viewer->photoGridViewController())->collectionView();
    }

    QTemporaryDir m_support;
    QTemporaryDir m_dir;
    // Settings in a file of the test's own. `m_dir` must be declared above, since this initializer
    // uses its path.
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("Defaults.plist"))};
    MainWindow m_window;
    // Declared after the window and the defaults, so it would be destroyed before them; the viewer
    // keeps a pointer to the defaults it was given.
    std::unique_ptr<MainViewerViewController> m_viewer;
    QStringList notices;
};

TEST_F(KeywordJourneyTest, AHotKeyTypedInTheGridSwitchesItsKeywordAsOneUndoStep)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    builder.addKeyword(QStringLiteral("Journey j"), QStringLiteral("j"));
    QString error;
    ASSERT_TRUE(builder.commit(&error)) << error.toStdString();
    const AssetList photos = ManagedLibrary::instance().addPhotos(3);
    show(photos);
    // A hot key added to the library is not necessarily known to the viewer at once. The event is
    // only passed to the query, not sent, so polling changes no photo.
    ASSERT_TRUE(pumpUntil([&] {
        QKeyEvent j(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier, QStringLiteral("j"));
        return m_viewer->isKeywordHotKey(j);
    }, kGuardMs));

    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_J);
    ASSERT_TRUE(pumpUntil([&] {
        for (const PHAssetPtr& photo : photos)
            if (!keywordsOf(photo).contains(QStringLiteral("Journey j")))
                return false;
        return true;
    }, kGuardMs));
    ASSERT_TRUE(pumpUntil([&] { return !notices.isEmpty(); }, kGuardMs));
    EXPECT_EQ(notices.first(), QStringLiteral("Journey j | ✓ Added to 3 Photos"));
    // The undo name is read once the task is done, not merely once the keyword can be seen on the
    // photos.
    ASSERT_TRUE(waitForNewestTask());
    EXPECT_EQ(m_window.undoManager()->undoActionName(), QStringLiteral("Add Keyword"));

    // Shift, another modifier, or the hot keys turned off: the key is the grid's (type-to-select), no change.
    const int tasks = int(PhotoLibraryTask::tasks().size());
    QTest::keyClick(grid(), Qt::Key_J, Qt::ShiftModifier);
    // Off for a single key press. The setting is shared, so it is switched on again before
    // anything can end the test.
    MorvaneDefaults::standard().setKeywordHotKeysEnabled(false);
    QTest::keyClick(grid(), Qt::Key_J);
    MorvaneDefaults::standard().setKeywordHotKeysEnabled(true);
    QTest::keyClick(grid(), Qt::Key_Left);
    // Gives an unwanted change time to start; without it the task count below could be compared
    // too early.
    pumpEvents(10);
    EXPECT_EQ(int(PhotoLibraryTask::tasks().size()), tasks);

    // One undo takes it off all three.
    ASSERT_TRUE(ActionRouter::shared().sendAction("undo:", nullptr, nullptr, grid()));
    // The first and the last photo stand for all three, as the keyword was added to them in one
    // step.
    ASSERT_TRUE(pumpUntil([&] { return !keywordsOf(photos[0]).contains(QStringLiteral("Journey j"))
                                       && !keywordsOf(photos[2]).contains(QStringLiteral("Journey j")); },
                          kGuardMs));
}

TEST_F(KeywordJourneyTest, AHotKeyTypedInTheListAppliesItsKeyword)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    builder.addKeyword(QStringLiteral("Journey list l"), QStringLiteral("l"));
    QString error;
    ASSERT_TRUE(builder.commit(&error)) << error.toStdString();
    const AssetList photos = ManagedLibrary::instance().addPhotos(2);
    show(photos);
    ASSERT_TRUE(pumpUntil([&] {
        QKeyEvent l(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
        return m_viewer->isKeywordHotKey(l);
    }, kGuardMs));
    // Presentation 1 is the list. It has to be visible before its table is given the focus, since
    // a hidden widget cannot take it.
    m_viewer->showPresentation(1);
    auto* list = static_cast<PhotoListViewController*>(m_viewer->photoListViewController());
    ASSERT_TRUE(pumpUntil([&] { return list->view()->isVisible(); }, kGuardMs));

    list->tableView()->setFocus();
    QTest::keyClick(list->tableView(), Qt::Key_L);
    ASSERT_TRUE(pumpUntil([&] {
        return keywordsOf(photos[0]).contains(QStringLiteral("Journey list l"))
            && keywordsOf(photos[1]).contains(QStringLiteral("Journey list l"));
    }, kGuardMs));
}

TEST_F(KeywordJourneyTest, ThePaletteBelowThePhotosAppliesItsKeywordsByKey)
{
    auto palette = std::make_shared<KeywordPalette>();
    palette->setName(QStringLiteral("Journey"));
    palette->setKeywords(QStringList{QStringLiteral("Journey palette")});
    // Saved before show(), so the pane finds the palette when it is created.
    ASSERT_TRUE(KeywordPaletteManager::shared().savePalettes({palette}));
    const AssetList photos = ManagedLibrary::instance().addPhotos(2);
    show(photos);
    auto* pane = qobject_cast<KeywordControlViewController*>(m_viewer->controlViewController());
    ASSERT_TRUE(pane) << "the keyword pane is the registered one, shown below the photos";
    // Waits until the pane has counted which keywords the photos carry, as the key's effect
    // depends on that state.
    ASSERT_TRUE(pumpUntil([&] { return pane->appliedCountCount() > 0; }, kGuardMs));

    grid()->setFocus();
    // Alt with a digit picks a keyword by its place in the palette, so Alt+1 is the first. The
    // focus is in the grid, which shows that the pane needs no focus of its own.
    QTest::keyClick(grid(), Qt::Key_1, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return keywordsOf(photos[1]).contains(QStringLiteral("Journey palette")); }, kGuardMs));
    ASSERT_TRUE(pumpUntil([&] { return !notices.isEmpty(); }, kGuardMs));
    EXPECT_EQ(notices.first(), QStringLiteral("Journey palette | ✓ Added to 2 Photos"));
}

// A selection above the limit of photo objects: the palette's buttons show what the library's keyword index says of
// the selected photos, as they do through the photos' objects, and a palette key or a hot key writes every selected
// photo as one undo step.
TEST_F(KeywordJourneyTest, APaletteKeyAndAHotKeyReachEveryPhotoOfALargeSelection)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    builder.addKeyword(QStringLiteral("Large hot k"), QStringLiteral("k"));
    QString error;
    ASSERT_TRUE(builder.commit(&error)) << error.toStdString();
    auto palette = std::make_shared<KeywordPalette>();
    palette->setName(QStringLiteral("Large"));
    const QString all = QStringLiteral("Large every"), some = QStringLiteral("Large some"), none = QStringLiteral("Large none");
    palette->setKeywords(QStringList{all, some, none});
    ASSERT_TRUE(KeywordPaletteManager::shared().savePalettes({palette}));
    AssetList photos;
    // Three photos: all three carry the first keyword, one the second and none the third. That
    // gives On, Mixed and Off in `before`.
    for (const QStringList& keywords : {QStringList{all, some}, QStringList{all}, QStringList{all}})
        photos.push_back(ManagedLibrary::instance().addPhoto(PHAssetRecord(), keywords));
    const auto states = [this] {
        std::vector<KeywordState> shown;
        // The pane is looked up at each call, because show() replaces the viewer and its pane in
        // each round.
        auto* pane = qobject_cast<KeywordControlViewController*>(m_viewer->controlViewController());
        for (KeywordPaletteKeywordViewItem* item : pane->keywordItems())
            shown.push_back(item->keywordState());
        return shown;
    };
    const std::vector<KeywordState> before{KeywordState::On, KeywordState::Mixed, KeywordState::Off};
    const auto everyPhotoCarries = [&](const QString& title) {
        return std::ranges::all_of(photos, [&](const PHAssetPtr& photo) { return keywordsOf(photo).contains(title); });
    };

    // With three photos, a limit of 1000 gives an ordinary selection and a limit of 1 a large one.
    // Both rounds expect the same results, and each undoes its changes so that the next starts
    // from `before`.
    for (const int limit : {1000, 1}) {
        SCOPED_TRACE(limit);
        // Set before show(), so that the selection is made under this limit.
        const ScopedObjectLimit objects(limit);
        // Notices from the previous round would otherwise be found by first() below.
        notices.clear();
        show(photos);
        auto* pane = qobject_cast<KeywordControlViewController*>(m_viewer->controlViewController());
        ASSERT_TRUE(pane);
        ASSERT_EQ(m_viewer->selection()->isLarge(), limit == 1);
        ASSERT_TRUE(pumpUntil([&] { return states() == before; }, kGuardMs));
        EXPECT_EQ(pane->keywordUses().has_value(), limit == 1) << "a large selection is counted in the library";

        // Alt+2: the keyword some photos carry goes onto all of them; the button follows.
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_2, Qt::AltModifier);
        ASSERT_TRUE(pumpUntil([&] { return everyPhotoCarries(some); }, kGuardMs));
        // Index 1 is the second keyword of the palette, the one that was Mixed.
        ASSERT_TRUE(pumpUntil([&] { return states()[1] == KeywordState::On; }, kGuardMs));
        ASSERT_TRUE(pumpUntil([&] { return !notices.isEmpty(); }, kGuardMs));
        // Two and not three: the first photo already had the keyword and is not counted.
        EXPECT_EQ(notices.first(), QStringLiteral("Large some | ✓ Added to 2 Photos")) << "the photos it changed";
        ASSERT_TRUE(waitForNewestTask());
        // One undo: the first photo keeps the keyword it had, the others lose it.
        ASSERT_TRUE(ActionRouter::shared().sendAction("undo:", nullptr, nullptr, grid()));
        // Mixed again, not Off, proves that undo removed the keyword only where the key had added
        // it.
        ASSERT_TRUE(pumpUntil([&] { return states() == before; }, kGuardMs));
        EXPECT_TRUE(keywordsOf(photos[0]).contains(some));
        EXPECT_FALSE(keywordsOf(photos[1]).contains(some));
        EXPECT_FALSE(keywordsOf(photos[2]).contains(some));

        // The hot key in the grid, then one undo.
        ASSERT_TRUE(pumpUntil([&] {
            // Asked again in each round, because the viewer is new and may not know the hot key
            // yet.
            QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
            return m_viewer->isKeywordHotKey(k);
        }, kGuardMs));
        QTest::keyClick(grid(), Qt::Key_K);
        ASSERT_TRUE(pumpUntil([&] { return everyPhotoCarries(QStringLiteral("Large hot k")); }, kGuardMs));
        // Undo is sent only after the writing task has ended, so that it meets this change and not
        // an earlier one.
        ASSERT_TRUE(waitForNewestTask());
        ASSERT_TRUE(ActionRouter::shared().sendAction("undo:", nullptr, nullptr, grid()));
        // Looks at every photo, since a large selection must be undone as completely as it was
        // written.
        ASSERT_TRUE(pumpUntil([&] {
            return std::ranges::none_of(photos, [](const PHAssetPtr& photo) {
                return keywordsOf(photo).contains(QStringLiteral("Large hot k"));
            });
        }, kGuardMs));
    }
}

} // namespace
