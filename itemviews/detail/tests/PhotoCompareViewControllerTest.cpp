/*
 * Drives the compare presentation in a real window and checks which photo is the pick and which
 * the candidate, how the two scroll views share one magnification and position, and how edits and
 * deletions in the library reach each side. Each test builds a Compare, which shows an album, sets
 * the selection and only then enters compare, because that selection decides where the two sides
 * start. Input goes in as keys, clicks, mouse events and named actions. Results that wait on
 * loading or on the library are awaited with pumpUntil.
 */
#include "itemviews/detail/PhotoCompareViewController.h"

#include "ui/controls/CartoucheTextField.h"
#include "ui/controls/ZoomSlider.h"
#include "ui/images/PhotoImageView.h"
#include "itemviews/detail/tests/DetailInput.h"
#include "itemviews/detail/tests/DetailTestSupport.h"
#include "itemviews/inspector/InspectorControls.h"
#include "library/PHAssetExtension.h"
#include "library/tests/OperationSupport.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"
#include "platform/testing/EventPump.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace DetailInput;
namespace S = DetailTestSupport;

// The members are built in this order, the album from the photos. The window comes last and so is
// destroyed first, while the photos and the album still exist.
struct Compare {
    AssetList photos;
    PHAssetCollectionPtr album;
    DetailWindow window;

    // The album shown with `selected` selected, then compare.
    Compare(int count, const IndexSet& selected) : photos(S::addPhotos(count)), album(S::addAlbum(photos))
    {
        window.show(album);
        // The selection can be set only once show() has given the viewer its collection, and it
        // must be set before compare opens.
        window.collection()->setSelectionIndexes(selected);
        window.showCompare();
        // A drag that starts at once pans, however busy the machine.
        compare()->pickScrollView()->setClock([] { return qint64(0); });
        compare()->candidateScrollView()->setClock([] { return qint64(0); });
    }
    PhotoCompareViewController* compare() const { return window.compare(); }
    // One pixel stands for the whole picture, which is enough because the photos have different
    // seeds. An empty string means no picture yet.
    QString shownIn(PhotoImageView* view) const { return view->hasImage() ? QString::number(view->image().pixel(1, 1)) : QString(); }
    // An identifier for exactly one selected photo, otherwise a count such as "0 photos", so a
    // failed comparison shows what was selected instead.
    QString selected() const
    {
        const AssetList assets = window.viewer()->selectedAssets().value_or(AssetList());
        return assets.size() == 1 ? assets.front()->localIdentifier() : QStringLiteral("%1 photos").arg(assets.size());
    }
    QString idOf(const PHAssetPtr& photo) const { return photo ? photo->localIdentifier() : QString(); }
    QWidget* focus() const { return compare()->view(); }
};

// Over indexes 0 to 2, the candidate steps 1, 2, stays at the end, goes back to 1 and does not
// land on the pick at 0. Return then makes the candidate the pick (0 becomes 1) and moves the
// candidate on to 2.
TEST(PhotoCompareViewControllerTest, ThreeSelectedStepTheCandidateAndReturnMakesThePick)
{
    Compare c(3, IndexSet{0, 1, 2});
    PhotoCompareViewController* compare = c.compare();
    // The snapshot of three: the pick is its first, the candidate its second, and the candidate is the selection.
    EXPECT_EQ(compare->pickIndex(), 0);
    EXPECT_EQ(compare->candidateIndex(), 1);
    EXPECT_EQ(c.selected(), c.idOf(c.photos[1]));
    EXPECT_TRUE(compare->candidateCartouche()->isSelected());
    EXPECT_FALSE(compare->pickCartouche()->isSelected());

    key(c.focus(), Qt::Key_Right);
    EXPECT_EQ(compare->candidateIndex(), 2);
    EXPECT_EQ(c.selected(), c.idOf(c.photos[2]));
    EXPECT_FALSE(compare->nextButton()->isEnabled());
    key(c.focus(), Qt::Key_Right);
    EXPECT_EQ(compare->candidateIndex(), 2);

    key(c.focus(), Qt::Key_Left);
    EXPECT_EQ(compare->candidateIndex(), 1);
    key(c.focus(), Qt::Key_Left); // onto the pick at 0: stays
    EXPECT_EQ(compare->candidateIndex(), 1);

    key(c.focus(), Qt::Key_Return);
    EXPECT_EQ(compare->pickIndex(), 1);
    EXPECT_EQ(compare->candidateIndex(), 2);
    // The pictures arrive later; without the wait both strings could be empty and so equal.
    ASSERT_TRUE(pumpUntil([&] { return !c.shownIn(compare->pickImageView()).isEmpty() && !c.shownIn(compare->candidateImageView()).isEmpty(); }));
    EXPECT_NE(c.shownIn(compare->pickImageView()), c.shownIn(compare->candidateImageView()));

    // Committing the pick selects it in the master presentation.
    QTest::mouseClick(compare->pickIndicatorButton(), Qt::LeftButton); // the pick becomes the target
    EXPECT_EQ(c.selected(), c.idOf(c.photos[1]));
    ASSERT_TRUE(ActionRouter::shared().sendAction("commitPickAction:", nullptr, nullptr));
    EXPECT_EQ(c.window.viewer()->shownPresentation(), 0);
    EXPECT_EQ(c.window.collection()->selectionIndexes(), IndexSet{1});
}

// The two photos have the same size, so equal magnification and equal clip bounds mean that both
// sides show the same part of their photos.
TEST(PhotoCompareViewControllerTest, BothSidesFollowOneZoomAndOneScroll)
{
    Compare c(2, IndexSet());
    PhotoCompareViewController* compare = c.compare();
    SingleScrollView* pick = compare->pickScrollView();
    SingleScrollView* candidate = compare->candidateScrollView();
    ASSERT_EQ(pick->documentSize(), candidate->documentSize());

    ASSERT_TRUE(ActionRouter::shared().sendAction("zoomIn:", nullptr, nullptr));
    // One zoomIn: adds 1 to the starting 1.0. The slider counts in percent, so 2.0 reads 200 and,
    // further down, 350 gives 3.5.
    EXPECT_EQ(pick->magnification(), 2.0);
    EXPECT_EQ(candidate->magnification(), 2.0);
    EXPECT_EQ(compare->magnificationSlider()->value(), 200);

    // Dragging the candidate moves the pick the same way.
    const QPoint middle = candidate->viewport()->rect().center();
    // The fixture's clock stands at 0, so no time passes between press and move and the drag pans.
    press(candidate->viewport(), middle);
    move(candidate->viewport(), middle - QPoint(60, 40));
    release(candidate->viewport(), middle - QPoint(60, 40));
    EXPECT_NE(candidate->clipBounds().topLeft(), QPointF());
    EXPECT_EQ(pick->clipBounds(), candidate->clipBounds());

    // The slider drives the pick, the candidate follows.
    compare->magnificationSlider()->setValue(350);
    EXPECT_EQ(pick->magnification(), 3.5);
    EXPECT_EQ(candidate->magnification(), 3.5);
    EXPECT_EQ(pick->clipBounds(), candidate->clipBounds());

    // Leaving compare and coming back keeps them together.
    c.window.viewer()->showMaster();
    c.window.collection()->setSelectionIndexes(IndexSet());
    c.window.showCompare();
    // Only equality is checked here, not a value: what matters is that the link between the sides
    // survives leaving and coming back.
    ASSERT_TRUE(ActionRouter::shared().sendAction("zoomOut:", nullptr, nullptr));
    EXPECT_EQ(candidate->magnification(), pick->magnification());
}

// At 1.0 a double click goes to the remembered magnification, which starts at 5.0; at any other it
// goes to 1.0 and remembers the one it left. The test runs 1 to 5 to 1, zooms in to 3, then goes
// to 1 and back to 3.
TEST(PhotoCompareViewControllerTest, DoubleClickTogglesBetweenOneAndTheRememberedMagnification)
{
    Compare c(2, IndexSet());
    PhotoCompareViewController* compare = c.compare();
    SingleScrollView* pick = compare->pickScrollView();
    SingleScrollView* candidate = compare->candidateScrollView();
    PhotoImageView* image = compare->candidateImageView();

    doubleClick(image, QPoint(40, 30));
    EXPECT_EQ(candidate->magnification(), 5.0);
    EXPECT_EQ(pick->magnification(), 5.0);
    // The clicked point stays under the mouse.
    EXPECT_EQ(candidate->clipBounds().topLeft(), QPointF(40 - 40 / 5.0, 30 - 30 / 5.0));
    // The clip now starts at (32, 24): at 5.0 the clicked point lies 40 / 5 = 8 from its left edge
    // and 30 / 5 = 6 from its top. The same spot in the viewport is mapped again because the image
    // has been zoomed and scrolled under it.
    const QPoint clicked = image->mapFrom(candidate->viewport(), QPoint(40, 30));
    doubleClick(image, clicked);
    EXPECT_EQ(candidate->magnification(), 1.0);
    EXPECT_EQ(pick->magnification(), 1.0);
    EXPECT_EQ(compare->rememberedMagnification(), 5.0);

    // Two steps from 1.0 make 3.0, which replaces the remembered 5.0 at the next double click.
    ActionRouter::shared().sendAction("zoomIn:", nullptr, nullptr);
    ActionRouter::shared().sendAction("zoomIn:", nullptr, nullptr);
    EXPECT_EQ(candidate->magnification(), 3.0);
    doubleClick(image, image->rect().center());
    EXPECT_EQ(candidate->magnification(), 1.0);
    doubleClick(image, image->rect().center());
    EXPECT_EQ(candidate->magnification(), 3.0);
    EXPECT_EQ(pick->magnification(), 3.0);
}

TEST(PhotoCompareViewControllerTest, TheContextMenuChoosesTheSideUnderTheMouse)
{
    // Nothing selected: the single view, given the same collection, has selected the first photo.
    Compare c(3, IndexSet());
    PhotoCompareViewController* compare = c.compare();
    EXPECT_EQ(compare->pickIndex(), 0);
    EXPECT_EQ(compare->candidateIndex(), 1);
    EXPECT_EQ(c.selected(), c.idOf(c.photos[1]));

    PhotoImageView* pickImage = compare->pickImageView();
    const QPoint at = pickImage->rect().center();
    // Sent straight to the pick's image view, so the side is chosen without moving a real pointer.
    // The candidate was the target until now, and afterwards the button offers to go back to it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pickImage->mapToGlobal(at));
    QApplication::sendEvent(pickImage, &event);
    EXPECT_EQ(c.selected(), c.idOf(c.photos[0]));
    EXPECT_TRUE(compare->pickCartouche()->isSelected());
    EXPECT_EQ(compare->pickIndicatorButton()->toolTip(), QStringLiteral("Select Candidate"));
    // An open popup would take the mouse and keyboard input of whatever runs next.
    for (QMenu* menu : pickImage->findChildren<QMenu*>())
        menu->close();
}

TEST(PhotoCompareViewControllerTest, FavouriteAndRatingPerSideAreUndoable)
{
    Compare c(2, IndexSet());
    PhotoCompareViewController* compare = c.compare();
    auto* favorite = compare->view()->findChild<InspectorFavoriteButton*>(QStringLiteral("candidateFavoriteButton"));
    auto* rating = compare->view()->findChild<InspectorRatingControl*>(QStringLiteral("pickRatingControl"));
    // The controls are looked up by object name, which carries the side; a renamed one gives null
    // and stops the test here.
    ASSERT_TRUE(favorite && rating);
    EXPECT_EQ(compare->candidateFavoriteTooltip(), QStringLiteral("Add to Favorites"));

    // The pick is the first photo, the candidate the second.
    QTest::mouseClick(favorite, Qt::LeftButton);
    // The photo is fetched again through current(), because the test wants the library's present
    // state and not the object it got when adding the photo.
    ASSERT_TRUE(pumpUntil([&] { return S::current(c.photos[1])->isFavorite(); }));
    // The side follows the library's change.
    ASSERT_TRUE(pumpUntil([&] { return compare->candidateFavoriteTooltip() == QStringLiteral("Remove from Favorites"); }));
    EXPECT_EQ(compare->candidateIsFavorite(), true);

    // Clicking the fourth star sets a rating of 4. The library is awaited first, then the side
    // that displays it.
    QTest::mouseClick(rating, Qt::LeftButton, {}, rating->starRect(4).center());
    ASSERT_TRUE(pumpUntil([&] { return PHAssetExtension::starRating(*S::current(c.photos[0])) == 4; }));
    ASSERT_TRUE(pumpUntil([&] { return compare->pickStarRating() == 4; }));

    UndoManager* undo = c.window.window().undoManager();
    ASSERT_TRUE(pumpUntil([&] { return undo->canUndo(); }));
    // An undo that comes before the change's completion has run is dropped by design.
    ASSERT_TRUE(waitForQueuedChanges());
    // The rating was the last change made, so it is the one taken back, from 4 to the initial 0.
    undo->undo();
    ASSERT_TRUE(pumpUntil([&] { return PHAssetExtension::starRating(*S::current(c.photos[0])) == 0; }));
}

// With pick 0 and candidate 1, one Right puts the candidate at 2, the last photo. Deleting that
// photo leaves indexes 0 and 1, so the candidate falls back to 1 while the pick stays at 0.
TEST(PhotoCompareViewControllerTest, ACandidateDeletedAtTheEndMovesToTheLastPhoto)
{
    Compare c(3, IndexSet{0});
    PhotoCompareViewController* compare = c.compare();
    key(c.focus(), Qt::Key_Right);
    ASSERT_EQ(compare->candidateIndex(), 2);
    PhotoLibraryManager::deleteAssets({c.photos[2]});
    ASSERT_TRUE(pumpUntil([&] { return c.window.collection()->count() == 2; }));
    // Waited for separately, since the collection can shrink before the controller has moved its
    // candidate.
    ASSERT_TRUE(pumpUntil([&] { return compare->candidateIndex() == 1; }));
    EXPECT_EQ(c.idOf(compare->candidateAsset()), c.idOf(c.photos[1]));
    EXPECT_EQ(compare->pickIndex(), 0);
}

} // namespace
