// Changing titles through the main window as a user does it: the viewer's Change Titles command opens the sheet
// the shell registers, the format is typed into it, OK writes the titles and the window's undo takes them back.

#include "app/KeywordPanes.h"
#include "app/NamingPanes.h"
#include "app/ViewerPanes.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "naming/NamingStrings.h"
#include "library/AssetCollection.h"
#include "library/tests/OperationSupport.h"
#include "naming/views/AssetTokenField.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"
#include "platform/defaults/UserDefaults.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Upper limit in milliseconds for each wait below. A wait ends as soon as its condition holds, so
// the full time is spent only when something fails.
constexpr int kGuardMs = 30000;

class NamingJourneyTest : public ::testing::Test {
protected:
    // The viewer is built later, in show(), so the panes are already registered when it is
    // created.
    NamingJourneyTest()
    {
        registerViewerPanes();
        registerKeywordPanes();
        registerNamingPanes();
    }
    // Teardown order matters: running work first gets a chance to finish, then the window gives up
    // the view, then the viewer goes.
    ~NamingJourneyTest() override
    {
        // The result is ignored on purpose of teardown alone: after the time limit the destructor
        // carries on either way. An empty task list is tested first because front() needs an
        // element.
        pumpUntil([] { return PhotoLibraryTask::tasks().empty() || PhotoLibraryTask::tasks().front()->isReady(); },
                  kGuardMs);
        // setCentralWidget() made the window the owner of the view. Taking it back keeps the
        // window from holding a view whose controller is being destroyed.
        m_window.takeCentralWidget();
        m_viewer.reset();
    }

    // Puts the photos into a new album, opens it in the viewer and selects all of them, so that a
    // command sent afterwards applies to the whole list. It returns void because ASSERT_TRUE needs
    // that.
    void show(const AssetList& photos)
    {
        m_viewer = std::make_unique<MainViewerViewController>(nullptr, &m_defaults);
        m_window.setCentralWidget(m_viewer->view());
        m_window.resize(1000, 700);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_viewer->showCollection(ManagedLibrary::instance().addAlbum(QStringLiteral("Naming journey"), photos));
        AssetCollection& shown = *m_viewer->assetCollection();
        shown.setSelectionIndexes(IndexSet::range(0, shown.count()));
        // The selection set on the collection is not expected in selectedAssets() at once. The
        // event loop runs until its size matches, three for the test below.
        ASSERT_TRUE(pumpUntil(
            [&] { return m_viewer->selectedAssets() && m_viewer->selectedAssets()->size() == photos.size(); }, kGuardMs));
    }
    // The cast is unchecked, so it relies on the viewer's grid controller really being a
    // PhotoGridViewController.
    PhotoGridCollectionView* grid() const
    {
        return static_cast<PhotoGridViewController*>(m_viewer->photoGridViewController())->collectionView();
    }
    // Looked up by object name on each call, and null until the sheet exists.
    QDialog* sheet() const { return m_window.findChild<QDialog*>(QStringLiteral("RenameSheet")); }
    // Call this only once sheet() is non-null. Both the object name and the type T have to match,
    // or the result is null.
    template <class T> T* inSheet(const char* name) const { return sheet()->findChild<T*>(QString::fromLatin1(name)); }
    static QStringList titles(const AssetList& photos)
    {
        QStringList list;
        for (const PHAssetPtr& photo : photos)
            list << current(photo)->title().value_or(QStringLiteral("<none>"));
        return list;
    }

    QTemporaryDir m_dir;
    // Needs m_dir for its path, so it is declared after it. The viewer is given a pointer to these
    // defaults and is declared last, so it is destroyed before them.
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("Defaults.plist"))};
    MainWindow m_window;
    std::unique_ptr<MainViewerViewController> m_viewer;
};

} // namespace

TEST_F(NamingJourneyTest, ChangeTitlesOpensTheSheetAndOkIsOneUndoStep)
{
    // The sheet remembers its last task in the standard defaults: start from none, also when the test repeats.
    for (const char* remembered : {NamingStrings::renameModeKey, NamingStrings::renameTextTokenKey,
                                   NamingStrings::renameFindReplaceKey})
        UserDefaults::standard().removeObject(QString::fromLatin1(remembered));
    ManagedLibrary& library = ManagedLibrary::instance();
    const AssetList photos{library.addTitledPhoto(QStringLiteral("Sea")), library.addTitledPhoto(QStringLiteral("Dune")),
                           library.addTitledPhoto(QStringLiteral("Beach"))};
    show(photos);
    ASSERT_TRUE(ActionRouter::shared().sendAction("renameAssets:", nullptr, nullptr, grid()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() && sheet()->isVisible(); }, kGuardMs));

    AssetTokenField* field = inSheet<AssetTokenField>("tokenField");
    QTest::mouseClick(field, Qt::LeftButton);
    // Builds the format in three steps: the title token, the typed " - " and the counter token.
    // For the first photo, "Sea", this gives "Sea - 001". Menu items are found by their visible
    // text.
    for (QAction* item : inSheet<QToolButton>("tokenActionButton")->menu()->actions())
        if (item->text() == QLatin1String("Current Title"))
            item->trigger();
    QTest::keyClicks(field, QStringLiteral(" - "));
    for (QAction* item : inSheet<QToolButton>("tokenActionButton")->menu()->actions())
        if (item->text() == QLatin1String("Counter"))
            item->trigger();
    QPushButton* next = inSheet<QPushButton>("nextButton");
    // Each click moves the sample on by one photo: from "Sea - 001" to "Dune - 002" and then to
    // "Beach - 003", which also shows that the counter follows the position.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return inSheet<QLabel>("modifiedSampleLabel")->text() == QLatin1String("Beach - 003"); }, kGuardMs))
        << inSheet<QLabel>("modifiedSampleLabel")->text().toStdString();

    QTest::mouseClick(inSheet<QPushButton>("okButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return titles(photos) == QStringList{"Sea - 001", "Dune - 002", "Beach - 003"}; },
                          kGuardMs))
        << titles(photos).join(", ").toStdString();
    // The titles can be right before the task that wrote them has ended, so the test waits for it
    // before it looks at the undo name.
    ASSERT_TRUE(waitForNewestTask());
    EXPECT_EQ(m_viewer->windowUndoManager()->undoActionName(), QStringLiteral("Change titles"));
    // Sent once only: this one undo has to bring back all three titles.
    ASSERT_TRUE(ActionRouter::shared().sendAction("undo:", nullptr, nullptr, grid()));
    EXPECT_TRUE(pumpUntil([&] { return titles(photos) == QStringList{"Sea", "Dune", "Beach"}; }, kGuardMs))
        << titles(photos).join(", ").toStdString();
}
