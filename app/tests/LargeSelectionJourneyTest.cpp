// Selecting with the keyboard and the mouse in the main window, where a large selection is shown through the
// library's summary instead of a photo object per photo: the inspector shows the same values either way.

#include "app/tests/MainWindowHarness.h"
#include "geotagging/views/LocationControlViewController.h"
#include "itemviews/inspector/InspectorControls.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/AssetSelection.h"
#include "library/tests/OperationSupport.h"
#include "library/tests/TestSupport.h"
#include "platform/widgets/TokenField.h"

#include <QLineEdit>
#include <QScopeGuard>

namespace {

// What the inspector shows, as a user reads it.
struct Shown {
    QString title;
    QString titlePlaceholder;
    std::optional<bool> favorite;
    std::optional<int> rating;
    QStringList keywords;
    bool keywordsEnabled = false;

    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& shown)
    {
        return out << "title \"" << shown.title.toStdString() << "\" (" << shown.titlePlaceholder.toStdString()
                   << "), favourite " << (shown.favorite ? (*shown.favorite ? "yes" : "no") : "none") << ", rating "
                   << (shown.rating ? std::to_string(*shown.rating) : "none") << ", keywords "
                   << shown.keywords.join(QLatin1Char(',')).toStdString();
    }
};

struct PhotoSpec {
    std::optional<QString> title;
    bool favorite;
    QStringList keywords;
    std::optional<PHLocation> location = std::nullopt;
};

class LargeSelectionJourneyTest : public ::testing::Test {
protected:
    // The window opens once its album is in the library (the sidebar lists the albums it finds at its start).
    std::unique_ptr<MainWindowHarness> m_main;
    MainWindowHarness& main() const { return *m_main; }

    InspectorViewController* inspector() const { return main().controller.inspectorViewController(); }
    template <class T> T* field(const char* name) const
    {
        return inspector()->view()->findChild<T*>(QString::fromLatin1(name));
    }

    Shown shown() const
    {
        Shown s;
        auto* title = field<QLineEdit>("titleField");
        s.title = title ? title->text() : QString();
        s.titlePlaceholder = title ? title->placeholderText() : QString();
        s.favorite = field<InspectorFavoriteButton>("favoriteButton")->state();
        s.rating = field<InspectorRatingControl>("ratingControl")->rating();
        auto* keywords = field<TokenField>("keywordTokenField");
        for (const QVariant& token : keywords->objectValue())
            s.keywords.append(token.toString());
        s.keywordsEnabled = keywords->isEnabled();
        return s;
    }

    // An album of the photos, shown in the grid with the keyboard focus in it.
    void showAlbum(const std::vector<PhotoSpec>& specs)
    {
        AssetList& photos = m_photos;
        photos.clear();
        for (const PhotoSpec& spec : specs) {
            PHAssetRecord record;
            record.title = spec.title;
            record.originalFilename = QStringLiteral("IMG_%1.JPG").arg(photos.size() + 1);
            record.favorite = spec.favorite;
            record.location = spec.location;
            photos.push_back(ManagedLibrary::instance().addPhoto(record, spec.keywords));
        }
        const QString title = titled("Large selection") + QStringLiteral(" %1").arg(++m_albums);
        ManagedLibrary::instance().addAlbum(title, photos);
        m_main.reset();
        m_main = std::make_unique<MainWindowHarness>();
        ASSERT_TRUE(main().showAlbumInGrid(title, int(photos.size())));
        main().gridView()->setFocus();
        ASSERT_TRUE(pumpUntil([this] { return main().gridView()->hasFocus(); }));
    }

    void selectAll() { QTest::keyClick(main().gridView(), Qt::Key_A, Qt::ControlModifier); }
    void deselectAll()
    {
        // A click on the grid's background, past the last photo.
        QWidget* viewport = main().gridView()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 4, viewport->height() - 4));
    }
    // The inspector shows `count` photos: through their objects, or through the library's summary when `large`.
    bool showsPhotos(int count, bool large) const
    {
        if (large)
            return inspector()->largeSelection() && inspector()->largeSelection()->count() == count
                && inspector()->summary().has_value();
        return !inspector()->largeSelection() && inspector()->assets() && int(inspector()->assets()->size()) == count
            && inspector()->hasAssets();
    }
    int m_albums = 0;
    AssetList m_photos; // the shown album's, in its order

    // Each photo's title as the library has it now, "-" for none.
    QStringList libraryTitles() const
    {
        QStringList titles;
        for (const PHAssetPtr& photo : m_photos) {
            const AssetList now = PhotoLibraryManager::fetchAssetsByLocalIdentifier({photo->localIdentifier()});
            titles.append(now.empty() ? QStringLiteral("?") : now.front()->title().value_or(QStringLiteral("-")));
        }
        return titles;
    }

    bool showsNothing() const
    {
        return !inspector()->largeSelection() && !inspector()->hasAssets()
            && (!inspector()->assets() || inspector()->assets()->empty());
    }
};

// Mixed and common values: what the inspector shows for every photo selected with Ctrl+A, and for two photos picked
// with Ctrl-clicks, is the same through the photo objects and through the library's summary.
TEST_F(LargeSelectionJourneyTest, SelectAllDeselectAndAMixedSelectionShowTheSameThroughTheSummary)
{
    const struct Case {
        const char* name;
        std::vector<PhotoSpec> photos;
    } cases[] = {
        {"mixed titles, ratings and keywords",
         {{QStringLiteral("Beach day"), true, {QStringLiteral("Beach"), QStringLiteral("3 Star")}},
          {QStringLiteral("Beach day"), false, {QStringLiteral("City"), QStringLiteral("3 Star")}},
          {std::nullopt, true, {QStringLiteral("Beach"), QStringLiteral("5 Star")}}}},
        {"one title, rating and favourite flag",
         {{QStringLiteral("Holiday"), true, {QStringLiteral("Beach"), QStringLiteral("2 Star")}},
          {QStringLiteral("Holiday"), true, {QStringLiteral("Beach"), QStringLiteral("2 Star"), QStringLiteral("City")}},
          {QStringLiteral("Holiday"), true, {QStringLiteral("Beach"), QStringLiteral("2 Star")}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showAlbum(c.photos);
        const int count = int(c.photos.size());

        selectAll();
        ASSERT_TRUE(pumpUntil([&] { return showsPhotos(count, false); }));
        const Shown everyPhoto = shown();
        deselectAll();
        ASSERT_TRUE(pumpUntil([&] { return showsNothing(); }));
        const Shown nothing = shown();
        main().clickCell(0);
        main().clickCell(2, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] { return showsPhotos(2, false); }));
        const Shown twoPhotos = shown();
        deselectAll();
        ASSERT_TRUE(pumpUntil([&] { return showsNothing(); }));

        const ScopedObjectLimit large(1);
        selectAll();
        ASSERT_TRUE(pumpUntil([&] { return showsPhotos(count, true); }));
        EXPECT_EQ(shown(), everyPhoto);
        ASSERT_TRUE(main().viewer()->selection().has_value());
        EXPECT_TRUE(main().viewer()->selection()->hasPositions());
        deselectAll();
        ASSERT_TRUE(pumpUntil([&] { return showsNothing(); }));
        EXPECT_EQ(shown(), nothing);
        main().clickCell(0);
        main().clickCell(2, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] { return showsPhotos(2, true); }));
        EXPECT_EQ(shown(), twoPhotos);
        deselectAll();
        ASSERT_TRUE(pumpUntil([&] { return showsNothing(); }));
    }
}

// A rating and a keyword typed for a large selection reach every selected photo.
TEST_F(LargeSelectionJourneyTest, AnEditOfALargeSelectionReachesEveryPhoto)
{
    showAlbum({{QStringLiteral("One"), false, {}}, {QStringLiteral("Two"), false, {}}, {QStringLiteral("Three"), true, {}}});
    const ScopedObjectLimit large(1);
    selectAll();
    ASSERT_TRUE(pumpUntil([&] { return showsPhotos(3, true); }));
    auto* rating = field<InspectorRatingControl>("ratingControl");
    QTest::mouseClick(rating, Qt::LeftButton, {}, rating->starRect(4).center());
    // The rating shows at once; the keyword once the library has the change and the summary is read again.
    ASSERT_TRUE(pumpUntil([&] { return showsPhotos(3, true) && shown().keywords.contains(QStringLiteral("4 Star")); }));
    EXPECT_EQ(shown().rating, 4);
}

// A title typed into the inspector for a large selection reaches every photo in one change; Edit > Undo gives each
// photo its own title back (none to the untitled), Redo the typed one again.
TEST_F(LargeSelectionJourneyTest, ATitleTypedForALargeSelectionReachesEveryPhotoAndUndoesWhole)
{
    showAlbum({{QStringLiteral("One"), false, {}},
               {std::nullopt, false, {}},
               {QStringLiteral("One"), false, {}},
               {QStringLiteral("Three"), true, {}}});
    const QStringList before = {QStringLiteral("One"), QStringLiteral("-"), QStringLiteral("One"), QStringLiteral("Three")};
    const QString everywhere = QStringLiteral("Everywhere");
    const QStringList typed = {everywhere, everywhere, everywhere, everywhere};
    ASSERT_EQ(libraryTitles(), before);
    const ScopedObjectLimit large(1);
    selectAll();
    ASSERT_TRUE(pumpUntil([&] { return showsPhotos(4, true); }));
    main().undoManager()->removeAllActions();

    auto* title = field<QLineEdit>("titleField");
    ASSERT_TRUE(title && title->isEnabled());
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Everywhere"));
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(pumpUntil([&] { return libraryTitles() == typed; })) << libraryTitles().join(',').toStdString();
    ASSERT_TRUE(pumpUntil([] { return allChangesComplete(); }));
    EXPECT_EQ(main().undoManager()->undoActionName(), QStringLiteral("Rename"));
    // The inspector shows the new title once the library's summary is read again.
    EXPECT_TRUE(pumpUntil([&] { return shown().title == QLatin1String("Everywhere"); }));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(main().choose("undo:"));
        EXPECT_TRUE(pumpUntil([&] { return libraryTitles() == before; })) << libraryTitles().join(',').toStdString();
        EXPECT_FALSE(main().undoManager()->canUndo()) << "one step";
        ASSERT_TRUE(pumpUntil([] { return allChangesComplete(); }));
        ASSERT_TRUE(main().choose("redo:"));
        EXPECT_TRUE(pumpUntil([&] { return libraryTitles() == typed; })) << libraryTitles().join(',').toStdString();
        ASSERT_TRUE(pumpUntil([] { return allChangesComplete(); }));
    }
}

// The location pane shown below the photos: a large selection gives it the pins of its located photos, read from the
// library, as the photo objects do.
TEST_F(LargeSelectionJourneyTest, TheLocationPanePinsTheLocatedPhotosOfALargeSelection)
{
    showAlbum({{QStringLiteral("Oslo"), false, {}, PHLocation(59.91, 10.75)},
               {QStringLiteral("Nowhere"), false, {}},
               {QStringLiteral("Lima"), false, {}, PHLocation(-12.05, -77.04)}});
    // The pane shown before comes back at the end: the choice is remembered in the defaults.
    ControlViewController* before = main().viewer()->controlViewController();
    if (!qobject_cast<LocationControlViewController*>(before)) {
        ASSERT_TRUE(ActionRouter::shared().sendAction("editLocations:", nullptr, nullptr, main().gridView()));
    }
    auto* pane = qobject_cast<LocationControlViewController*>(main().viewer()->controlViewController());
    ASSERT_TRUE(pane) << "the location pane is shown";
    const auto restore = qScopeGuard([&] {
        if (before == main().viewer()->keywordControlViewController())
            ActionRouter::shared().sendAction("editKeywords:", nullptr, nullptr, main().gridView());
        else if (!before)
            ActionRouter::shared().sendAction("editLocations:", nullptr, nullptr, main().gridView());
    });
    // A few photos get a pin object each, titled; a large selection's pins are the map's places, one per photo.
    const auto pinnedTitles = [pane] {
        QStringList titles;
        for (const PinAnnotationPtr& pin : pane->assetAnnotations())
            titles.append(pin->title);
        if (const MapPointCloudPtr places = pane->largeSelectionPlaces()) {
            for (const MapPointCloud::Place& place : places->places()) {
                const Coordinate at = MapGeometry::coordinateForMapPoint(place.point);
                titles.append(QStringLiteral("%1 %2").arg(at.latitude, 0, 'f', 2).arg(at.longitude, 0, 'f', 2));
            }
        }
        titles.sort();
        return titles;
    };
    for (const int limit : {1000, 1}) {
        SCOPED_TRACE(limit);
        const ScopedObjectLimit objects(limit);
        main().gridView()->setFocus();
        selectAll();
        ASSERT_TRUE(pumpUntil([&] { return pane->selection() && pane->selection()->count() == 3; }));
        EXPECT_EQ(pane->hasLargeSelection(), limit == 1);
        const QStringList located = limit == 1
            ? QStringList{QStringLiteral("-12.05 -77.04"), QStringLiteral("59.91 10.75")}
            : QStringList{QStringLiteral("Lima"), QStringLiteral("Oslo")};
        ASSERT_TRUE(pumpUntil([&] { return pinnedTitles() == located; })) << pinnedTitles().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(pane->hasAssets());
        EXPECT_TRUE(pane->hasAssetLocation());
        deselectAll();
        ASSERT_TRUE(pumpUntil([&] { return pinnedTitles().isEmpty() && !pane->hasAssets(); }));
    }
}

} // namespace
