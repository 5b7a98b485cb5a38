// The journeys: each a table of what the user does and what must follow, over the demo library of 60 photos.

#include "app/tests/journeys/Journeys.h"

#include "app/tests/journeys/JourneyDriver.h"
#include "app/tests/journeys/JourneySteps.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/detail/PhotoSingleViewController.h"
#include "itemviews/detail/SingleScrollView.h"
#include "itemviews/inspector/InspectorControls.h"
#include "keywords/views/pane/KeywordPaletteButton.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/actions/Responder.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/maps/MapView.h"
#include "platform/widgets/TokenField.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>
#include <numeric>

namespace {

// The texts of the inspector's keyword tokens.
QStringList inspectorKeywords(JourneyDriver& d)
{
    // A missing token field gives an empty list, the same answer as a photo without keywords.
    QStringList texts;
    if (auto* field = d.find<TokenField>(QStringLiteral("keywordTokenField")))
        for (const QVariant& token : field->objectValue())
            texts.append(token.toString());
    return texts;
}

// The keyword pane's button that Alt and `digit` press.
KeywordPaletteButton* paletteButton(JourneyDriver& d, const QString& digit)
{
    // The buttons share one object name, so the key equivalent tells them apart. The result is
    // null while the pane is not found or no visible button carries the digit, and callers test
    // for that.
    if (QWidget* pane = d.widget(QStringLiteral("KeywordControlView")))
        for (auto* button : pane->findChildren<KeywordPaletteButton*>(QStringLiteral("keywordButton")))
            if (button->isVisible() && button->keyEquivalent() == digit)
                return button;
    return nullptr;
}

// Serves both directions: with `wanted` true each photo under "selected" must carry the memo's
// "keyword", with false none may. The first photo that disagrees is named, for example: the
// library still has "Lake" on that photo.
QString keywordOnAll(JourneyDriver& d, const JourneyMemo& memo, bool wanted)
{
    const QString keyword = memo.value(QStringLiteral("keyword")).toString();
    for (const PHAssetPtr& photo : memoPhotos(memo, QStringLiteral("selected")))
        if (JourneyDriver::keywordsOf(photo).contains(keyword) != wanted)
            return QStringLiteral("the library %1 \"%2\" on %3").arg(wanted ? QStringLiteral("lacks") : QStringLiteral("still has"), keyword, photo->localIdentifier());
    // The library may be right while the inspector still shows the old tokens, so the inspector is
    // checked separately.
    if (inspectorKeywords(d).contains(keyword) != wanted)
        return QStringLiteral("the inspector's keywords are %1").arg(inspectorKeywords(d).join(QStringLiteral(", ")));
    return {};
}

// The third step stores nothing of its own: it uses the "selected" and "keyword" entries of the
// steps before it, and expects one undo to clear the keyword from all three photos.
Journey keywords()
{
    return {QStringLiteral("keywords"),
            {start(), chooseAlbum(QStringLiteral("Newest first")), selectRows({0, 1, 2}),
             {QStringLiteral("Alt+2 applies the palette's second keyword"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // The pane's buttons take their keys once they know the selection.
                  const QString digit = QStringLiteral("2");
                  // The result of this wait is not used. If the button never becomes ready the act
                  // goes on, and the check finds the cause from the empty keyword or the unchanged
                  // library.
                  d.waitUntil([&] { return paletteButton(d, digit) && paletteButton(d, digit)->isEnabled(); });
                  // The name is read from the button, so the journey follows whatever keyword the
                  // palette has in second place. An absent button stores an empty string.
                  memo[QStringLiteral("keyword")] = paletteButton(d, digit) ? paletteButton(d, digit)->text() : QString();
                  // The key goes to the grid and not to the button, as when the user types with
                  // the photos in focus.
                  d.key(d.grid(), Qt::Key_2, Qt::AltModifier);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (memo.value(QStringLiteral("keyword")).toString().isEmpty())
                      return QStringLiteral("the keyword pane has no second button");
                  // The library is read only after the change has completed; a change that does
                  // not complete gets a message of its own.
                  if (!d.waitForChanges())
                      return QStringLiteral("the change did not complete");
                  return keywordOnAll(d, memo, true);
              }},
             {QStringLiteral("Ctrl+Z takes it off again"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "undo:", Qt::Key_Z, Qt::ControlModifier); },
              [](JourneyDriver& d, JourneyMemo& memo) { return keywordOnAll(d, memo, false); }}}};
}

// The grid, the list or the single photo shows, and nothing else of them.
QString presentationIs(JourneyDriver& d, const QString& shown)
{
    // Each of the four views is compared with the wanted name, so a second view left visible fails
    // as well: with the list wanted and the grid still up, the answer is "PhotoGridView is shown".
    for (const char* name : {"PhotoGridView", "PhotoListView", "PhotoSingleView", "PhotoCompareView"}) {
        const QString each = QString::fromLatin1(name);
        if (d.isShown(each) != (each == shown))
            return QStringLiteral("%1 is %2").arg(each, d.isShown(each) ? QStringLiteral("shown") : QStringLiteral("hidden"));
    }
    return {};
}

// The last step carries the restart flag. It has index 5, so the runner prints "restart at 5",
// quits the application and starts a new process from step 5. That process does not stop there
// again, because the flag is ignored on the first step it runs. The memo crosses over in a file,
// which is how "selected" can be compared after the restart.
Journey restart()
{
    return {QStringLiteral("restart"),
            {start(), chooseAlbum(QStringLiteral("Europe")), selectRows({1, 3}),
             {QStringLiteral("Ctrl+Alt+2 shows the list"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "switchPresentation:", Qt::Key_2, Qt::ControlModifier | Qt::AltModifier); },
              [](JourneyDriver& d, JourneyMemo&) { return presentationIs(d, QStringLiteral("PhotoListView")); }},
             {QStringLiteral("Ctrl+Alt+K hides the keyword pane and Ctrl+Alt+I the inspector"),
              [](JourneyDriver& d, JourneyMemo&) {
                  // The step before replaced the grid with the list, so from here the keys go to
                  // the list.
                  d.command(d.list(), "editKeywords:", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
                  d.command(d.list(), "toggleInspector:", Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
              },
              [](JourneyDriver& d, JourneyMemo&) -> QString {
                  if (d.isShown(QStringLiteral("KeywordControlView")))
                      return QStringLiteral("the keyword pane shows");
                  if (d.isShown(QStringLiteral("InspectorViewController")))
                      return QStringLiteral("the inspector shows");
                  return {};
              }},
             {QStringLiteral("quit and start again: the same album, list, selection and panes"),
              nullptr,
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  // What quitting wrote, read from the defaults file itself.
                  const UserDefaults written(UserDefaults::standardPath());
                  // The selection is kept as coded data under the collection; every selected photo is named in it.
                  const QVariant coded = written.objectForKey(QStringLiteral("masterSelectedAssetIdentifiersByCollectionIdentifier"));
                  // Bytes are read as UTF-8 and searched as plain text, without decoding their
                  // structure. An absent entry becomes an empty string, which the next line turns
                  // into a failure.
                  const QString text = coded.userType() == QMetaType::QByteArray ? QString::fromUtf8(coded.toByteArray()) : coded.toString();
                  bool stored = !text.isEmpty();
                  // Both identifiers must occur in the text; one that is missing makes `stored`
                  // false for good.
                  for (const QString& id : memo.value(QStringLiteral("selected")).toStringList())
                      stored = stored && text.contains(id);
                  if (!stored)
                      return QStringLiteral("the defaults file holds no such selection");
                  if (QString seen = differs(QStringLiteral("the header's title"), d.headerTitle(), QStringLiteral("Europe")); !seen.isEmpty())
                      return seen;
                  if (QString seen = presentationIs(d, QStringLiteral("PhotoListView")); !seen.isEmpty())
                      return seen;
                  // The selection is compared by identifier and not by row number, so it is the
                  // photos that must have come back. Their order counts too: the list has to
                  // report them as selectRows() stored them.
                  QStringList shown;
                  for (int row : d.selectedRows(d.list()))
                      shown.append(d.list()->model()->index(row, 0).data(AssetCollectionItemModel::LocalIdentifierRole).toString());
                  if (shown != memo.value(QStringLiteral("selected")).toStringList())
                      return QStringLiteral("the list selects %1").arg(shown.join(QStringLiteral(", ")));
                  // The panes were hidden in the session before, so this shows that their state
                  // was kept through the quit.
                  if (d.isShown(QStringLiteral("KeywordControlView")) || d.isShown(QStringLiteral("InspectorViewController")))
                      return QStringLiteral("a hidden pane shows again");
                  return {};
              },
              true}}};
}

// The photo the single view shows.
QString singleShows(JourneyDriver& d)
{
    // The view is found by name and its controller through the responder attached to it. A missing
    // view, another kind of controller or no photo all give an empty string, which no caller finds
    // among the selected identifiers.
    QWidget* view = d.widget(QStringLiteral("PhotoSingleView"));
    auto* single = view ? dynamic_cast<PhotoSingleViewController*>(Responder::responderForView(view)) : nullptr;
    return single ? single->assetLocalIdentifier().value_or(QString()) : QString();
}

// Which of the memo's photos carry the keyword, as "1 0 1".
QString carrying(const JourneyMemo& memo, const QString& key, const QString& keyword)
{
    // Example: with a, b and c stored under the key and the keyword only on b, the result is "0 1
    // 0".
    QStringList marks;
    for (const QString& id : memo.value(key).toStringList()) {
        // The photos are fetched one at a time so that each mark keeps the position of its
        // identifier, even when a photo is gone; that one counts as "0".
        const AssetList photo = PhotoLibraryManager::fetchAssetsByLocalIdentifier({id});
        marks.append(!photo.empty() && JourneyDriver::keywordsOf(photo.front()).contains(keyword) ? QStringLiteral("1")
                                                                                                  : QStringLiteral("0"));
    }
    return marks.join(QLatin1Char(' '));
}

// The steps hand photos on through the memo: "selected" holds the three, "first" the one the
// single view opened with and "shown" the one reached by Ctrl+Right, which the rating and the
// keyword must then affect.
Journey singlePhoto()
{
    return {QStringLiteral("single"),
            {start(), chooseAlbum(QStringLiteral("Newest first")), selectRows({0, 1, 2}),
             {QStringLiteral("Ctrl+Alt+3 shows one of the three photos"),
              [](JourneyDriver& d, JourneyMemo&) {
                  d.command(d.grid(), "switchPresentation:", Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (QString seen = presentationIs(d, QStringLiteral("PhotoSingleView")); !seen.isEmpty())
                      return seen;
                  const QStringList selected = memo.value(QStringLiteral("selected")).toStringList();
                  const QString shown = singleShows(d);
                  // Any of the three will do here, as the step does not fix which one opens first.
                  if (!selected.contains(shown))
                      return QStringLiteral("the single view shows %1").arg(shown);
                  // Kept as a list of one, the form in which photos are stored throughout the
                  // memo, so that toStringList() and memoPhotos() can read it.
                  memo[QStringLiteral("first")] = QStringList{shown};
                  return {};
              }},
             {QStringLiteral("Ctrl+Right goes to another of them, Ctrl+1 rates it"),
              [](JourneyDriver& d, JourneyMemo&) {
                  QWidget* image = d.find<QWidget>(QStringLiteral("imageView"), d.widget(QStringLiteral("PhotoSingleView")));
                  // The two commands follow each other without a check between them, so the rating
                  // must land on the photo that Ctrl+Right brought up.
                  d.command(image, "selectNextImage:", Qt::Key_Right, Qt::ControlModifier);
                  d.command(image, "applyStarRating:", Qt::Key_1, Qt::ControlModifier);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  const QString shown = singleShows(d);
                  // The new photo must be one of the selected and not the one shown first: moving
                  // on has to change the photo and yet stay inside the selection.
                  if (!memo.value(QStringLiteral("selected")).toStringList().contains(shown)
                      || memo.value(QStringLiteral("first")).toStringList().contains(shown))
                      return QStringLiteral("the single view shows %1").arg(shown);
                  // Stored before the rating is looked up, because memoPhotos() reads this key on
                  // the next line. The keyword step uses it again.
                  memo[QStringLiteral("shown")] = QStringList{shown};
                  const AssetList rated = memoPhotos(memo, QStringLiteral("shown"));
                  if (rated.empty() || PHAssetExtension::starRating(*rated.front()) != 1)
                      return QStringLiteral("the photo on screen is not rated one star");
                  auto* rating = d.find<InspectorRatingControl>(QStringLiteral("ratingControl"));
                  // The control may have no single rating to show; an empty value also differs
                  // from 1 and fails here.
                  if (!rating || rating->rating() != 1)
                      return QStringLiteral("the inspector does not show one star");
                  return {};
              }},
             {QStringLiteral("typing m switches Mountains on the photo on screen only"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // The marks are taken before the key is pressed, because the key switches the
                  // keyword and the photo may have it already. The check needs the old state to
                  // know the new one.
                  memo[QStringLiteral("mountains")] = carrying(memo, QStringLiteral("selected"), QStringLiteral("Mountains"));
                  d.key(d.find<QWidget>(QStringLiteral("imageView"), d.widget(QStringLiteral("PhotoSingleView"))), Qt::Key_M);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  d.waitForChanges();
                  // The marks before, with the one of the photo on screen switched.
                  const QStringList selected = memo.value(QStringLiteral("selected")).toStringList();
                  QStringList wanted = memo.value(QStringLiteral("mountains")).toString().split(QLatin1Char(' '));
                  const int shown = int(selected.indexOf(memo.value(QStringLiteral("shown")).toStringList().value(0)));
                  // indexOf() gives -1 for an unknown photo, so the index is tested before it is
                  // used on the marks.
                  if (shown < 0 || shown >= wanted.size())
                      return QStringLiteral("the photo on screen is not one of the selected");
                  // Example: marks "0 1 0" with the photo on screen at index 2 become "0 1 1"; at
                  // index 1 they become "0 0 0". The other two marks stay as they were, which is
                  // what shows that the key acted on one photo only.
                  wanted[shown] = wanted[shown] == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
                  return differs(QStringLiteral("Mountains on the selected photos"),
                                 carrying(memo, QStringLiteral("selected"), QStringLiteral("Mountains")),
                                 wanted.join(QLatin1Char(' ')));
              }}}};
}

// The first step leaves its menu open and the second one clicks in it, so nothing that closes
// popups may come between them.
Journey actionMenu()
{
    return {QStringLiteral("actionmenu"),
            {start(), chooseAlbum(QStringLiteral("Newest first")), selectRows({0}),
             {QStringLiteral("right-click an unselected photo: its action menu"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // The selected photo and the clicked one differ in what the menu shows: favourite and location.
                  const AssetList selected = d.shownPhotos({0});
                  // Looks for the first row whose photo differs from the selected one in both
                  // respects. If the selected photo is a favourite with a location, that is a
                  // photo which is neither. A menu made for the wrong photo would then show in the
                  // favourite item and in Copy Location alike.
                  int row = -1;
                  const int rows = d.grid()->model()->rowCount();
                  for (int r = 1; r < rows && row < 0; ++r) {
                      const AssetList photo = d.shownPhotos({r});
                      if (photo.front()->isFavorite() != selected.front()->isFavorite()
                          && photo.front()->location().has_value() != selected.front()->location().has_value())
                          row = r;
                  }
                  // `row` is still -1 when no photo matches; std::max makes that row 1, so the
                  // photo asked for here has a row number that is not negative.
                  memo[QStringLiteral("clicked")] = identifiers(d.shownPhotos({std::max(row, 1)}));
                  memo[QStringLiteral("selected")] = identifiers(selected);
                  d.clickRow(d.grid(), row, Qt::NoModifier, Qt::RightButton);
              },
              [](JourneyDriver&, JourneyMemo& memo) -> QString {
                  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  // The object name tells the photo's action menu from any other popup that may be
                  // open.
                  if (!menu || menu->objectName() != QLatin1String("actionMenu"))
                      return QStringLiteral("no action menu is open");
                  const PHAssetPtr clicked = memoPhotos(memo, QStringLiteral("clicked")).front();
                  // The items are recognised by their command and not by their text, since the
                  // text is what is being tested.
                  for (QAction* item : menu->actions()) {
                      const QByteArray selector = ActionRouter::selector(item);
                      // The wording follows the clicked photo: a favourite must offer "Remove From
                      // Favorites", another photo "Add To Favorites".
                      if (selector == "toggleFavorite:" && item->text() != (clicked->isFavorite() ? QStringLiteral("Remove From Favorites") : QStringLiteral("Add To Favorites")))
                          return QStringLiteral("the favourite item says \"%1\"").arg(item->text());
                      // Copy Location must be enabled exactly when the clicked photo has a
                      // location.
                      if (selector == "copyLocation:" && item->isEnabled() != clicked->location().has_value())
                          return QStringLiteral("Copy Location is %1").arg(item->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
                  }
                  return {};
              }},
             {QStringLiteral("the favourite item acts on that photo only"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // Both states are read before the click; afterwards the old values could no
                  // longer be had from the library.
                  memo[QStringLiteral("wasFavorite")] = memoPhotos(memo, QStringLiteral("selected")).front()->isFavorite();
                  memo[QStringLiteral("clickedWasFavorite")] = memoPhotos(memo, QStringLiteral("clicked")).front()->isFavorite();
                  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  // Without an open menu the loop runs over an empty list and clicks nothing; the
                  // check then reports that the favourite state did not change.
                  for (QAction* item : menu ? menu->actions() : QList<QAction*>())
                      if (ActionRouter::selector(item) == "toggleFavorite:")
                          d.click(menu, menu->actionGeometry(item).center());
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (QApplication::activePopupWidget())
                      return QStringLiteral("the menu is still open");
                  d.waitForChanges();
                  // The item is a switch, so either direction is right as long as the state is no
                  // longer the stored one.
                  if (memoPhotos(memo, QStringLiteral("clicked")).front()->isFavorite() == memo.value(QStringLiteral("clickedWasFavorite")).toBool())
                      return QStringLiteral("the clicked photo's favourite state did not change");
                  // The photo selected before the right-click must keep its state; otherwise the
                  // command acted on the selection instead of the clicked photo.
                  if (memoPhotos(memo, QStringLiteral("selected")).front()->isFavorite() != memo.value(QStringLiteral("wasFavorite")).toBool())
                      return QStringLiteral("the photo selected before changed too");
                  return {};
              }}}};
}

QLineEdit* titleField(JourneyDriver& d)
{
    return d.find<QLineEdit>(QStringLiteral("titleField"));
}

QString titleOf(const JourneyMemo& memo, const QString& key)
{
    // A photo that is gone and a photo without a title both give an empty string.
    const AssetList photos = memoPhotos(memo, key);
    return photos.empty() ? QString() : photos.front()->title().value_or(QString());
}

// Two starting values are kept apart. "original" is the title in the library, empty for an
// untitled photo, while "shown" is the text the field displayed, which may be a file name. Checks
// on the field use "shown" and checks on the library use "original"; mixing them would fail for
// untitled photos.
Journey inspectorTitle()
{
    const QString typed = QStringLiteral("Harbour at noon");
    return {QStringLiteral("inspectortitle"),
            {start(), chooseAlbum(QStringLiteral("Newest first")), selectRows({0}),
             {QStringLiteral("type a title while another program changes the library"),
              [typed](JourneyDriver& d, JourneyMemo& memo) {
                  memo[QStringLiteral("original")] = titleOf(memo, QStringLiteral("selected"));
                  // The other program changes the photo in row 1 while the title of row 0 is being
                  // edited, so the two changes touch different photos of one library.
                  memo[QStringLiteral("other")] = identifiers(d.shownPhotos({1}));
                  // The user types once the inspector shows the chosen photo's title: for an untitled photo, the
                  // file name it was imported with.
                  const AssetList selected = memoPhotos(memo, QStringLiteral("selected"));
                  const QString displayed = selected.empty()
                      ? QString() : PHAssetExtension::cachedTitle(*selected.front()).value_or(QString());
                  // Typing before the inspector has caught up could mix the new text with a field
                  // that is still being filled for the chosen photo.
                  d.waitUntil([&d, displayed] { return titleField(d) && titleField(d)->text() == displayed; });
                  QLineEdit* field = titleField(d);
                  memo[QStringLiteral("shown")] = field ? field->text() : QString();
                  d.click(field, field->rect().center());
                  // With the whole text selected, the typing replaces the old title instead of
                  // adding to it.
                  field->selectAll();
                  // No Return follows, so the edit is still open when the other program writes.
                  d.type(field, typed);
                  const QString library = PhotoLibraryManager::photoLibraryURL().value_or(QUrl()).toLocalFile();
                  // execute() blocks until the program has ended, so its write is over before the
                  // check begins. It receives the library's path and one instruction made of
                  // "title", the photo's identifier and the new title, separated by colons.
                  QProcess::execute(QStringLiteral(MORVANE_FOREIGN_WRITER),
                                    {library, QStringLiteral("title:%1:Changed elsewhere").arg(memo.value(QStringLiteral("other")).toStringList().value(0))});
              },
              [typed](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  // The other program's change has reached the grid.
                  if (d.grid()->model()->index(1, 0).data(AssetCollectionItemModel::TitleRole).toString() != QLatin1String("Changed elsewhere"))
                      return QStringLiteral("the other program's title has not arrived");
                  // Looked at only after the other title has arrived in the grid. Earlier, the
                  // field would still hold the typed text simply because no refresh had taken
                  // place.
                  if (QString seen = differs(QStringLiteral("the title field"), titleField(d)->text(), typed); !seen.isEmpty())
                      return seen;
                  // The typed text must not have reached the library yet: the refresh may neither
                  // discard the open edit nor write it.
                  return differs(QStringLiteral("the library's title"), titleOf(memo, QStringLiteral("selected")), memo.value(QStringLiteral("original")));
              }},
             {QStringLiteral("Escape restores the title"),
              [](JourneyDriver& d, JourneyMemo&) { d.key(titleField(d), Qt::Key_Escape); },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  // For an untitled photo the field goes back to the file name it displayed, not
                  // to an empty text, so it is compared with "shown".
                  if (QString seen = differs(QStringLiteral("the title field"), titleField(d)->text(), memo.value(QStringLiteral("shown"))); !seen.isEmpty())
                      return seen;
                  return differs(QStringLiteral("the library's title"), titleOf(memo, QStringLiteral("selected")), memo.value(QStringLiteral("original")));
              }},
             {QStringLiteral("typed again, Return writes it"),
              [typed](JourneyDriver& d, JourneyMemo&) {
                  // The field holds the restored title again, so it is selected once more to be
                  // replaced.
                  titleField(d)->selectAll();
                  d.type(titleField(d), typed);
                  d.key(titleField(d), Qt::Key_Return);
              },
              [typed](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  d.waitForChanges();
                  // Only now may the library differ from "original": Return is what writes the
                  // edit.
                  return differs(QStringLiteral("the library's title"), titleOf(memo, QStringLiteral("selected")), typed);
              }}}};
}

// The star rating the inspector shows, as text for a failure line.
QString inspectorRatingIs(JourneyDriver& d, int wanted)
{
    auto* rating = d.find<InspectorRatingControl>(QStringLiteral("ratingControl"));
    if (!rating)
        return QStringLiteral("no rating control in the inspector");
    // A control without a rating counts as -1, which keeps it apart from 0, the value expected for
    // an unrated photo.
    return differs(QStringLiteral("the inspector's rating"), rating->rating().value_or(-1), wanted);
}

QString ratingIs(const JourneyMemo& memo, const QString& key, int wanted)
{
    const AssetList photos = memoPhotos(memo, key);
    // Tested before front() is used, and reported in its own words so that a lost photo is not
    // taken for a wrong rating.
    if (photos.empty())
        return QStringLiteral("the photo is gone");
    return differs(QStringLiteral("the library's rating"), PHAssetExtension::starRating(*photos.front()), wanted);
}

// The clicked photo is remembered under "clicked", and its rating is then followed in three
// places: the library, the list's model and the inspector. Undo must take it back to 0, so the
// third photo of Asia has to start out unrated.
Journey list()
{
    return {QStringLiteral("list"),
            {start(), chooseAlbum(QStringLiteral("Asia")),
             {QStringLiteral("Ctrl+Alt+2 shows the list, a row per photo"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "switchPresentation:", Qt::Key_2, Qt::ControlModifier | Qt::AltModifier); },
              [](JourneyDriver& d, JourneyMemo&) -> QString {
                  if (QString seen = presentationIs(d, QStringLiteral("PhotoListView")); !seen.isEmpty())
                      return seen;
                  // The number wanted comes from the album in the library, so a list that still
                  // shows other photos is noticed unless the counts happen to be equal.
                  return differs(QStringLiteral("the list's rows"), d.list()->model()->rowCount(), int(d.albumPhotos(QStringLiteral("Asia")).size()));
              }},
             {QStringLiteral("click the third row: the inspector shows that photo"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // Rows count from 0, so row 2 is the third.
                  d.clickRow(d.list(), 2);
                  const QModelIndex row = d.list()->model()->index(2, 0);
                  memo[QStringLiteral("clicked")] = QStringList{row.data(AssetCollectionItemModel::LocalIdentifierRole).toString()};
                  // The cached title is stored and not the plain one, because that is the form the
                  // inspector's field displays, also for untitled photos.
                  memo[QStringLiteral("clickedTitle")] = row.data(AssetCollectionItemModel::CachedTitleRole).toString();
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  // The whole vector is compared, so a second selected row fails just as a wrong
                  // one does.
                  if (d.selectedRows(d.list()) != std::vector<int>{2})
                      return QStringLiteral("the list selects %1 rows").arg(d.selectedRows(d.list()).size());
                  auto* field = titleField(d);
                  return differs(QStringLiteral("the inspector's title"), field ? field->text() : QString(), memo.value(QStringLiteral("clickedTitle")));
              }},
             {QStringLiteral("Ctrl+3 rates it three stars, in the list and the inspector"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.list(), "applyStarRating:", Qt::Key_3, Qt::ControlModifier); },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (QString seen = ratingIs(memo, QStringLiteral("clicked"), 3); !seen.isEmpty())
                      return seen;
                  // The rating is read from row 2 again, so the photo must also have kept its
                  // place in the list after being rated.
                  if (QString seen = differs(QStringLiteral("the list's rating"), d.list()->model()->index(2, 0).data(AssetCollectionItemModel::StarRatingRole), 3); !seen.isEmpty())
                      return seen;
                  return inspectorRatingIs(d, 3);
              }},
             {QStringLiteral("Ctrl+Z takes the rating back"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.list(), "undo:", Qt::Key_Z, Qt::ControlModifier); },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  // The check asks for 0 itself instead of a stored value; the library and the
                  // inspector must both agree.
                  if (QString seen = ratingIs(memo, QStringLiteral("clicked"), 0); !seen.isEmpty())
                      return seen;
                  return inspectorRatingIs(d, 0);
              }}}};
}

// Both halves of the comparison are of the same type, so the name selects one: "pickScrollView" or
// "candidateScrollView".
SingleScrollView* compareScrollView(JourneyDriver& d, const QString& name)
{
    return d.find<SingleScrollView>(name, d.widget(QStringLiteral("PhotoCompareView")));
}

// Rows 0 and 2 are selected, and the photo of row 2 is taken as the candidate. The steps build on
// each other: the photos must be zoomed in before the wheel has anything to scroll, and the last
// step rates the candidate remembered by the first.
Journey compare()
{
    return {QStringLiteral("compare"),
            {start(), chooseAlbum(QStringLiteral("Newest first")), selectRows({0, 2}),
             {QStringLiteral("Ctrl+Alt+4 compares the two"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // Identifier and title are read from the grid before the command, because the
                  // grid is hidden once the comparison shows.
                  memo[QStringLiteral("candidate")] = identifiers(d.shownPhotos({2}));
                  memo[QStringLiteral("candidateTitle")] = d.grid()->model()->index(2, 0).data(AssetCollectionItemModel::CachedTitleRole).toString();
                  d.command(d.grid(), "switchPresentation:", Qt::Key_4, Qt::ControlModifier | Qt::AltModifier);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (QString seen = presentationIs(d, QStringLiteral("PhotoCompareView")); !seen.isEmpty())
                      return seen;
                  auto* field = titleField(d);
                  // The inspector must describe the candidate and not the pick; the rating step
                  // depends on this.
                  return differs(QStringLiteral("the inspector's title"), field ? field->text() : QString(), memo.value(QStringLiteral("candidateTitle")));
              }},
             {QStringLiteral("Ctrl++ zooms both photos alike"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // The old value is taken from the pick while the key goes to the candidate, so a
                  // rise in the pick's value shows that the zoom was passed from one to the other.
                  memo[QStringLiteral("magnification")] = compareScrollView(d, QStringLiteral("pickScrollView"))->magnification();
                  d.command(compareScrollView(d, QStringLiteral("candidateScrollView")), "zoomIn:", Qt::Key_Plus, Qt::ControlModifier);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  const qreal pick = compareScrollView(d, QStringLiteral("pickScrollView"))->magnification();
                  const qreal candidate = compareScrollView(d, QStringLiteral("candidateScrollView"))->magnification();
                  // The rise is tested before the equality: two views that had both ignored the
                  // key would be equal as well.
                  if (pick <= memo.value(QStringLiteral("magnification")).toDouble())
                      return QStringLiteral("the magnification stays %1").arg(pick);
                  return differs(QStringLiteral("the candidate's magnification"), candidate, pick);
              }},
             {QStringLiteral("the wheel over the candidate scrolls both photos alike"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  SingleScrollView* candidate = compareScrollView(d, QStringLiteral("candidateScrollView"));
                  // A QPointF has no form in JSON, in which the memo is carried over a restart, so
                  // this entry can serve only checks in the same session.
                  memo[QStringLiteral("origin")] = candidate->documentVisibleRect().topLeft();
                  QWidget* viewport = candidate->viewport();
                  const QPointF at = QRectF(viewport->rect()).center();
                  // The angle is given in eighths of a degree, 120 to a usual wheel notch: one
                  // notch sideways and two downwards, so both directions are exercised. The pixel
                  // delta is left empty, as with a plain mouse wheel.
                  QWheelEvent wheel(at, QPointF(viewport->mapToGlobal(at.toPoint())), QPoint(), QPoint(-120, -240),
                                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                  // sendEvent() delivers at once and does not take ownership, so the event can
                  // live on the stack.
                  QApplication::sendEvent(viewport, &wheel);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  const QPointF pick = compareScrollView(d, QStringLiteral("pickScrollView"))->documentVisibleRect().topLeft();
                  const QPointF candidate = compareScrollView(d, QStringLiteral("candidateScrollView"))->documentVisibleRect().topLeft();
                  // Movement is tested first, since two photos that both stayed where they were
                  // would pass the comparison that follows.
                  if (candidate == memo.value(QStringLiteral("origin")).toPointF())
                      return QStringLiteral("the candidate did not scroll");
                  if (pick != candidate)
                      return QStringLiteral("the pick shows from (%1, %2), the candidate from (%3, %4)")
                          .arg(pick.x()).arg(pick.y()).arg(candidate.x()).arg(candidate.y());
                  return {};
              }},
             {QStringLiteral("Ctrl+2 rates the candidate the inspector shows"),
              [](JourneyDriver& d, JourneyMemo&) {
                  d.command(compareScrollView(d, QStringLiteral("candidateScrollView")), "applyStarRating:", Qt::Key_2, Qt::ControlModifier);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  // The candidate's own identifier is used, so a rating given to the pick by
                  // mistake leaves this one unchanged and fails.
                  if (QString seen = ratingIs(memo, QStringLiteral("candidate"), 2); !seen.isEmpty())
                      return seen;
                  return inspectorRatingIs(d, 2);
              }}}};
}

// The steps for the title sheet are shared and expect "selected" and "original" in the memo; the
// first step here provides both. The 10 passed to them appears in their names only.
Journey titles()
{
    return {QStringLiteral("titles"),
            {start(), chooseAlbum(QStringLiteral("Newest first")),
             {QStringLiteral("select 10 photos with a shift click"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  d.clickRow(d.grid(), 0);
                  // The plain click sets row 0 as the anchor and the shift click extends the
                  // selection to row 9, both included, which makes 10 photos.
                  d.clickRow(d.grid(), 9, Qt::ShiftModifier);
                  std::vector<int> rows(10);
                  // Fills the vector with 0 to 9, the rows the two clicks are expected to select.
                  std::iota(rows.begin(), rows.end(), 0);
                  memo[QStringLiteral("selected")] = identifiers(d.shownPhotos(rows));
                  // Must come after the line above, because titlesOf() finds its photos through
                  // "selected".
                  memo[QStringLiteral("original")] = titlesOf(memo, QStringLiteral("selected"));
              },
              [](JourneyDriver& d, JourneyMemo&) { return differs(QStringLiteral("the selected count"), int(d.selectedRows(d.grid()).size()), 10); }},
             openTitleSheet(), enterTitleAndCounterFormat(), okWritesNumberedTitles(10), undoRestoresTitles(10)}};
}

// The first photo of the grid without a location, selected alone.
JourneyStep selectPhotoWithoutLocation()
{
    return {QStringLiteral("select a photo without a location"),
            [](JourneyDriver& d, JourneyMemo& memo) {
                const int rows = d.grid()->model()->rowCount();
                // Stops at the first row without a location. If there is none, nothing is clicked
                // and "selected" is not stored, which the check reports as every photo having a
                // location.
                for (int row = 0; row < rows; ++row)
                    if (!d.grid()->model()->index(row, 0).data(AssetCollectionItemModel::HasLocationRole).toBool()) {
                        d.clickRow(d.grid(), row);
                        memo[QStringLiteral("selected")] = identifiers(d.shownPhotos({row}));
                        return;
                    }
            },
            [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                const AssetList photos = memoPhotos(memo, QStringLiteral("selected"));
                if (photos.empty())
                    return QStringLiteral("every photo of the album has a location");
                if (d.selectedRows(d.grid()).size() != 1)
                    return QStringLiteral("the grid selects %1 photos").arg(d.selectedRows(d.grid()).size());
                return {};
            }};
}

// Used for both outcomes: with true after setting or dropping a location, with false after the
// undo. A photo that cannot be fetched fails either way.
QString locationIs(const JourneyMemo& memo, bool wanted)
{
    const AssetList photos = memoPhotos(memo, QStringLiteral("selected"));
    if (photos.empty())
        return QStringLiteral("the photo is gone");
    if (photos.front()->location().has_value() != wanted)
        return wanted ? QStringLiteral("the photo has no location") : QStringLiteral("the photo still has a location");
    return {};
}

// The same photo passes through all the steps under "selected": it is given a location by the
// button, loses it by undo and gets another by dragging. The undo is needed in between, because
// the last step would otherwise find a location even if the drop had done nothing.
Journey location()
{
    return {QStringLiteral("location"),
            {start(), chooseAlbum(QStringLiteral("Newest first")), selectPhotoWithoutLocation(),
             // The desktops keep Ctrl+Alt+L (lock screen): the menu gives the command Ctrl+Shift+L.
             {QStringLiteral("Ctrl+Shift+L shows the location pane's map"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "editLocations:", Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier); },
              [](JourneyDriver& d, JourneyMemo&) -> QString {
                  QWidget* pane = d.widget(QStringLiteral("mapContainerView"));
                  if (!pane)
                      return QStringLiteral("no location pane shows");
                  // The map is looked for inside the pane, so another widget of that name
                  // elsewhere does not count.
                  return d.find<QWidget>(QStringLiteral("mapView"), pane) ? QString() : QStringLiteral("the pane shows no map");
              }},
             {QStringLiteral("show the target and set the location there"),
              [](JourneyDriver& d, JourneyMemo&) {
                  QWidget* pane = d.widget(QStringLiteral("mapContainerView"));
                  // The pane may show its target already (the button then offers to hide it).
                  if (d.isShown(QStringLiteral("showTargetButton"))) {
                      auto* show = d.find<QAbstractButton>(QStringLiteral("showTargetButton"), pane);
                      d.click(show, show->rect().center());
                  }
                  auto* set = d.find<QAbstractButton>(QStringLiteral("geocodeButton"), pane);
                  // The button may still be disabled while the target is being set up, so it is
                  // given time. If it stays disabled the click is made all the same, and the check
                  // reports the missing location.
                  d.waitUntil([set] { return set && set->isEnabled(); });
                  if (set)
                      d.click(set, set->rect().center());
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (QString seen = locationIs(memo, true); !seen.isEmpty())
                      return seen;
                  // The grid shows it too.
                  const int row = d.selectedRows(d.grid()).empty() ? -1 : d.selectedRows(d.grid()).front();
                  // With nothing selected the row is -1. The model gives an invalid index for it,
                  // whose data reads as false, so that case is reported too.
                  if (!d.grid()->model()->index(row, 0).data(AssetCollectionItemModel::HasLocationRole).toBool())
                      return QStringLiteral("the grid shows no location for it");
                  return {};
              }},
             {QStringLiteral("Ctrl+Z clears it again"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "undo:", Qt::Key_Z, Qt::ControlModifier); },
              [](JourneyDriver&, JourneyMemo& memo) { return locationIs(memo, false); }},
             // Setting the location moved the selection on to the next photo: the user drags the first one back onto
             // the map, pressing on it in the grid and releasing over the map.
             {QStringLiteral("drag the photo from the grid onto the map: it gets the place under the cursor"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  QWidget* pane = d.widget(QStringLiteral("mapContainerView"));
                  auto* map = pane ? d.find<MapView>(QStringLiteral("mapView"), pane) : nullptr;
                  QAbstractItemView* grid = d.grid();
                  const QStringList photo = memo.value(QStringLiteral("selected")).toStringList();
                  QModelIndex dragged;
                  // The photo is found by its identifier, since the selection can no longer tell
                  // its row. The loop ends at the first match.
                  for (int row = 0; grid && row < grid->model()->rowCount() && !dragged.isValid(); ++row)
                      if (photo.contains(grid->model()->index(row, 0).data(AssetCollectionItemModel::LocalIdentifierRole).toString()))
                          dragged = grid->model()->index(row, 0);
                  // Nothing is dragged when the map or the photo is missing. The undo before left
                  // the photo without a location, so the check then fails.
                  if (!map || !dragged.isValid())
                      return;
                  // Has to come before visualRect() is used below: a row outside the visible part
                  // would give a starting point outside the viewport.
                  grid->scrollTo(dragged);
                  // A third of the width from the left, (200, 200) on a map of 600 by 400. That is
                  // off the centre, so a photo placed at the map's centre instead of under the
                  // cursor can be told apart.
                  const QPoint inMap(map->width() / 3, map->height() / 2);
                  // The place is worked out before the drag, as the map may move once the photo
                  // has been dropped.
                  const Coordinate under = map->convertPoint(inMap);
                  // Latitude and longitude are stored as two plain numbers, which the memo can
                  // also write to its file.
                  memo[QStringLiteral("dropLatitude")] = under.latitude;
                  memo[QStringLiteral("dropLongitude")] = under.longitude;
                  // The drop goes to the pane, so the point is converted from the map's
                  // coordinates to the pane's; the starting point is in those of the grid's
                  // viewport.
                  d.drag(grid->viewport(), grid->visualRect(dragged).center(), pane, map->mapTo(pane, inMap));
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  d.waitForChanges();
                  if (QString seen = locationIs(memo, true); !seen.isEmpty())
                      return seen;
                  // The optional may be dereferenced because locationIs() has just confirmed that
                  // the photo exists and has a location.
                  const PHLocation at = *memoPhotos(memo, QStringLiteral("selected")).front()->location();
                  // Pixels and degrees do not convert exactly, so each coordinate may be off by
                  // 0.05 degrees: for a wanted latitude of 48.20, 48.24 passes and 48.30 does not.
                  if (std::abs(at.latitude - memo.value(QStringLiteral("dropLatitude")).toDouble()) > 0.05
                      || std::abs(at.longitude - memo.value(QStringLiteral("dropLongitude")).toDouble()) > 0.05)
                      return QStringLiteral("the photo is at %1, %2, not under the cursor").arg(at.latitude).arg(at.longitude);
                  // The dropped photo becomes the selection.
                  const std::vector<int> rows = d.selectedRows(d.grid());
                  // Comparing identifiers as well as the count rules out that some other photo is
                  // the only one selected.
                  if (rows.size() != 1 || identifiers(d.shownPhotos(rows)) != memo.value(QStringLiteral("selected")).toStringList())
                      return QStringLiteral("the grid does not select the dropped photo alone");
                  return {};
              }}}};
}

QString keywordOnSelected(JourneyDriver& d, const JourneyMemo& memo, const QString& keyword, bool wanted)
{
    // The keyword is put into a copy, so the journey's own memo gets no "keyword" entry from a
    // check.
    JourneyMemo withKeyword = memo;
    withKeyword[QStringLiteral("keyword")] = keyword;
    return keywordOnAll(d, withKeyword, wanted);
}

// Two photos of the grid without the keyword Mountains, selected (again, after type-to-select moved the selection).
void selectTwoWithoutMountains(JourneyDriver& d, JourneyMemo& memo)
{
    // Collects at most two rows, in ascending order. With fewer than two matches the selection is
    // smaller, and the count in the steps' checks reports it.
    std::vector<int> rows;
    for (int row = 0; row < d.grid()->model()->rowCount() && rows.size() < 2; ++row)
        if (!d.grid()->model()->index(row, 0).data(AssetCollectionItemModel::KeywordsRole).toStringList().contains(QStringLiteral("Mountains")))
            rows.push_back(row);
    // For i = 0 the plain click clears the old selection; for i = 1 Ctrl adds the second photo.
    for (size_t i = 0; i < rows.size(); ++i)
        d.clickRow(d.grid(), rows[i], i ? Qt::ControlModifier : Qt::NoModifier);
    // Overwrites the earlier entry, so the checks that follow look at the photos selected last.
    memo[QStringLiteral("selected")] = identifiers(d.shownPhotos(rows));
}

// The menu item and the stored setting agree that the hot keys are on (or off).
QString hotKeysAre(JourneyDriver& d, bool on)
{
    QAction* item = d.menuItem("toggleKeywordHotKeys:");
    // A missing menu item fails in either direction and is reported as not checked.
    if (!item || item->isChecked() != on)
        return QStringLiteral("the menu item is %1").arg(item && item->isChecked() ? QStringLiteral("checked") : QStringLiteral("not checked"));
    // The setting has only two values, so when it is not the wanted one the message can name the
    // opposite.
    if (MorvaneDefaults::standard().keywordHotKeysEnabled() != on)
        return QStringLiteral("the setting says %1").arg(on ? QStringLiteral("off") : QStringLiteral("on"));
    return {};
}

// Typing m has two effects in turn: with the hot keys off it must add no keyword but may move the
// selection, and with them on it must add Mountains. Hence the photos are selected again before
// the second try, and both tries start from photos without the keyword, so that its presence can
// only come from the key.
Journey hotKeys()
{
    // The hot keys are on in a new profile: the journey turns them off and on again from the menu bar.
    return {QStringLiteral("hotkeys"),
            {start(), chooseAlbum(QStringLiteral("Europe")),
             {QStringLiteral("select two photos without Mountains"), selectTwoWithoutMountains,
              [](JourneyDriver& d, JourneyMemo&) { return differs(QStringLiteral("the selected count"), int(d.selectedRows(d.grid()).size()), 2); }},
             {QStringLiteral("Keywords > Keyword Hot Keys (checked) turns them off"),
              [](JourneyDriver& d, JourneyMemo&) { d.chooseMenuCommand("toggleKeywordHotKeys:"); },
              [](JourneyDriver& d, JourneyMemo&) { return hotKeysAre(d, false); }},
             {QStringLiteral("typing m in the grid adds no keyword"),
              [](JourneyDriver& d, JourneyMemo&) { d.key(d.grid(), Qt::Key_M); },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  // This step looks for something that must not happen, so a change set off by the
                  // key is given time to finish; an immediate look would pass too early.
                  d.waitForChanges();
                  for (const PHAssetPtr& photo : memoPhotos(memo, QStringLiteral("selected")))
                      if (JourneyDriver::keywordsOf(photo).contains(QStringLiteral("Mountains")))
                          return QStringLiteral("%1 has Mountains").arg(photo->localIdentifier());
                  return {};
              }},
             {QStringLiteral("select the two again; Keywords > Keyword Hot Keys turns them on"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // The selection is restored before the setting is changed, while the hot keys
                  // are still off.
                  selectTwoWithoutMountains(d, memo);
                  d.chooseMenuCommand("toggleKeywordHotKeys:");
              },
              [](JourneyDriver& d, JourneyMemo&) -> QString {
                  // The count is checked again here, because the next step would prove little with
                  // fewer than two photos selected.
                  if (QString seen = differs(QStringLiteral("the selected count"), int(d.selectedRows(d.grid()).size()), 2); !seen.isEmpty())
                      return seen;
                  return hotKeysAre(d, true);
              }},
             {QStringLiteral("typing m in the grid puts Mountains on both photos"),
              [](JourneyDriver& d, JourneyMemo&) { d.key(d.grid(), Qt::Key_M); },
              [](JourneyDriver& d, JourneyMemo& memo) { return keywordOnSelected(d, memo, QStringLiteral("Mountains"), true); }},
             {QStringLiteral("Ctrl+Z takes it off"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "undo:", Qt::Key_Z, Qt::ControlModifier); },
              [](JourneyDriver& d, JourneyMemo& memo) { return keywordOnSelected(d, memo, QStringLiteral("Mountains"), false); }}}};
}

// With `wanted` true all the identifiers must be in the album, with false none of them. Other
// photos in the album do not matter, and neither does the order.
QString albumHolds(JourneyDriver& d, const QString& album, const QStringList& ids, bool wanted)
{
    const QStringList held = identifiers(d.albumPhotos(album));
    for (const QString& id : ids)
        if (held.contains(id) != wanted)
            return QStringLiteral("%1 %2 %3").arg(album, wanted ? QStringLiteral("lacks") : QStringLiteral("still holds"), id);
    return {};
}

QString orderIs(JourneyDriver& d, const QString& album, const JourneyMemo& memo, const QString& key)
{
    const QStringList now = identifiers(d.albumPhotos(album));
    const QStringList wanted = memo.value(key).toStringList();
    if (now == wanted)
        return {};
    // Where each photo stands now, by its place in the wanted order.
    QStringList places;
    // Example: wanted c d a b, now a b c d gives "2 3 0 1", which shows at a glance that nothing
    // was moved. A photo that is not in the wanted order appears as -1.
    for (const QString& id : now)
        places.append(QString::number(wanted.indexOf(id)));
    return QStringLiteral("the order of %1 is %2").arg(album, places.join(QLatin1Char(' ')));
}

// Two changes are made and then undone in reverse: the first Ctrl+Z belongs to the new order of
// Europe, the second to the photos added to Asia. The memo's "selected" keeps the two photos
// dragged first, although the second step selects others, because the last check needs them.
Journey dragAndDrop()
{
    return {QStringLiteral("dragdrop"),
            {start(), chooseAlbum(QStringLiteral("Europe")), selectRows({0, 1}),
             {QStringLiteral("drag the 2 photos onto the album Asia in the sidebar"),
              [](JourneyDriver& d, JourneyMemo&) {
                  const QModelIndex asia = d.sidebarRow(QStringLiteral("Asia"));
                  QAbstractItemView* grid = d.grid();
                  // The drag begins on row 0, which is part of the selection, so both selected
                  // photos should travel. Item rectangles are relative to the viewport, which is
                  // why the viewports and not the views are passed.
                  d.drag(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center(), d.sidebar()->viewport(),
                         d.sidebar()->visualRect(asia).center());
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  d.waitForChanges();
                  return albumHolds(d, QStringLiteral("Asia"), memo.value(QStringLiteral("selected")).toStringList(), true);
              }},
             {QStringLiteral("drag photos 3 and 4 of Europe to its front"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  QStringList before = identifiers(d.albumPhotos(QStringLiteral("Europe")));
                  // The order before the drag is kept for the check after the undo, and the
                  // expected order is worked out from it.
                  memo[QStringLiteral("europe")] = before;
                  // With a b c d, the first move gives c a b d and the second c d a b. The second
                  // takes index 3 because d has not changed its place.
                  before.move(2, 0);
                  before.move(3, 1);
                  memo[QStringLiteral("reordered")] = before;
                  // The plain click drops the selection of rows 0 and 1, so only photos 3 and 4
                  // are dragged.
                  d.clickRow(d.grid(), 2);
                  d.clickRow(d.grid(), 3, Qt::ControlModifier);
                  QAbstractItemView* grid = d.grid();
                  const QRect first = grid->visualRect(grid->model()->index(0, 0));
                  // The drop point is 4 pixels inside the left edge of the first photo at half its
                  // height: near that edge it means the place before the photo, not the photo
                  // itself.
                  d.drag(grid->viewport(), grid->visualRect(grid->model()->index(2, 0)).center(), grid->viewport(),
                         QPoint(first.left() + 4, first.center().y()));
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  d.waitForChanges();
                  return orderIs(d, QStringLiteral("Europe"), memo, QStringLiteral("reordered"));
              }},
             {QStringLiteral("Ctrl+Z puts the order back"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "undo:", Qt::Key_Z, Qt::ControlModifier); },
              [](JourneyDriver& d, JourneyMemo& memo) { return orderIs(d, QStringLiteral("Europe"), memo, QStringLiteral("europe")); }},
             {QStringLiteral("Ctrl+Z again takes the photos out of Asia"),
              [](JourneyDriver& d, JourneyMemo&) {
                  d.command(d.grid(), "undo:", Qt::Key_Z, Qt::ControlModifier);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  // The order of Europe is checked again, because the second undo must affect only
                  // Asia.
                  if (QString seen = orderIs(d, QStringLiteral("Europe"), memo, QStringLiteral("europe")); !seen.isEmpty())
                      return seen;
                  // The photos must be gone from Asia, which presumes that they were not in that
                  // album before the drag.
                  return albumHolds(d, QStringLiteral("Asia"), memo.value(QStringLiteral("selected")).toStringList(), false);
              }}}};
}

// Building the tables only stores names and functions; nothing touches the application until the
// runner calls a step. A new journey has to be added here to be found by name.
std::vector<Journey> makeJourneys()
{
    std::vector<Journey> all;
    all.push_back({QStringLiteral("browse"), {start(), chooseAlbum(QStringLiteral("Asia")), chooseAlbum(QStringLiteral("Newest first"))}});
    all.push_back(keywords());
    all.push_back(dragAndDrop());
    all.push_back(restart());
    all.push_back(singlePhoto());
    all.push_back(actionMenu());
    all.push_back(inspectorTitle());
    all.push_back(list());
    all.push_back(compare());
    all.push_back(titles());
    all.push_back(location());
    all.push_back(hotKeys());
    // The vector returned by the call lives until the loop ends, and the reference is not const,
    // so each journey can be moved out instead of copied.
    for (Journey& journey : sheetJourneys())
        all.push_back(std::move(journey));
    return all;
}

} // namespace

const std::vector<Journey>& journeys()
{
    // Built at the first call and kept until the program ends. The vector is const, so references
    // and pointers to its journeys stay valid, as journeyNamed() requires.
    static const std::vector<Journey> all = makeJourneys();
    return all;
}

// The name has to match exactly, including case. The runner passes it to the child process, which
// looks the journey up here again, so two journeys must not share a name: the first would be found
// for both. Null means unknown, and the session then ends with status 2.
const Journey* journeyNamed(const QString& name)
{
    for (const Journey& journey : journeys())
        if (journey.name == name)
            return &journey;
    return nullptr;
}
