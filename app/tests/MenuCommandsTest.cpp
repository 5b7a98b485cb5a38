// Menu commands as a user reaches them in the main window: key equivalents pressed once, without the menu ever
// having been opened, and commands whose sheets come from panes that register after the viewer was made.
#include "app/tests/MainWindowHarness.h"

#include "viewer/ViewerCommandPrompts.h"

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

} // namespace
