/*
 * Checks applyKeyword, which switches one keyword on the action photos: it is added where missing,
 * or removed from all of them when none lacks it. The fixture records each notice as "title |
 * subtitle", and the tests wait for notices, library contents or finished changes because a change
 * completes after the call returns. The last test puts in a list presentation of its own to show
 * where the action photos come from.
 */
#include "viewer/tests/ViewerCommandsSupport.h"

#include "platform/photos/PHKeyword.h"
#include "ui/base/TabViewController.h"
#include "ui/presentation/ViewerPresentationController.h"
#include "ui/presentation/ActionSelectionProvider.h"

namespace {

// Taking a keyword off its photos leaves the keyword itself in the library, so each use needs a
// title that no earlier one has left behind.
QString uniqueKeyword()
{
    static int counter = 0;
    return QStringLiteral("Switched %1").arg(++counter);
}

class KeywordSwitchingTest : public ViewerCommandsTest {
protected:
    KeywordSwitchingTest()
    {
        viewer()->setNoticePresenter(
            [this](const QString& title, const QString& subtitle) { notices << title + QStringLiteral(" | ") + subtitle; });
    }
    QStringList notices;
};

TEST_F(KeywordSwitchingTest, AddsWhereMissingThenRemovesFromAll)
{
    const QString keyword = uniqueKeyword();
    // Two photos carry the keyword and the third does not, so the first call has to add. The
    // notice then counts the photos changed, 1, and not the 3 selected.
    const AssetList photos = addPhotos({{0, {keyword}}, {0, {keyword}}, {0}});
    showAllSelected(addAlbum(photos));

    EXPECT_TRUE(viewer()->applyKeyword(keyword));
    ASSERT_TRUE(pumpUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList{keyword + QStringLiteral(" | ✓ Added to 1 Photos")});
    EXPECT_TRUE(keywordsOf(photos[2]).contains(keyword));
    ASSERT_TRUE(waitUntilChangesComplete());
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("Add Keyword"));

    notices.clear();
    // The same call now finds the keyword on all three photos and takes it off them, those that
    // had it from the start included.
    EXPECT_TRUE(viewer()->applyKeyword(keyword));
    ASSERT_TRUE(pumpUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList{keyword + QStringLiteral(" | ⤬ Removed from 3 Photos")});
    for (const PHAssetPtr& photo : photos)
        EXPECT_FALSE(keywordsOf(photo).contains(keyword));
    EXPECT_EQ(PHKeyword::fetchKeywords({keyword}, PhotoLibraryManager::makeFetchOptions()).count(), 1)
        << "the keyword itself stays";
}

TEST_F(KeywordSwitchingTest, RefusesWithoutPhotosTitleOrAttributes)
{
    const QString keyword = uniqueKeyword();
    const AssetList photos = addPhotos({{0}});
    viewer()->showCollection(addAlbum(photos));
    viewer()->setSelectedAssets(std::nullopt);
    EXPECT_FALSE(viewer()->applyKeyword(keyword)) << "no action photos";
    viewer()->setSelectedAssets(photos);
    EXPECT_FALSE(viewer()->applyKeyword(std::nullopt)) << "no title";
    showAllSelected(addSharedAlbum(photos));
    EXPECT_FALSE(viewer()->applyKeyword(keyword)) << "a shared album takes no attributes";

    showAllSelected(addAlbum(photos));
    // nullopt above means no action photos and is refused, while an empty list is accepted and
    // returns true without changing anything.
    viewer()->setSelectedAssets(AssetList());
    EXPECT_TRUE(viewer()->applyKeyword(keyword)) << "an empty list takes the removal path";
    pumpEvents(10);
    ASSERT_TRUE(waitUntilChangesComplete());
    EXPECT_TRUE(notices.isEmpty()) << "nothing changed, nothing shown";
    EXPECT_FALSE(keywordsOf(photos[0]).contains(keyword));
}

// The list answers with its clicked row while a context menu is open on a row that is not selected.
class ClickedRowPresentation : public ViewerPresentationController, public ActionSelectionProvider {
public:
    std::optional<AssetList> clickedRow;
    std::optional<AssetList> actionSelection() const override { return clickedRow; }
};

TEST_F(KeywordSwitchingTest, TheListsClickedRowIsTheActionPhoto)
{
    ClickedRowPresentation* list = nullptr;
    setViewerPresentationMaker(ViewerPresentation::List, [&list] { return list = new ClickedRowPresentation; });
    MainViewerViewController ownViewer(nullptr, &m_defaults);
    // This name hides the fixture's viewer(), so the calls below reach the viewer whose list was
    // replaced.
    MainViewerViewController* viewer = &ownViewer;
    viewer->view();
    setViewerPresentationMaker(ViewerPresentation::List, {});
    ASSERT_TRUE(list);

    const QString keyword = uniqueKeyword();
    const AssetList photos = addPhotos({{0}, {0}, {0}});
    viewer->showCollection(addAlbum(photos));
    viewer->showPresentation(1);
    viewer->setSelectedAssets(AssetList{photos[0], photos[1]});
    // Two photos are selected, but the clicked row answers with the third, so the keyword must go
    // to that one alone.
    list->clickedRow = AssetList{photos[2]};
    ASSERT_EQ(viewer->actionAssets()->size(), 1u);

    viewer->applyKeyword(keyword);
    ASSERT_TRUE(pumpUntil([&] { return keywordsOf(photos[2]).contains(keyword); }));
    EXPECT_FALSE(keywordsOf(photos[0]).contains(keyword));
    list->clickedRow.reset();
    EXPECT_EQ(viewer->actionAssets()->size(), 2u) << "no clicked row: the selection";
    // The clicked row is set again, but presentation 0 is now shown and the list is not asked, so
    // the two selected photos count.
    viewer->showPresentation(0);
    viewer->setSelectedAssets(AssetList{photos[0], photos[1]});
    list->clickedRow = AssetList{photos[2]};
    EXPECT_EQ(viewer->actionAssets()->size(), 2u) << "only the shown presentation is asked";
}

} // namespace
