/*
 * Checks what the header shows for the collection it is given: title, count line and filter
 * highlight, and how its zoom slider and zoom value stay together. The tests drive it through
 * setAssetCollection and through selection changes on the collection, then read its accessors and
 * the widgets in its view.
 */
#include "viewer/tests/ViewerTestSupport.h"

#include "library/AssetCollectionSupport.h"
#include "library/CollectionAssetCollection.h"
#include "library/SelectionAssetCollection.h"
#include "ui/controls/ToolbarMenuControl.h"
#include "ui/controls/ZoomSlider.h"
#include "ui/presentation/HeaderViewController.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class HeaderViewControllerTest : public ::testing::Test {
protected:
    // The testing library is shared state, so TearDown takes it away again. The header member is
    // constructed before SetUp and destroyed after TearDown, so neither its constructor nor its
    // destructor runs with that library in place.
    void SetUp() override { AssetCollectionSupport::setLibraryForTesting(DemoLibrary::shared().library()); }
    void TearDown() override { AssetCollectionSupport::setLibraryForTesting(nullptr); }
    HeaderViewController header;
};

TEST_F(HeaderViewControllerTest, TitleAndSubtitleRules)
{
    const auto album = DemoLibrary::shared().album(QStringLiteral("Europe"));
    auto collection = std::make_shared<CollectionAssetCollection>(album, CollectionFilterOptions::defaultOptions());
    const int all = collection->count();
    ASSERT_GT(all, 3);

    auto favourites = CollectionFilterOptions::defaultOptions();
    favourites.isFavorite = true;
    auto filtered = std::make_shared<CollectionAssetCollection>(album, favourites);
    auto noAlbum = std::make_shared<CollectionAssetCollection>(nullptr, CollectionFilterOptions::defaultOptions());

    // An empty selection reads like none and gives the full count. With rows selected, their
    // number replaces the total and the word "filtered", while the highlight still follows the
    // filter alone. The wording does not change for one photo: "1 items selected".
    struct Case {
        const char* name;
        AssetCollectionPtr collection;
        std::optional<IndexSet> selection;
        QString title;
        QString subtitle;
        bool highlighted;
    } cases[] = {
        {"none", nullptr, std::nullopt, QString(), QString(), false},
        {"all", collection, std::nullopt, QStringLiteral("Europe"), QStringLiteral("%1 items").arg(all), false},
        {"empty selection", collection, IndexSet(), QStringLiteral("Europe"), QStringLiteral("%1 items").arg(all), false},
        {"three selected", collection, IndexSet::range(0, 3), QStringLiteral("Europe"),
         QStringLiteral("3 items selected"), false},
        {"filtered", filtered, std::nullopt, QStringLiteral("Europe"),
         QStringLiteral("%1 filtered items").arg(filtered->count()), true},
        {"filtered and selected", filtered, IndexSet::range(0, 1), QStringLiteral("Europe"),
         QStringLiteral("1 items selected"), true},
        {"no album", noAlbum, std::nullopt, QString(), QStringLiteral("0 items"), false},
    };
    header.view();
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        header.setAssetCollection(c.collection);
        if (c.collection)
            c.collection->setSelectionIndexes(c.selection); // the header follows the selection by itself
        EXPECT_EQ(header.albumTitle(), c.title);
        EXPECT_EQ(header.subtitle(), c.subtitle);
        EXPECT_EQ(header.view()->findChild<QLabel*>(QStringLiteral("subtitle"))->text(), c.subtitle);
        EXPECT_EQ(header.isFilterHighlighted(), c.highlighted);
        EXPECT_EQ(header.filterControl()->segment(0)->isChecked(), c.highlighted);
        // Several cases share one collection object, so the selection is cleared here; otherwise
        // the next case would hand the header a collection that still has the last case's rows
        // selected.
        if (c.collection)
            c.collection->setSelectionIndexes(std::nullopt);
    }

    // Another kind of collection gets an empty title but still its count line.
    auto snapshotSource = std::make_shared<CollectionAssetCollection>(album, CollectionFilterOptions::defaultOptions());
    snapshotSource->setSelectionIndexes(IndexSet::range(0, 2));
    // The source has two photos selected, yet the line says 1: it counts the selection of the new
    // collection, not that of its source.
    header.setAssetCollection(std::make_shared<SelectionAssetCollection>(snapshotSource.get(), std::nullopt));
    EXPECT_EQ(header.albumTitle(), QString());
    EXPECT_EQ(header.subtitle(), QStringLiteral("1 items selected"));
}

TEST_F(HeaderViewControllerTest, ZoomSliderFollowsTheValueAndTellsTheDelegate)
{
    struct Recorder : HeaderViewDelegate {
        int calls = 0;
        void headerViewControllerDidChangeZoom(HeaderViewController*) override { ++calls; }
    } delegate;
    header.view();
    // isVisibleTo tells whether the slider would show if the view did, so the test needs no window
    // on screen.
    EXPECT_FALSE(header.zoomSlider()->isVisibleTo(header.view()));
    header.setSupportsZoom(true);
    EXPECT_TRUE(header.zoomSlider()->isVisibleTo(header.view()));

    // The slider holds the zoom times 100, kept within 0 to 100: 0.25 gives 25, 1.7 stops at 100
    // and -0.2 at 0.
    const struct {
        double zoom;
        int slider;
    } cases[] = {{1.7, 100}, {-0.2, 0}, {0.25, 25}, {0.4, 40}};
    for (const auto& c : cases) {
        header.setGridZoomValue(c.zoom);
        EXPECT_EQ(header.zoomSlider()->value(), c.slider) << c.zoom;
    }
    // The loop left the slider at 40, so setValue(40) changes nothing and emits no signal. The one
    // call counted comes from zoomChanged, called by hand.
    header.setHeaderViewDelegate(&delegate);
    header.zoomSlider()->setValue(40);
    header.zoomChanged();
    EXPECT_DOUBLE_EQ(header.gridZoomValue(), 0.4);
    EXPECT_EQ(delegate.calls, 1);
}

} // namespace
