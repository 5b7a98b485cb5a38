/*
 * Drives the single-photo presentation in a real window and checks stepping, removal and deletion,
 * zoom, dragging, the overlay buttons and what is shown while a picture loads or cannot load. Many
 * tests build a Single, which enters the presentation with nothing selected; those that need
 * several photos selected on entry, or a special original, set up a DetailWindow themselves.
 * Selection changes are checked straight after the input, while pictures and library changes
 * arrive later and are awaited with pumpUntil.
 */
#include "itemviews/detail/PhotoSingleViewController.h"

#include "ui/controls/OverlayButton.h"
#include "ui/images/PhotoImageLoader.h"
#include "itemviews/detail/DetailDragging.h"
#include "itemviews/detail/SingleScrollView.h"
#include "itemviews/detail/tests/DetailInput.h"
#include "itemviews/detail/tests/DetailTestSupport.h"
#include "library/AssetPasteboard.h"
#include "library/tests/OperationSupport.h"
#include "platform/actions/ActionRouter.h"
#include "platform/testing/EventPump.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using namespace DetailInput;
namespace S = DetailTestSupport;

// The window is declared last, so it is destroyed before the album and the photos it shows.
struct Single {
    AssetList photos;
    PHAssetCollectionPtr album;
    DetailWindow window;

    explicit Single(int count) : photos(S::addPhotos(count)), album(S::addAlbum(photos))
    {
        window.show(album);
        window.showSingle();
    }
    PhotoSingleViewController* single() const { return window.single(); }
    QWidget* imageView() const { return single()->imageView(); }
    // The final picture of the photo on screen has arrived.
    bool shows(const PHAssetPtr& photo) const
    {
        // addPhotos makes originals 600 pixels wide by default, so that width tells the final
        // picture from a smaller one. A photo of another width would never pass this.
        return single()->assetLocalIdentifier() == photo->localIdentifier() && single()->imageView()->hasImage() &&
               single()->imageView()->image().width() == 600;
    }
    std::optional<IndexSet> selection() const { return window.collection()->selectionIndexes(); }
    // What the viewer reports as selected, which the tests compare with the collection's own
    // selection; anything but one photo comes back as a count.
    QString viewerSelection() const
    {
        const AssetList selected = window.viewer()->selectedAssets().value_or(AssetList());
        return selected.size() == 1 ? selected.front()->localIdentifier() : QStringLiteral("%1 photos").arg(selected.size());
    }
};

TEST(PhotoSingleViewControllerTest, FivePhotosNothingSelectedShowsTheFirstWithoutPrevious)
{
    Single s(5);
    // Entering with nothing selected selects the first photo, so index 0 is expected, not an empty
    // set.
    EXPECT_EQ(s.selection(), IndexSet{0});
    ASSERT_TRUE(pumpUntil([&] { return s.shows(s.photos[0]); }));
    EXPECT_FALSE(s.single()->previousButton()->isEnabled());
    EXPECT_TRUE(s.single()->previousButton()->isHidden());
    EXPECT_TRUE(s.single()->nextButton()->isEnabled());
    EXPECT_TRUE(s.single()->view()->isVisible());
}

TEST(PhotoSingleViewControllerTest, ArrowKeysStepWithoutWrappingAndTheViewerFollows)
{
    Single s(3);
    ASSERT_TRUE(pumpUntil([&] { return s.shows(s.photos[0]); }));
    // Already at the first photo, so Left changes nothing instead of wrapping to the last.
    key(s.imageView(), Qt::Key_Left);
    EXPECT_EQ(s.selection(), IndexSet{0});
    key(s.imageView(), Qt::Key_Right);
    EXPECT_EQ(s.selection(), IndexSet{1});
    EXPECT_EQ(s.viewerSelection(), s.photos[1]->localIdentifier());
    ASSERT_TRUE(pumpUntil([&] { return s.shows(s.photos[1]); }));
    EXPECT_TRUE(s.single()->previousButton()->isEnabled());
    key(s.imageView(), Qt::Key_Right);
    // The first Right goes from 1 to 2, the last index; this second one must stay there.
    key(s.imageView(), Qt::Key_Right);
    EXPECT_EQ(s.selection(), IndexSet{2});
    EXPECT_FALSE(s.single()->nextButton()->isEnabled());
    // Up, Down and Shift+Space are not the view's.
    key(s.imageView(), Qt::Key_Up);
    key(s.imageView(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(s.selection(), IndexSet{2});
    // Presentation 2 is the single view. Space without Shift would have gone back to 0, the
    // master.
    EXPECT_EQ(s.window.viewer()->shownPresentation(), 2);
}

TEST(PhotoSingleViewControllerTest, NextPhotoInASnapshotMovesWhatIsShownAndTheViewerSelection)
{
    AssetList photos = S::addPhotos(4);
    DetailWindow window;
    window.show(S::addAlbum(photos));
    // Selecting two photos before entering makes the view step through just these: from index 1
    // the next is 3, and 2 is skipped.
    window.collection()->setSelectionIndexes(IndexSet{1, 3});
    window.showSingle();
    PhotoSingleViewController* single = window.single();
    ASSERT_TRUE(pumpUntil([&] { return single->assetLocalIdentifier() == photos[1]->localIdentifier(); }));

    // From the photo (the focus is in it) and from the viewer's own view (the command reaches the viewer first).
    ASSERT_TRUE(ActionRouter::shared().sendAction("selectNextImage:", nullptr, nullptr));
    EXPECT_EQ(single->assetLocalIdentifier(), photos[3]->localIdentifier());
    // Stops the test before front() is taken from an empty list.
    ASSERT_EQ(window.viewer()->selectedAssets().value_or(AssetList()).size(), 1u);
    EXPECT_EQ(window.viewer()->selectedAssets()->front()->localIdentifier(), photos[3]->localIdentifier());

    // The fourth argument makes the command start at the viewer's view instead of the focus; it
    // must step the same snapshot, from 3 back to 1.
    ASSERT_TRUE(ActionRouter::shared().sendAction("selectPreviousImage:", nullptr, nullptr, window.viewer()->view()));
    EXPECT_EQ(single->assetLocalIdentifier(), photos[1]->localIdentifier());
    EXPECT_EQ(window.viewer()->selectedAssets()->front()->localIdentifier(), photos[1]->localIdentifier());
}

TEST(PhotoSingleViewControllerTest, ArrowsStepThroughExactlyTheSelectedPhotosAndDeletedOnesDropOut)
{
    AssetList photos = S::addPhotos(8);
    DetailWindow window;
    window.show(S::addAlbum(photos));
    window.collection()->setSelectionIndexes(IndexSet{0, 2, 3, 5, 7});
    window.showSingle();
    PhotoSingleViewController* single = window.single();
    // The position in the original list of eight, which does not shift when a photo is deleted; -1
    // if the shown photo is none of them.
    const auto shownIndex = [&] {
        for (size_t i = 0; i < photos.size(); ++i)
            if (single->assetLocalIdentifier() == photos[i]->localIdentifier())
                return int(i);
        return -1;
    };
    // Right from the first photo to the last, then Left back: the photos each key shows.
    const auto walk = [&] {
        // A photo is recorded only when it differs from the one before, so presses that change
        // nothing leave no trace.
        std::vector<int> shown{shownIndex()};
        // Eight presses are more than the four steps five photos need; the surplus would show up
        // in the list if stepping wrapped round.
        for (int step = 0; step < 8; ++step) {
            key(single->imageView(), Qt::Key_Right);
            if (shownIndex() != shown.back())
                shown.push_back(shownIndex());
        }
        EXPECT_FALSE(single->nextButton()->isEnabled());
        for (int step = 0; step < 8; ++step) {
            key(single->imageView(), Qt::Key_Left);
            if (shownIndex() != shown.back())
                shown.push_back(shownIndex());
        }
        EXPECT_FALSE(single->previousButton()->isEnabled());
        return shown;
    };
    ASSERT_TRUE(pumpUntil([&] { return shownIndex() == 0; }));
    // The walk ends on the first photo again, so the two Rights below lead over 2 to 3.
    EXPECT_EQ(walk(), (std::vector<int>{0, 2, 3, 5, 7, 5, 3, 2, 0}));

    // Ctrl+Backspace on the fourth photo deletes it from the library: the next photo stands in its place.
    key(single->imageView(), Qt::Key_Right);
    key(single->imageView(), Qt::Key_Right);
    ASSERT_EQ(shownIndex(), 3);
    key(single->imageView(), Qt::Key_Backspace, Qt::ControlModifier);
    // Both the library and the snapshot, which goes from five photos to four, have to catch up
    // before the shown photo is checked.
    ASSERT_TRUE(pumpUntil([&] { return !S::current(photos[3]) && single->assetCollection()->count() == 4; }));
    EXPECT_EQ(shownIndex(), 5);
    // From 5 back over 2 to 0, since walk() has to start at the first photo.
    key(single->imageView(), Qt::Key_Left);
    key(single->imageView(), Qt::Key_Left);
    EXPECT_EQ(walk(), (std::vector<int>{0, 2, 5, 7, 5, 2, 0}));
    // The album's collection is separate from the snapshot: it drops from eight photos to seven
    // while the snapshot holds four.
    EXPECT_EQ(window.collection()->count(), 7);
}

TEST(PhotoSingleViewControllerTest, AMultipleSelectionCollapsesToOneOnTheFirstStep)
{
    Single s(6);
    // Hands the view the album's own collection, so that the selections set below are the ones it
    // steps from.
    s.single()->setAssetCollection(s.window.collection());
    s.window.collection()->setSelectionIndexes(IndexSet{2, 4});
    // Stepping starts from the lowest selected index: from {2, 4}, Right gives 3 and Left gives 1.
    key(s.imageView(), Qt::Key_Right);
    EXPECT_EQ(s.selection(), IndexSet{3});
    s.window.collection()->setSelectionIndexes(IndexSet{2, 4});
    key(s.imageView(), Qt::Key_Left);
    EXPECT_EQ(s.selection(), IndexSet{1});
    // An emptied selection: previous takes the first photo, next the last.
    s.window.collection()->setSelectionIndexes(IndexSet());
    s.single()->selectPrevious();
    EXPECT_EQ(s.selection(), IndexSet{0});
    s.window.collection()->setSelectionIndexes(IndexSet());
    s.single()->selectNext();
    EXPECT_EQ(s.selection(), IndexSet{5});
}

TEST(PhotoSingleViewControllerTest, DeleteRemovesFromTheAlbumAndCtrlDeleteDeletesThePhoto)
{
    Single s(3);
    ASSERT_TRUE(pumpUntil([&] { return s.shows(s.photos[0]); }));
    key(s.imageView(), Qt::Key_Backspace);
    ASSERT_TRUE(pumpUntil([&] { return albumContents(s.album).size() == 2; }));
    EXPECT_FALSE(albumContents(s.album).contains(s.photos[0]->localIdentifier()));
    EXPECT_TRUE(S::current(s.photos[0])); // still in the library

    // The view must have settled on a remaining photo before its identifier is read, because the
    // optional is dereferenced next.
    ASSERT_TRUE(pumpUntil([&] { return s.window.collection()->count() == 2 && s.single()->assetLocalIdentifier(); }));
    const QString shown = *s.single()->assetLocalIdentifier();
    // Looks up whichever photo is shown now instead of assuming which one followed the removed
    // one.
    const auto gone = std::find_if(s.photos.begin(), s.photos.end(), [&](const PHAssetPtr& p) { return p->localIdentifier() == shown; });
    ASSERT_NE(gone, s.photos.end());
    key(s.imageView(), Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !S::current(*gone); }));
}

TEST(PhotoSingleViewControllerTest, SpaceAndADoubleClickGoBackToTheMasterPresentation)
{
    Single s(2);
    ASSERT_TRUE(pumpUntil([&] { return s.shows(s.photos[0]); }));
    key(s.imageView(), Qt::Key_Space);
    EXPECT_EQ(s.window.viewer()->shownPresentation(), 0);

    s.window.showSingle();
    // The second entry loads again, so the double click waits until there is a picture under it.
    ASSERT_TRUE(pumpUntil([&] { return s.single()->imageView()->hasImage(); }));
    doubleClick(s.imageView(), s.imageView()->rect().center());
    EXPECT_EQ(s.window.viewer()->shownPresentation(), 0);
}

TEST(PhotoSingleViewControllerTest, AMissingOriginalShowsTheNotice)
{
    AssetList photos{S::addMissingPhoto()};
    DetailWindow window;
    window.show(S::addAlbum(photos));
    window.showSingle();
    // The notice comes only once loading has failed, so it cannot be checked right after entering.
    ASSERT_TRUE(pumpUntil([&] { return !window.notifier().notices.isEmpty(); }));
    // Comparing the whole list also proves that there is a single notice. The sign in front is
    // what RecordingNotifier adds for a warning.
    EXPECT_EQ(window.notifier().notices, QStringList{QStringLiteral("⚠ Cannot Load Photo / Internet connection required")});
    EXPECT_FALSE(window.single()->imageView()->hasImage());
}

TEST(PhotoSingleViewControllerTest, AHugePhotoIsShownShrunkNeverDecodedWhole)
{
    AssetList photos{S::addHugePhoto(QSize(30000, 20000))};
    DetailWindow window;
    window.show(S::addAlbum(photos));
    window.showSingle();
    PhotoSingleImageView* image = window.single()->imageView();
    // The first picture is the small rendition; the final one is as large as the decoding budget allows.
    ASSERT_TRUE(pumpUntil([&] { return image->hasImage() && image->image().width() > 1024; }, 60000));
    const QSize shown = image->image().size();
    // The original has 600 million pixels and the limit is 32 million. At a ratio of 3 to 2 the
    // largest fit is about 6,928 × 4,618, so a width of at least 6,900 shows that the budget is
    // nearly used up.
    EXPECT_LE(qint64(shown.width()) * shown.height(), 32'000'000);
    EXPECT_GE(shown.width(), 6900);
    // 30,000 / 20,000 is 1.5; the tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 1.5, 0.01);
    EXPECT_TRUE(window.notifier().notices.isEmpty());
}

TEST(PhotoSingleViewControllerTest, ReloadingTheSamePhotoKeepsItsPictureAndAnotherBlanksFirst)
{
    Single s(2);
    ASSERT_TRUE(pumpUntil([&] { return s.shows(s.photos[0]); }));
    // Checked without pumping events in between, so a picture that was blanked and loaded again
    // would be noticed.
    s.single()->loadSelectedAsset();
    EXPECT_TRUE(s.single()->imageView()->hasImage());
    s.window.collection()->setSelectionIndexes(IndexSet{1});
    // The old picture has to be gone at once, or the first photo would stand under the second
    // one's selection while that loads.
    EXPECT_FALSE(s.single()->imageView()->hasImage());
    ASSERT_TRUE(pumpUntil([&] { return s.shows(s.photos[1]); }));
}

TEST(PhotoSingleViewControllerTest, OverlayButtonsShowOnMovementAndHideAfterTheyLeave)
{
    Single s(3);
    // The middle of three photos, so that there is both a previous and a next one and neither
    // button is hidden for want of a neighbour.
    s.window.collection()->setSelectionIndexes(IndexSet{1});
    s.single()->hideNavigationButtons();
    hover(s.imageView(), QPoint(50, 50));
    hover(s.imageView(), QPoint(60, 60));
    EXPECT_TRUE(s.single()->previousButton()->isVisible());
    EXPECT_TRUE(s.single()->nextButton()->isVisible());
    // While the mouse is over the view no hide may be waiting, or the buttons would vanish under
    // it.
    EXPECT_FALSE(s.single()->isHideNavigationButtonsPending());
    // Leaving the view schedules the hide; it happens on its own.
    hover(s.imageView(), s.imageView()->mapFrom(s.imageView()->window(), QPoint(-50, -50)));
    EXPECT_TRUE(s.single()->isHideNavigationButtonsPending());
    ASSERT_TRUE(pumpUntil([&] { return s.single()->nextButton()->isHidden(); }));
    EXPECT_TRUE(s.single()->previousButton()->isHidden());

    // A click on the next button steps.
    s.single()->showNavigationButtons();
    // From index 1 the button leads to 2, just as the Right key would.
    QTest::mouseClick(s.single()->nextButton(), Qt::LeftButton);
    EXPECT_EQ(s.selection(), IndexSet{2});
}

TEST(PhotoSingleViewControllerTest, DraggingThePhotoCarriesItsIdentifierUnderAHundredPointImage)
{
    Single s(1);
    ASSERT_TRUE(pumpUntil([&] { return s.shows(s.photos[0]); }));
    QStringList identifiers;
    QSize pixmap;
    QStringList formats;
    // The runner takes the place of the real drag, which would wait for a drop. It writes into the
    // locals above by reference, so it is reset before they go out of scope.
    DetailDragging::setRunner([&](QDrag* drag) {
        identifiers = AssetPasteboard::localIdentifiers(*drag->mimeData());
        formats = drag->mimeData()->formats();
        // Divided by the pixel ratio to get the size in points, so the check below holds on
        // high-density screens too.
        pixmap = drag->pixmap().size() / drag->pixmap().devicePixelRatio();
    });
    press(s.imageView(), QPoint(100, 100));
    // 30 across and 10 down is far enough from the press to count as a drag.
    move(s.imageView(), QPoint(130, 110));
    release(s.imageView(), QPoint(130, 110));
    DetailDragging::setRunner({});
    EXPECT_EQ(identifiers, QStringList{s.photos[0]->localIdentifier()});
    EXPECT_EQ(formats, AssetPasteboard::writableTypes());
    // The longer side becomes 100: 600 × 400 gives 100 × 66.7, rounded to 67.
    EXPECT_EQ(pixmap, QSize(100, 67));
    // 4000 × 3000 shrinks to 100 × 75, centred on the mouse at (300, 200): left is 300 - 50 = 250
    // and top is 200 - 37.5 = 162.5.
    EXPECT_EQ(PhotoSingleViewController::dragImageFrame(QSizeF(4000, 3000), QPointF(300, 200)),
              QRectF(250, 162.5, 100, 75));
}

TEST(PhotoSingleViewControllerTest, ZoomCommandsStepByOneWithinTheLimits)
{
    Single s(1);
    ASSERT_TRUE(ActionRouter::shared().sendAction("zoomIn:", nullptr, nullptr));
    EXPECT_EQ(s.single()->scrollView()->magnification(), 2.0);
    // Twelve more steps from 2.0 would reach 14 without a limit, so ending exactly at the maximum
    // shows that the last ones were held back.
    for (int i = 0; i < 12; ++i)
        ActionRouter::shared().sendAction("zoomIn:", nullptr, nullptr);
    EXPECT_EQ(s.single()->scrollView()->magnification(), s.single()->scrollView()->maxMagnification());
    QAction item;
    // The item stands in for a menu entry: at the maximum, zoomIn: has to be disabled and zoomOut:
    // still available.
    ActionRouter::setSelector(&item, "zoomIn:");
    ActionRouter::setItemKind(&item, ActionRouter::ItemKind::MenuItem);
    EXPECT_FALSE(ActionRouter::shared().validate(&item));
    ActionRouter::setSelector(&item, "zoomOut:");
    EXPECT_TRUE(ActionRouter::shared().validate(&item));
    for (int i = 0; i < 12; ++i)
        ActionRouter::shared().sendAction("zoomOut:", nullptr, nullptr);
    EXPECT_EQ(s.single()->scrollView()->magnification(), s.single()->scrollView()->minMagnification());
}

} // namespace

namespace {

// The ‹ › buttons over the light letterbox beside a photo narrower than the view: their rim stands out from what
// lies under it.
TEST(PhotoSingleViewControllerTest, TheOverlayButtonsStandOutOverALightLetterbox)
{
    Single s(3);
    // The middle photo, so that both buttons can be shown.
    s.window.collection()->setSelectionIndexes(IndexSet{1});
    QWidget* root = s.single()->view();
    // Four times as wide as high, against 3 to 2 for the photo, which leaves broad empty strips at
    // the left and right where the buttons lie.
    root->window()->resize(1600, 400);
    ASSERT_TRUE(pumpUntil([&] { return s.shows(s.photos[1]); }));
    pumpEvents();
    for (OverlayButton* button : {s.single()->previousButton(), s.single()->nextButton()}) {
        s.single()->hideNavigationButtons();
        pumpEvents();
        // Taken with the buttons hidden, as the background that the second picture is compared
        // with at the same pixel.
        const QImage under = root->grab().toImage();
        s.single()->showNavigationButtons();
        ASSERT_TRUE(button->isVisible());
        const QImage shown = root->grab().toImage();
        const QRect frame = button->geometry();
        // The middle of the top edge, where the button's rim is drawn.
        const QPoint rim(frame.center().x(), frame.top());
        // Checks the setting first: over a dark background the contrast below would say nothing
        // about a light letterbox.
        EXPECT_GE(qGray(under.pixel(rim)), 160) << "a light letterbox lies under the button";
        // The rim may be darker or lighter than the background, as long as they are at least 60 of
        // 255 grey levels apart.
        EXPECT_GE(std::abs(qGray(shown.pixel(rim)) - qGray(under.pixel(rim))), 60) << button->objectName().toStdString();
    }
}

} // namespace
