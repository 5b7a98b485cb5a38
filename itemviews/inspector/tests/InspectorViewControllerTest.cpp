/*
 * Exercises the whole inspector in a shown window, from clicks and typing through the library and
 * back to the fields. Most tests add photos, call setAssets(), act on a control found by its
 * object name, and wait until the library holds the expected value. They then settle the library
 * before looking at the fields or the undo stack, because changes and refreshes arrive through the
 * event loop. Each test has an inspector and undo manager of its own, but the library is shared,
 * so the photos are made fresh each time.
 */
#include "itemviews/inspector/tests/InspectorTestSupport.h"

#include "itemviews/inspector/InspectorControls.h"
#include "itemviews/inspector/InspectorScrollView.h"
#include "platform/services/PhotosApplication.h"
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "ui/tokenfield/QVTokenField.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Marker = InspectorFieldValues::Title::Marker;

// Reads the library's present value, not the one in the object passed in. The photo must still
// exist, as the fetched result is used unchecked.
bool isFavoriteInLibrary(const PHAssetPtr& photo)
{
    return refetched(photo)->isFavorite();
}

TEST(InspectorViewControllerTest, AMixedFavouriteShowsFalseAndOneClickMakesAllFavouritesInOneStep)
{
    ShownInspector shown;
    const AssetList photos{addPhoto(true), addPhoto(false), addPhoto(true)};
    shown.inspector->setAcceptsAssetAttributes(true);
    shown.inspector->setAssets(photos);
    // Mixed counts as false, so the click below means "make favourite" for the whole selection.
    EXPECT_EQ(shown.inspector->isFavorite(), std::optional<bool>(false));
    auto* button = shown.field<InspectorFavoriteButton>("favoriteButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->state(), std::optional<bool>(false));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return isFavoriteInLibrary(photos[0]) && isFavoriteInLibrary(photos[1]) && isFavoriteInLibrary(photos[2]);
    }));
    settleLibrary();
    // The library is already changed here; the inspector follows by a notification, so its value
    // is waited for separately.
    EXPECT_TRUE(pumpUntil([&] { return shown.inspector->isFavorite() == std::optional<bool>(true); }));
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Set Favorite"));

    shown.undoManager()->undo();
    // Waits for the middle photo because it is the one whose value the click changed. The other
    // two were favourites before and must stay so.
    ASSERT_TRUE(pumpUntil([&] { return !isFavoriteInLibrary(photos[1]); }));
    settleLibrary();
    EXPECT_TRUE(isFavoriteInLibrary(photos[0]));
    EXPECT_TRUE(isFavoriteInLibrary(photos[2]));
    EXPECT_FALSE(shown.undoManager()->canUndo()) << "the three photos changed in one undo step";
    EXPECT_TRUE(pumpUntil([&] { return shown.inspector->isFavorite() == std::optional<bool>(false); }));
}

TEST(InspectorViewControllerTest, TheRatingShownIsTheCommonOneOrNone)
{
    // 3, 3 and 4 stars disagree and give no rating. Photos without a star keyword agree on 0,
    // which is a rating of its own, and an extra keyword such as "Harbour" does not matter.
    const struct {
        std::vector<QStringList> keywords;
        std::optional<int> rating;
    } cases[] = {
        {{{"3 Star"}, {"3 Star"}, {"4 Star"}}, std::nullopt},
        {{{"3 Star"}, {"3 Star", "Harbour"}, {"3 Star"}}, 3},
        {{{}, {"Harbour"}}, 0},
        {{{"5 Star"}}, 5},
    };
    ShownInspector shown;
    // One inspector goes through all cases, so each also shows that the rating of the previous
    // photos is replaced.
    for (const auto& c : cases) {
        AssetList photos;
        for (const QStringList& keywords : c.keywords)
            photos.push_back(addPhoto(false, keywords));
        shown.inspector->setAssets(photos);
        EXPECT_EQ(shown.inspector->starRating(), c.rating) << c.keywords.size() << " photos";
        EXPECT_EQ(shown.field<InspectorRatingControl>("ratingControl")->rating(), c.rating);
    }
}

TEST(InspectorViewControllerTest, ChoosingARatingRatesEveryShownPhotoInOneStep)
{
    ShownInspector shown;
    const AssetList photos{addPhoto(false, {"2 Star"}), addPhoto(false, {})};
    shown.inspector->setAcceptsAssetAttributes(true);
    shown.inspector->setAssets(photos);
    auto* stars = shown.field<InspectorRatingControl>("ratingControl");
    // Clicks the middle of the fourth star, which stands for a rating of 4.
    QTest::mouseClick(stars, Qt::LeftButton, {}, stars->starRect(4).center());
    ASSERT_TRUE(pumpUntil([&] {
        // The rating follows from the photo's keywords, so it is asked for with the original photo
        // objects and not with refetched ones.
        return PHAssetExtension::starRating(*photos[0]) == 4 && PHAssetExtension::starRating(*photos[1]) == 4;
    }));
    settleLibrary();
    EXPECT_TRUE(pumpUntil([&] { return shown.inspector->starRating() == std::optional<int>(4); }));
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Set Star Rating"));
    shown.undoManager()->undo();
    // Undo gives each photo its own former rating, 2 for the first and 0 for the second, which had
    // no star keyword.
    ASSERT_TRUE(pumpUntil([&] { return PHAssetExtension::starRating(*photos[0]) == 2; }));
    EXPECT_EQ(PHAssetExtension::starRating(*photos[1]), 0);
}

TEST(InspectorViewControllerTest, TwoTitlesShowThePlaceholderAndTypingRenamesBothInOneStep)
{
    ShownInspector shown;
    const AssetList photos{addPhoto(false, {}, QStringLiteral("Quay")), addPhoto(false, {}, QStringLiteral("Pier"))};
    shown.inspector->setAcceptsAssetAttributes(true);
    shown.inspector->setAssets(photos);
    QLineEdit* field = shown.titleField();
    // Differing titles leave the text empty and move the message to the placeholder, so typing
    // starts from nothing.
    EXPECT_EQ(shown.inspector->assetTitle().marker, Marker::MultipleValues);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Multiple Values"));
    ASSERT_TRUE(field->isEnabled());

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Harbour"));
    // Return ends the edit and applies the typed title to both photos.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] {
        return refetched(photos[0])->title() == std::optional<QString>("Harbour")
            && refetched(photos[1])->title() == std::optional<QString>("Harbour");
    }));
    settleLibrary();
    EXPECT_TRUE(pumpUntil([&] { return field->text() == QStringLiteral("Harbour"); }));
    EXPECT_EQ(shown.inspector->assetTitle(), (InspectorFieldValues::Title{Marker::Value, QStringLiteral("Harbour")}));
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Rename"));

    shown.undoManager()->undo();
    // The two photos had different titles, so one undo step has to remember a title for each.
    ASSERT_TRUE(pumpUntil([&] {
        return refetched(photos[0])->title() == std::optional<QString>("Quay")
            && refetched(photos[1])->title() == std::optional<QString>("Pier");
    }));
    EXPECT_FALSE(shown.undoManager()->canUndo());
}

TEST(InspectorViewControllerTest, LeavingTheTitleFieldUntouchedChangesNothing)
{
    ShownInspector shown;
    const AssetList photos{addPhoto(false, {}, QStringLiteral("Dune")), addPhoto(false, {}, QStringLiteral("Marsh"))};
    shown.inspector->setAcceptsAssetAttributes(true);
    shown.inspector->setAssets(photos);
    shown.titleField()->setFocus();
    // The field is empty because the titles differ. Were Return alone taken for an edit, it would
    // wipe both titles.
    QTest::keyClick(shown.titleField(), Qt::Key_Return);
    // Deselecting is a second way to end the edit, and it must not write anything either.
    shown.inspector->setAssets(std::nullopt);
    // Gives a stray change time to arrive, so that the checks below cannot pass too early.
    settleLibrary();
    EXPECT_FALSE(shown.undoManager()->canUndo());
    EXPECT_EQ(refetched(photos[0])->title(), std::optional<QString>("Dune"));
}

TEST(InspectorViewControllerTest, ATitleBeingTypedGoesToItsPhotosWhenTheSelectionChanges)
{
    ShownInspector shown;
    const PHAssetPtr typedFor = addPhoto(false, {}, QStringLiteral("Cove"));
    const PHAssetPtr next = addPhoto(false, {}, QStringLiteral("Bay"));
    shown.inspector->setAcceptsAssetAttributes(true);
    shown.inspector->setAssets(AssetList{typedFor});
    shown.titleField()->setFocus();
    // Selects "Cove" so that the typed text replaces it instead of being added to it.
    shown.titleField()->selectAll();
    QTest::keyClicks(shown.titleField(), QStringLiteral("Inlet"));
    // Return was never pressed: the change of selection itself has to end the edit, and it must do
    // so for the photo shown until now.
    shown.inspector->setAssets(AssetList{next});
    EXPECT_TRUE(pumpUntil([&] { return refetched(typedFor)->title() == std::optional<QString>("Inlet"); }));
    settleLibrary();
    EXPECT_EQ(refetched(next)->title(), std::optional<QString>("Bay"));
    // The field belongs to the new photo, so the text typed for the old one must be gone from it.
    EXPECT_EQ(shown.titleField()->text(), QStringLiteral("Bay"));
}

TEST(InspectorViewControllerTest, TitlesAreStoredAsTypedAndNeverWidenTheColumn)
{
    // A line break, control characters and a text of 10,000 wide letters: the first two test
    // storage, the last the layout.
    const QString titles[] = {
        QStringLiteral("First line\nsecond line"),
        QStringLiteral("Bell\aand\ttab\x01"),
        QString(10000, QLatin1Char('W')),
    };
    ShownInspector shown;
    // Taken before any title is shown, as the measure for each round below.
    const int width = shown.inspector->view()->width();
    const QSize hint = shown.inspector->view()->minimumSizeHint();
    for (const QString& title : titles) {
        // A new photo for each title, so a stored value cannot be left over from the round before.
        const PHAssetPtr photo = addPhoto(false, {}, QStringLiteral("Before"));
        shown.inspector->setAcceptsAssetAttributes(true);
        shown.inspector->setAssets(AssetList{photo});
        QLineEdit* field = shown.titleField();
        field->setFocus();
        field->selectAll();
        // Pasting brings the line break and the control characters in as text, where pressing
        // Return would end the edit.
        QApplication::clipboard()->setText(title);
        QTest::keySequence(field, QKeySequence::Paste);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return refetched(photo)->title() == std::optional<QString>(title); }))
            << "stored: " << refetched(photo)->title().value_or(QString()).left(40).toStdString();
        settleLibrary();
        EXPECT_TRUE(pumpUntil([&] { return field->text() == title; }));
        pumpEvents();
        EXPECT_EQ(shown.inspector->view()->width(), width);
        // A minimum width that grew with the title would push the column wider in a real window,
        // even if this one keeps its size.
        EXPECT_LE(shown.inspector->view()->minimumSizeHint().width(), hint.width());
        EXPECT_LE(field->sizeHint().width(), 400);
        EXPECT_LE(field->sizeHint().height(), 60);
    }
}

TEST(InspectorViewControllerTest, WithoutPhotosEveryFieldShowsNothing)
{
    ShownInspector shown;
    shown.inspector->setAcceptsAssetAttributes(true);
    const PHAssetPtr located = [] {
        PHAssetRecord record;
        record.location = PHLocation(47.3769, 8.5417);
        return ManagedLibrary::instance().addPhoto(record);
    }();
    // No list and an empty list have to look the same to the user, so both go through the same
    // checks.
    for (const std::optional<AssetList>& none : {std::optional<AssetList>(), std::optional<AssetList>(AssetList())}) {
        // Fills the fields first; otherwise the checks below would hold for an inspector that was
        // never used.
        shown.inspector->setAssets(AssetList{located, addPhoto(true, {"2 Star"})});
        ASSERT_TRUE(shown.inspector->hasAssets());
        ASSERT_TRUE(shown.field<QFrame>("mapViewBox")->isVisible());

        shown.inspector->setAssets(none);
        EXPECT_FALSE(shown.inspector->hasAssets());
        EXPECT_FALSE(shown.inspector->waitingForLocationData());
        // The empty list must not be kept either: fetched photos are reported as absent in both
        // passes.
        EXPECT_FALSE(shown.inspector->fetchedAssets());
        EXPECT_FALSE(shown.inspector->isFavorite());
        EXPECT_FALSE(shown.inspector->starRating());
        EXPECT_EQ(shown.inspector->assetTitle().marker, Marker::NoSelection);
        EXPECT_EQ(shown.titleField()->placeholderText(), QStringLiteral("No Selection"));
        EXPECT_FALSE(shown.titleField()->isEnabled());
        EXPECT_FALSE(shown.field<QFrame>("mapViewBox")->isVisible());
        EXPECT_EQ(shown.field<QLabel>("dateLabel")->text(), QString());
        EXPECT_EQ(shown.field<QLabel>("technicalLabel")->text(), QString());
    }
}

TEST(InspectorViewControllerTest, APopoverClosesWhenTheSelectionChanges)
{
    ShownInspector shown;
    shown.inspector->setAssets(AssetList{addPhoto()});
    // Refusing attribute edits, as for a shared album, is what brings up the button clicked below.
    shown.inspector->setAcceptsAssetAttributes(false);
    auto* button = shown.field<QToolButton>("sharedAlbumPopoverButton");
    ASSERT_TRUE(button && button->isVisible()) << "a shared album's photos explain why they cannot be edited";
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return shown.inspector->popover() && shown.inspector->popover()->isVisible(); }));
    // Closing may delete the popover, and this pointer then turns null instead of dangling.
    QPointer<QWidget> popover = shown.inspector->popover();
    EXPECT_TRUE(popover->findChild<QLabel*>(QStringLiteral("sharedAlbumPopoverView")));

    shown.inspector->setAssets(AssetList{addPhoto()});
    // The inspector lets go of the popover at once, while the widget itself may take a few events
    // to disappear.
    EXPECT_FALSE(shown.inspector->popover());
    EXPECT_TRUE(pumpUntil([&] { return !popover || !popover->isVisible(); }));
}

TEST(InspectorViewControllerTest, StalePlaceNamesSetTheWaitingFlag)
{
    ShownInspector shown;
    PHAssetRecord stale;
    stale.location = PHLocation(46.2, 6.15);
    stale.reverseLocation.isValid = false; // the names of where the photo was before it was moved
    stale.reverseLocation.placeNames = QStringList{QStringLiteral("Lausanne")};
    // A copy of the stale record, so the two photos share the same location and differ in their
    // names and in whether these are valid.
    PHAssetRecord current = stale;
    current.reverseLocation.isValid = true;
    current.reverseLocation.placeNames = QStringList{QStringLiteral("Geneva"), QStringLiteral("Switzerland")};
    const PHAssetPtr stalePhoto = ManagedLibrary::instance().addPhoto(stale);
    const PHAssetPtr currentPhoto = ManagedLibrary::instance().addPhoto(current);

    shown.inspector->setAssets(AssetList{currentPhoto});
    EXPECT_FALSE(shown.inspector->waitingForLocationData());
    EXPECT_EQ(shown.field<QLabel>("placeLabel")->text(), QStringLiteral("Geneva, Switzerland"));
    // Remembered to show that setting a new selection raises the number.
    const int generation = shown.inspector->locationDataRefetchGeneration();

    // One stale photo beside a current one is enough to make the inspector wait.
    shown.inspector->setAssets(AssetList{currentPhoto, stalePhoto});
    EXPECT_TRUE(shown.inspector->waitingForLocationData());
    EXPECT_GT(shown.inspector->locationDataRefetchGeneration(), generation);
    EXPECT_TRUE(shown.field<QWidget>("pokePhotosButton")->isVisible());
    EXPECT_TRUE(shown.field<QWidget>("locationDataPopoverButton")->isVisible());

    // A photo located without any place names (imported before imports named places) waits for them too.
    PHAssetRecord unnamed;
    unnamed.location = PHLocation(46.2, 6.15);
    shown.inspector->setAssets(AssetList{ManagedLibrary::instance().addPhoto(unnamed)});
    EXPECT_TRUE(shown.inspector->waitingForLocationData());
    EXPECT_EQ(shown.field<QLabel>("placeLabel")->text(), QStringLiteral("Waiting for Place Names"));
    EXPECT_TRUE(shown.field<QWidget>("pokePhotosButton")->isVisible());
}

// Calls the keyword field's callback directly, without typing, to check how the inspector turns
// two keyword lists into additions and removals.
TEST(InspectorViewControllerTest, TheKeywordEditAddsNewAndModifiedTitlesAndRemovesTheDeletedOnes)
{
    ShownInspector shown;
    const AssetList photos{addPhoto(false, {"Fjord", "Gull"}), addPhoto(false, {"Fjord"})};
    shown.inspector->setAssets(photos);
    // The first list is the keywords after the edit, the second those before it. "Tern" is just in
    // the first and is added, "Gull" just in the second and is removed, and "Fjord" is in both and
    // left alone.
    const auto [added, removed] = shown.inspector->keywordTokenFieldDidChangeKeywords(
        shown.inspector->keywordTokenFieldController(), {QStringLiteral("Fjord"), QStringLiteral("Tern")},
        {QStringLiteral("Fjord"), QStringLiteral("Gull")}, {});
    EXPECT_EQ(added, (QSet<QString>{QStringLiteral("Tern")}));
    EXPECT_EQ(removed, (QSet<QString>{QStringLiteral("Gull")}));
    ASSERT_TRUE(pumpUntil([&] {
        // The second photo never had "Gull", yet it gets "Tern" like the first, so both end with
        // the same set.
        return PHAssetExtension::morvaneFetchKeywordTitles(*photos[0]) == QSet<QString>({"Fjord", "Tern"})
            && PHAssetExtension::morvaneFetchKeywordTitles(*photos[1]) == QSet<QString>({"Fjord", "Tern"});
    }));
    settleLibrary();
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Edit Keywords"));

    // Without photos nothing is applied.
    shown.inspector->setAssets(std::nullopt);
    const auto [noneAdded, noneRemoved] = shown.inspector->keywordTokenFieldDidChangeKeywords(
        shown.inspector->keywordTokenFieldController(), {QStringLiteral("Tern")}, {}, {});
    // Nothing was applied, and this is reported as no value, which differs from an empty set of
    // titles.
    EXPECT_FALSE(noneAdded);
    EXPECT_FALSE(noneRemoved);
}

TEST(InspectorViewControllerTest, HiddenTheInspectorRefetchesButRefreshesOnlyWhenShownAgain)
{
    ShownInspector shown;
    const AssetList photos{addPhoto(true, {"1 Star"})};
    // A collapsed column is out of the window.
    shown.inspector->view()->hide();
    shown.inspector->setAssets(photos);
    EXPECT_TRUE(shown.inspector->hasAssets());
    // The photos are taken over while hidden, but no field value is worked out from them yet.
    EXPECT_FALSE(shown.inspector->starRating());
    EXPECT_FALSE(shown.inspector->isFavorite());
    shown.inspector->view()->show();
    // Read straight after show() with no waiting, so the refresh has to happen as part of being
    // shown.
    EXPECT_EQ(shown.inspector->starRating(), std::optional<int>(1));
    EXPECT_EQ(shown.inspector->isFavorite(), std::optional<bool>(true));
}

} // namespace

namespace {

TEST(InspectorViewControllerTest, KeywordChangesMadeElsewhereReachTheRatingAndTheKeywords)
{
    ShownInspector shown;
    const AssetList photos{addPhoto(false, {"2 Star", "Heron"}), addPhoto(false, {"2 Star"})};
    shown.inspector->setAssets(photos);
    ASSERT_EQ(shown.inspector->starRating(), std::optional<int>(2));

    // Goes past the inspector to the library, so the new rating can reach it just by way of the
    // library's change notification.
    PhotoLibraryManager::setStarRating(5, photos, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return shown.inspector->starRating() == std::optional<int>(5); }));

    // A renamed keyword is read again, though no shown photo changed.
    const PHKeywordPtr heron =
        PHKeyword::fetchKeywords({QStringLiteral("Heron")}, PhotoLibraryManager::makeFetchOptions()).firstObject();
    ASSERT_TRUE(heron);
    PhotoLibraryManager::setKeywordTitle(QStringLiteral("Egret"), heron, nullptr);
    EXPECT_TRUE(pumpUntil([&] {
        const auto& titles = shown.inspector->fetchedKeywordTitles();
        // There is one set of titles for each shown photo, in the order of the photos, so the
        // renamed keyword is looked for in the first.
        return titles.size() == 2 && titles[0].contains(QStringLiteral("Egret"));
    }));
}

} // namespace

namespace {

TEST(InspectorViewControllerTest, TheKeywordFieldShowsPartialKeywordsFadedAndATypedOneGoesToEveryPhotoInOneStep)
{
    ShownInspector shown;
    shown.inspector->setAcceptsAssetAttributes(true);
    const AssetList photos{addPhoto(false, {"Lagoon", "Reed"}), addPhoto(false, {"Lagoon"})};
    shown.inspector->setAssets(photos);
    auto* field = shown.field<QVTokenField>("keywordTokenField");
    ASSERT_TRUE(field);
    KeywordTokenFieldController* controller = shown.inspector->keywordTokenFieldController();
    EXPECT_EQ(field->objectValue(), (QVariantList{QStringLiteral("Lagoon"), QStringLiteral("Reed")}));
    // "Lagoon" is on both photos and drawn normally; "Reed" is on the first alone and drawn faded.
    EXPECT_FALSE(controller->drawFadedTokenForRepresentedObject(field, QStringLiteral("Lagoon")));
    EXPECT_TRUE(controller->drawFadedTokenForRepresentedObject(field, QStringLiteral("Reed")));
    ASSERT_TRUE(field->isEnabled());

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Zq Ibis"));
    shown.titleField()->setFocus(); // leaving the field ends the edit
    ASSERT_TRUE(pumpUntil([&] {
        // Waiting for the second photo suffices: both change together, so the first can be checked
        // right away.
        return PHAssetExtension::morvaneFetchKeywordTitles(*photos[1]) == QSet<QString>({"Lagoon", "Zq Ibis"});
    }));
    EXPECT_EQ(PHAssetExtension::morvaneFetchKeywordTitles(*photos[0]), QSet<QString>({"Lagoon", "Reed", "Zq Ibis"}));
    settleLibrary();
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Edit Keywords"));
    shown.undoManager()->undo();
    // After undo "Reed" is still on the first photo alone. The edit added a keyword to each photo
    // and did not level their sets.
    ASSERT_TRUE(pumpUntil([&] {
        return PHAssetExtension::morvaneFetchKeywordTitles(*photos[0]) == QSet<QString>({"Lagoon", "Reed"})
            && PHAssetExtension::morvaneFetchKeywordTitles(*photos[1]) == QSet<QString>({"Lagoon"});
    }));
    EXPECT_FALSE(shown.undoManager()->canUndo());

    // A shared album's photos cannot get keywords; without photos the field is empty.
    shown.inspector->setAcceptsAssetAttributes(false);
    // The field follows the setting at once, with the same photos still shown.
    EXPECT_FALSE(field->isEnabled());
    shown.inspector->setAcceptsAssetAttributes(true);
    shown.inspector->setAssets(AssetList());
    EXPECT_TRUE(field->objectValue().isEmpty());
}

// The inspector's own rule, through its keyword field: a keyword that only some photos carry (drawn faded), deleted
// and typed again, goes to every photo.
TEST(InspectorViewControllerTest, AFadedKeywordTypedAgainGoesToEveryPhoto)
{
    ShownInspector shown;
    shown.inspector->setAcceptsAssetAttributes(true);
    const AssetList photos{addPhoto(false, {"Amber Qa", "Heron Qa"}), addPhoto(false, {"Amber Qa"})};
    shown.inspector->setAssets(photos);
    auto* field = shown.field<QVTokenField>("keywordTokenField");
    ASSERT_TRUE(field && field->isEnabled());
    KeywordTokenFieldController* controller = shown.inspector->keywordTokenFieldController();
    ASSERT_EQ(field->objectValue(), (QVariantList{QStringLiteral("Amber Qa"), QStringLiteral("Heron Qa")}));
    ASSERT_TRUE(controller->drawFadedTokenForRepresentedObject(field, QStringLiteral("Heron Qa")));

    // Clicks close to the right edge, past the tokens, so the click puts the cursor in the field
    // and does not pick a token.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() - 4, field->height() / 2));
    ASSERT_TRUE(pumpUntil([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_End);
    // With the cursor behind the last token, one Backspace takes away the whole of "Heron Qa",
    // which the next check confirms.
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_EQ(field->objectValue(), QVariantList{QStringLiteral("Amber Qa")});
    QTest::keyClicks(field, QStringLiteral("Heron Qa"));
    QAbstractItemView* completions = field->completer()->popup();
    ASSERT_TRUE(pumpUntil([&] { return completions->isVisible(); }));
    // The key goes to the list of completions, so the existing keyword is chosen there.
    QTest::keyClick(completions, Qt::Key_Return);
    // The list has to be gone before the next click, or it could take the click meant for the
    // title field.
    completions->hide();
    QTest::mouseClick(shown.titleField(), Qt::LeftButton); // leaving the field ends the edit
    ASSERT_TRUE(pumpUntil([&] {
        return PHAssetExtension::morvaneFetchKeywordTitles(*photos[1]) == QSet<QString>({"Amber Qa", "Heron Qa"});
    }));
    EXPECT_EQ(PHAssetExtension::morvaneFetchKeywordTitles(*photos[0]), QSet<QString>({"Amber Qa", "Heron Qa"}));
}

} // namespace

namespace {

// The photo application counts as installed (or not) for one test.
struct PhotosInstalled {
    // Replaces the lookup and the opening of the application for as long as the object lives. The
    // lookup finds a path for the application's own identifier alone, and just when installed is
    // true. The opener keeps a pointer to this object, so the object must stay where it is.
    explicit PhotosInstalled(bool installed)
    {
        PhotosApplication::setApplicationLocatorForTesting([installed](const QString& identifier) -> std::optional<QString> {
            if (installed && identifier == PhotosApplication::bundleIdentifier())
                return QStringLiteral("/usr/bin/photolibrary");
            return std::nullopt;
        });
        PhotosApplication::setUrlOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            // Reports success without starting anything; the test reads the recorded addresses
            // instead.
            return true;
        });
    }
    ~PhotosInstalled()
    {
        // Both hooks are cleared, as the opener would otherwise write into an object that no
        // longer exists.
        PhotosApplication::setApplicationLocatorForTesting({});
        PhotosApplication::setUrlOpenerForTesting({});
    }
    QList<QUrl> opened;
};

TEST(InspectorViewControllerTest, ShowInPhotosOpensTheLibraryOnlyWhenPhotosIsInstalled)
{
    ShownInspector shown;
    shown.inspector->setAssets(AssetList{addPhoto()});
    auto* button = shown.field<QPushButton>("openPhotosButton");
    ASSERT_TRUE(button);
    {
        // Sits in a block of its own: its destructor clears the hooks, so it must run before the
        // second object sets them again.
        PhotosInstalled missing(false);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(missing.opened.isEmpty());
    }
    PhotosInstalled installed(true);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(installed.opened.size(), 1);
    // What is opened is the library's own folder, passed as a file address.
    EXPECT_EQ(installed.opened.front(), QUrl::fromLocalFile(ManagedLibrary::instance().library()->path()));
}

TEST(InspectorViewControllerTest, UpdatingPlaceNamesWritesBackTheLocationsOfStalePhotosOnly)
{
    // Declared before the inspector and so destroyed after it: the application counts as installed
    // for the inspector's whole life.
    PhotosInstalled installed(true);
    ShownInspector shown;
    PHAssetRecord stale;
    stale.location = PHLocation(59.33, 18.07);
    // The valid flag is left at its default, and the wait below shows that this counts as stale.
    stale.reverseLocation.placeNames = QStringList{QStringLiteral("Uppsala")};
    PHAssetRecord current = stale;
    current.reverseLocation.isValid = true;
    current.reverseLocation.placeNames = QStringList{QStringLiteral("Stockholm")};
    // Two stale photos, one with current names and one without a location: of the four, two need
    // an update.
    const AssetList photos{ManagedLibrary::instance().addPhoto(stale), ManagedLibrary::instance().addPhoto(current),
                           addPhoto(), ManagedLibrary::instance().addPhoto(stale)};
    shown.inspector->setAssets(photos);
    ASSERT_TRUE(shown.inspector->waitingForLocationData());
    // "Uppsala" and "Stockholm" differ, so the label names neither. Stale names take part in this
    // comparison too.
    EXPECT_EQ(shown.field<QLabel>("placeLabel")->text(), QStringLiteral("Multiple Places"));
    auto* poke = shown.field<QPushButton>("pokePhotosButton");
    ASSERT_TRUE(poke && poke->isVisible());
    // The counter runs on across tests, so the check compares with its value before the click: two
    // stale photos make it rise by 2.
    const int before = PhotosApplication::locationWriteCount();
    QTest::mouseClick(poke, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return PhotosApplication::locationWriteCount() == before + 2; }));
    EXPECT_TRUE(shown.inspector->hasAssets());
    // Writing the locations back must not drop photos from the selection.
    EXPECT_EQ(shown.inspector->fetchedAssets()->size(), photos.size());
}

} // namespace

namespace {

TEST(InspectorViewControllerTest, APlaceNameCheckThatEndsAfterTheSelectionChangedIsDropped)
{
    ShownInspector shown;
    PHAssetRecord stale;
    stale.location = PHLocation(64.14, -21.94);
    stale.reverseLocation.placeNames = QStringList{QStringLiteral("Keflavik")};
    shown.inspector->setAssets(AssetList{ManagedLibrary::instance().addPhoto(stale)});
    ASSERT_TRUE(shown.inspector->waitingForLocationData());
    // The number grows when a check begins, so a higher one further down proves that a new check
    // was started.
    const int shownGeneration = shown.inspector->locationDataRefetchGeneration();

    // A change elsewhere in the library starts a check of the shown photo's place names.
    const PHAssetPtr elsewhere = addPhoto();
    TitlesByAsset titles;
    titles.emplace(elsewhere, QStringLiteral("Elsewhere"));
    PhotoLibraryManager::setTitles({elsewhere}, titles, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shown.inspector->locationDataRefetchGeneration() > shownGeneration; }));

    // Replaces the selection once the check has begun and before its answer has been handled. The
    // new photo has no location and nothing to wait for.
    shown.inspector->setAssets(AssetList{addPhoto()});
    EXPECT_FALSE(shown.inspector->waitingForLocationData());
    // Lets the background work end first; pumping events afterwards delivers its answer to the
    // inspector, which must ignore it.
    QThreadPool::globalInstance()->waitForDone();
    pumpEvents();
    EXPECT_FALSE(shown.inspector->waitingForLocationData()) << "the late answer belongs to the photos shown before";
}

} // namespace

namespace {

TEST(InspectorViewControllerTest, TheScrollViewKeepsRoomForItsInsetsAtTheBottom)
{
    ShownInspector shown;
    auto* scroll = shown.field<InspectorScrollView>("InspectorScrollView");
    ASSERT_TRUE(scroll && scroll->bottomSpaceLayoutConstraint());
    scroll->setContentInsets(QMargins(0, 38, 0, 12));
    // The space at the bottom covers the top and the bottom inset together: 38 + 12 = 50.
    EXPECT_EQ(scroll->bottomSpaceLayoutConstraint()->height(), 50);
    // Without the constraint the insets must still be accepted and stored; there is just no space
    // left to adjust.
    scroll->setBottomSpaceLayoutConstraint(nullptr);
    scroll->setContentInsets(QMargins(0, 5, 0, 5));
    EXPECT_EQ(scroll->contentInsets(), QMargins(0, 5, 0, 5));
}

TEST(InspectorViewControllerTest, WithoutLibraryAccessChangesAreFollowedOnceAccessIsGranted)
{
    // Takes access away before the inspector is built and gives the real status back after it is
    // destroyed, since the guard is declared first. Later tests are then unaffected.
    struct Access {
        Access() { PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::NotDetermined); }
        ~Access() { PHPhotoLibrary::setAuthorizationStatusForTesting(std::nullopt); }
    } access;
    ShownInspector shown;
    EXPECT_FALSE(shown.inspector->isObservingLibrary());
    // Sent by hand to act as the user's return to the application, the moment at which the
    // inspector looks at its access again.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(shown.inspector->isObservingLibrary()) << "still no access";

    // Changing the status alone is not enough for the inspector to notice; the signal that follows
    // makes it check.
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Authorized);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(shown.inspector->isObservingLibrary());

    const AssetList photos{addPhoto(false)};
    shown.inspector->setAssets(photos);
    FavoritesByAsset favorites;
    favorites.emplace(photos.front(), true);
    // Made through the library and not the inspector, so the favourite shows up just if the
    // inspector now really follows changes.
    PhotoLibraryManager::setFavorites(photos, favorites, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return shown.inspector->isFavorite() == std::optional<bool>(true); }));
}

} // namespace
