// Menu commands as a user reaches them in the main window: key equivalents pressed once, without the menu ever
// having been opened, and commands whose sheets come from panes that register after the viewer was made.
#include "app/tests/MainWindowHarness.h"

#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/views/pane/KeywordControlViewController.h"
#include "keywords/views/pane/KeywordPaletteButton.h"
#include "keywords/views/pane/KeywordPaletteKeywordViewItem.h"
#include "keywords/views/window/KeywordWindowController.h"
#include "library/PHAssetExtension.h"
#include "library/tests/OperationSupport.h"
#include "viewer/ViewerCommandPrompts.h"

#include "ui/base/MorvaneDefaults.h"

#include <QTableWidget>
#include <QToolButton>

namespace {

// Where a typed key goes: the window's focus widget, once the window is the active one (shortcuts reach only the
// active window, and a window shown right after another test's went away may become active a moment later).
QWidget* focusOf(MainWindowHarness& main)
{
    EXPECT_TRUE(QTest::qWaitForWindowActive(main.controller.window(), 20000));
    QWidget* focus = main.controller.window()->focusWidget();
    return focus ? focus : main.controller.window();
}

TEST(MenuCommandsTest, ThePresentationKeysSwitchOnTheirFirstPress)
{
    ManagedLibrary::instance().addAlbum(titled("Presented"), addSizedPhotos(3));
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Presented"), 2));
    main.clickCell(0);
    main.clickCell(1, Qt::ControlModifier);

    struct Case {
        Qt::Key key;
        int presentation;
    };
    const Case cases[] = {{Qt::Key_2, 1}, {Qt::Key_3, 2}, {Qt::Key_4, 3}, {Qt::Key_1, 0}};
    for (const Case& c : cases) {
        QTest::keyClick(focusOf(main), c.key, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_TRUE(pumpUntil([&] { return main.viewer()->shownPresentation() == c.presentation; }, 10000))
            << "Ctrl+Alt+" << c.presentation + 1;
        QAction* item = main.menuItem("switchPresentation:", c.presentation);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled() && item->isChecked()) << "as the View menu shows it";
    }
}

TEST(MenuCommandsTest, ShortcutsTypedWithShiftWorkOnTheirFirstPress)
{
    ManagedLibrary::instance().addAlbum(titled("Zoom keys"), addSizedPhotos(2));
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbum(titled("Zoom keys")));
    ASSERT_TRUE(pumpUntil([&] { return main.gridView()->isVisible(); }));
    main.gridView()->setFocus();
    main.grid()->headerDidChangeZoom(0.25); // room to zoom in, whatever an earlier test left stored
    QAction* zoomIn = main.menuItem("zoomIn:");
    ASSERT_TRUE(zoomIn);
    ASSERT_FALSE(zoomIn->isEnabled()) << "never validated: the View menu was not opened";

    // "+" needs Shift on many layouts; the shortcut map then matches Ctrl++ too, so the item must be current.
    QTest::keyClick(main.gridView(), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(zoomIn->isEnabled());

    // The same item from the keypad's "+", which needs no Shift: the grid zooms in on this first press.
    const double before = main.grid()->gridZoomValue();
    QTest::keyClick(main.gridView(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(pumpUntil([&] { return main.grid()->gridZoomValue() > before; }, 10000));
}

TEST(MenuCommandsTest, ChangeTitlesWorksWhenItsSheetRegistersAfterTheViewerWasMade)
{
    const AssetList photos = addSizedPhotos(2);
    ManagedLibrary::instance().addAlbum(titled("Late sheet"), photos);
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Late sheet"), 2));
    main.clickCell(1);

    const ViewerCommandPrompts::RenamePresenter kept = ViewerCommandPrompts::renamePresenter();
    AssetList renamed;
    ViewerCommandPrompts::renamePresenter() = [&](MainViewerViewController*, const AssetList& chosen,
                                                  const std::shared_ptr<CollectionAssetCollection>&) {
        renamed = chosen;
    };
    QTest::keyClick(focusOf(main), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    pumpEvents();
    EXPECT_TRUE(main.menuItem("renameAssets:")->isEnabled());
    ASSERT_EQ(renamed.size(), 1u) << "Photo ▸ Change Titles… reached the sheet";
    EXPECT_TRUE(renamed.front()->isEqual(*photos[1]));

    // Without the sheet the command stays but is not offered.
    ViewerCommandPrompts::renamePresenter() = nullptr;
    EXPECT_FALSE(ActionRouter::shared().validate(main.menuItem("renameAssets:")));
    ViewerCommandPrompts::renamePresenter() = kept;
}

// A click on a palette button, then Ctrl+A: Edit ▸ Select All selects every photo of the album.
TEST(MenuCommandsTest, SelectAllAfterAClickOnAPaletteButton)
{
    QTemporaryDir support;
    KeywordPaletteManager::shared().setApplicationSupportURLProvider([&] { return std::optional(support.path()); });
    struct Forget {
        ~Forget() { KeywordPaletteManager::shared().setApplicationSupportURLProvider({}); }
    } forget;
    auto palette = std::make_shared<KeywordPalette>();
    palette->setName(titled("Select all palette"));
    palette->setKeywords(QStringList{titled("Select all keyword")});
    ASSERT_TRUE(KeywordPaletteManager::shared().savePalettes({palette}));
    MorvaneDefaults::standard().setKeywordPaletteUuid(palette->uuid());
    const AssetList photos = addSizedPhotos(4);
    ManagedLibrary::instance().addAlbum(titled("Select all"), photos);
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Select all"), 4));
    main.clickCell(1);
    auto* pane = qobject_cast<KeywordControlViewController*>(main.viewer()->controlViewController());
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pumpUntil([&] {
        return pane->view()->isVisible() && !pane->keywordItems().empty() && pane->keywordItems().front()->keywordButton()->isEnabled();
    }));
    KeywordPaletteButton* button = pane->keywordItems().front()->keywordButton();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return PHAssetExtension::morvaneFetchKeywordTitles(*photos[1]).value_or(QSet<QString>()).contains(titled("Select all keyword"));
    }));

    QTest::keyClick(focusOf(main), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return main.viewer()->assetCollection()->selectionIndexes() == IndexSet::range(0, 4); }));
    QAction* selectAll = main.menuItem("selectAll:");
    ASSERT_TRUE(selectAll) << "the Edit menu has Select All";
    EXPECT_TRUE(selectAll->isEnabled());
}

// Edit ▸ Undo's key pressed in the keyword window undoes the window's own change, under its own action name; the
// main window's change stays, and its key in the main window undoes it there.
TEST(MenuCommandsTest, UndoKeysActOnTheFrontWindowsOwnStack)
{
    const QString title = titled("Window undo");
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    const QString keywordId = builder.addKeyword(title);
    QString error;
    ASSERT_TRUE(builder.commit(&error)) << error.toStdString();
    const AssetList photos = addSizedPhotos(2);
    PHLibraryBuilder carrying(ManagedLibrary::instance().library());
    for (const PHAssetPtr& photo : photos)
        carrying.addKeywordsToAsset(photo->localIdentifier(), {keywordId});
    ASSERT_TRUE(carrying.commit(&error)) << error.toStdString();
    const auto carried = [&] {
        return std::ranges::all_of(photos, [&](const PHAssetPtr& photo) {
            return PHAssetExtension::morvaneFetchKeywordTitles(*photo).value_or(QSet<QString>()).contains(title);
        });
    };
    ASSERT_TRUE(carried());
    MainWindowHarness main;

    // A change of the main window's, on its stack.
    int mainUndos = 0;
    main.undoManager()->registerUndo(&main, [&] { ++mainUndos; });
    main.undoManager()->setActionName(QStringLiteral("Main Change"));

    KeywordWindowController keywords;
    keywords.setAlertRunner([](const Alert&) { return 0; }); // "OK": remove it from the photos
    keywords.showWindow();
    QTableWidget* table = keywords.tableView();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keywords.window(), 20000));
    ASSERT_TRUE(pumpUntil([&] { return !table->findItems(title, Qt::MatchExactly).isEmpty(); }));
    const int row = table->row(table->findItems(title, Qt::MatchExactly).first());
    table->setFocus();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
    QTest::mouseClick(keywords.window()->findChild<QToolButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !carried() && table->findItems(title, Qt::MatchExactly).isEmpty(); }));
    ASSERT_TRUE(waitForNewestTask()); // an undo before the change's completion has run is dropped

    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return carried() && !table->findItems(title, Qt::MatchExactly).isEmpty(); }))
        << "the keyword is back on both photos";
    EXPECT_EQ(main.menuItem("undo:")->text(), QStringLiteral("Undo Delete Keyword")) << "as Edit ▸ Undo read";
    EXPECT_EQ(mainUndos, 0);
    EXPECT_EQ(main.undoManager()->undoActionName(), QStringLiteral("Main Change"));

    // Redo's key there deletes it again; back in the main window, the key undoes the main window's change.
    ASSERT_TRUE(waitForQueuedChanges());
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(pumpUntil([&] { return !carried(); }));
    ASSERT_TRUE(waitForQueuedChanges());
    main.controller.window()->activateWindow();
    QTest::keyClick(focusOf(main), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mainUndos, 1);
    EXPECT_FALSE(carried()) << "the keyword window's change stays";
    keywords.window()->close();
}

} // namespace
