// The journeys through the sheets: a track log from the file panel to written locations, and a name preset saved in
// its editor, kept over a restart and used to change titles.

#include "app/tests/journeys/JourneySteps.h"

#include "app/tests/journeys/JourneyDriver.h"

#include "geotagging/views/TrackLogSetupViewController.h"
#include "geotagging/views/TrackLogSheetStrings.h"
#include "geotagging/views/TrackLogTrackDisplay.h"
#include "geotagging/views/TrackPointCalloutViewController.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "naming/presets/NamePresetManager.h"
#include "platform/maps/PinAnnotation.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

#include <cmath>

namespace {

// Each selected photo gets a track of its own: 61 fixes ten seconds apart from five minutes before the photo, going
// north from (47, 8 + 0.05 × its place in the selection) by a thousandth of a degree a fix.
constexpr int kFixes = 61;
// Sixty gaps of this many seconds make a track 600 s long. With the lead of 300 s the photo's own
// time falls on fix 30, the middle, so a picked offset may lie anywhere from -300 to +300 s and
// still meet a fix.
constexpr int kFixSeconds = 10;
constexpr int kLeadSeconds = 300;
// The fix the user picks: two minutes before the photo (below the photo's pin, whose head stands above its point).
constexpr int kPickedOffset = -120;
// (300 - 120) / 10 = 18, counted from 0. The division is of whole numbers, so kPickedOffset has to
// stay a multiple of kFixSeconds: with -125 the result would be cut to 17, a fix that lies 130 s
// before the photo.
constexpr int kPickedFix = (kLeadSeconds + kPickedOffset) / kFixSeconds;

// Both the log and the checks take their coordinates from here, so what is written and what is
// expected can't drift apart. Fix 18 of track 1 is (47.018, 8.05).
Coordinate fixOf(int track, int fix)
{
    return {47.0 + fix * 0.001, 8.0 + track * 0.05};
}

// Answers the path of the written log, or an empty text if the file can't be opened; the step that
// calls it remembers the answer and its `expect` turns an empty one into a failure. The place of a
// photo in `photos` becomes its track number, so later checks must go through the photos in the
// same order.
QString writeTrackLog(const AssetList& photos)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
    for (size_t track = 0; track < photos.size(); ++track) {
        // The times are turned to UTC before they are written, so the log does not depend on the
        // zone of the machine or of the photo. A photo taken at 12:00:00 UTC gets a track from
        // 11:55:00 to 12:05:00, with fix 18 at 11:58:00. The photos need a creation date for this,
        // which the selecting step makes sure of.
        const QDateTime begin = photos[track]->creationDate().value_or(QDateTime()).toUTC().addSecs(-kLeadSeconds);
        // Tracks are named from 1 though they are counted from 0: the first selected photo has
        // "Walk 1". The setup sheet's list is compared with these names.
        text += QStringLiteral("<trk><name>Walk %1</name><trkseg>\n").arg(track + 1);
        for (int fix = 0; fix < kFixes; ++fix) {
            const Coordinate at = fixOf(int(track), fix);
            // A log's numbers have a point whatever the locale.
            text += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><time>%3</time></trkpt>\n")
                        .arg(QString::number(at.latitude, 'f', 6), QString::number(at.longitude, 'f', 6),
                             begin.addSecs(qint64(fix) * kFixSeconds).toString(Qt::ISODate));
        }
        text += QStringLiteral("</trkseg></trk>\n");
    }
    text += QStringLiteral("</gpx>\n");
    const QString folder = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("Tracks"));
    // The folder may exist already, which mkpath accepts. If it can't be made, the open below
    // fails and the empty path reports it.
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("Walks.gpx")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(text.toUtf8());
    return file.fileName();
}

// The sheet is looked up anew at each call instead of being kept, since the steps run while it
// opens and closes. Null means that it is not there, and an `expect` can then simply be asked
// again.
QDialog* setupSheet(JourneyDriver& d)
{
    return qobject_cast<QDialog*>(d.widget(QStringLiteral("TrackLogSetupSheet"), d.window()));
}

// The controller is found as a child of the sheet's dialog and so is null whenever the sheet is.
// The steps use it for what the widgets don't tell as numbers: the offset, the derived location,
// the tracks on the map.
TrackLogSetupViewController* setup(JourneyDriver& d)
{
    QDialog* sheet = setupSheet(d);
    return sheet ? sheet->findChild<TrackLogSetupViewController*>() : nullptr;
}

// Every remembered photo has the location its own track gives two minutes before it (or none at all).
QString locationsAre(const JourneyMemo& memo, bool wanted)
{
    // The photos are fetched again from their remembered identifiers, in the remembered order,
    // which is the order writeTrackLog numbered the tracks in. A missing photo would shift those
    // numbers, hence the check of the count first.
    const AssetList photos = memoPhotos(memo, QStringLiteral("selected"));
    if (photos.size() != 2)
        return QStringLiteral("%1 of the 2 photos are in the library").arg(photos.size());
    for (size_t track = 0; track < photos.size(); ++track) {
        const std::optional<PHLocation> location = photos[track]->location();
        // Past this check a location exists exactly when one is wanted, so the comparison below
        // may dereference it as long as it tests `wanted` first.
        if (location.has_value() != wanted)
            return QStringLiteral("photo %1 %2 a location").arg(track + 1).arg(wanted ? QStringLiteral("has no") : QStringLiteral("still has"));
        const Coordinate expected = fixOf(int(track), kPickedFix);
        // The tolerance is a tenth of the distance between two fixes: for fix 18 at latitude
        // 47.018, the neighbours at 47.017 and 47.019 are both refused, while rounding of the
        // stored numbers is let through. The longitude tells the tracks apart, 8.0 from 8.05, so a
        // photo placed on the other's track fails too.
        if (wanted && (std::abs(location->latitude - expected.latitude) > 1e-4 || std::abs(location->longitude - expected.longitude) > 1e-4))
            return QStringLiteral("photo %1 is at %2, %3, not %4, %5").arg(track + 1).arg(location->latitude, 0, 'f', 5)
                .arg(location->longitude, 0, 'f', 5).arg(expected.latitude, 0, 'f', 5).arg(expected.longitude, 0, 'f', 5);
    }
    return {};
}

// The steps build on each other through the memo: "selected" fixes which photo belongs to which
// track, "clock" and "zoneOffset" hold the state before the time zone is changed, and "shownTrack"
// says whose track is clicked. The setup sheet stays open from the file panel's Return until OK,
// so the steps in between can't be reordered or run alone.
Journey trackLog()
{
    return {QStringLiteral("tracklog"),
            {start(), chooseAlbum(QStringLiteral("Newest first")),
             {QStringLiteral("select two dated photos without a location"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // Photos that already have a location are passed over, because the undo at the
                  // end is checked by both photos having none. The search ends at the second
                  // match; with fewer, the step still remembers what it found and `expect` reports
                  // the album.
                  std::vector<int> rows;
                  const int count = d.grid()->model()->rowCount();
                  for (int row = 0; row < count && rows.size() < 2; ++row)
                      if (!d.grid()->model()->index(row, 0).data(AssetCollectionItemModel::HasLocationRole).toBool()
                          && d.shownPhotos({row}).front()->creationDate())
                          rows.push_back(row);
                  // The plain click replaces whatever was selected, and the Ctrl click adds the
                  // second row to it. With Ctrl on both, an earlier selection would stay and the
                  // count would not be 2.
                  for (size_t i = 0; i < rows.size(); ++i)
                      d.clickRow(d.grid(), rows[i], i ? Qt::ControlModifier : Qt::NoModifier);
                  memo[QStringLiteral("selected")] = identifiers(d.shownPhotos(rows));
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  // The memo is looked at before the grid, so that an album without suitable
                  // photos is told apart from clicks that did not select.
                  if (memoPhotos(memo, QStringLiteral("selected")).size() != 2)
                      return QStringLiteral("the album has no two dated photos without a location");
                  return differs(QStringLiteral("the selected count"), int(d.selectedRows(d.grid()).size()), 2);
              }},
             {QStringLiteral("Ctrl+Shift+O opens the file panel"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // The log of the day, as the user's GPS device left it.
                  memo[QStringLiteral("log")] = writeTrackLog(memoPhotos(memo, QStringLiteral("selected")));
                  // The log is written before the panel is asked for, so the file is there when
                  // its path is typed in the next step.
                  d.command(d.grid(), "loadTrackLog:", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (memo.value(QStringLiteral("log")).toString().isEmpty())
                      return QStringLiteral("the log could not be written");
                  return d.widget(QStringLiteral("trackLogPanel")) ? QString() : QStringLiteral("no file panel");
              }},
             {QStringLiteral("type the log's path in the panel, Return: the setup sheet lists its tracks"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  // This is the name field inside Qt's own file dialog; a native panel has no such
                  // widget to find. If it is missing the step does nothing, and the absent setup
                  // sheet is what `expect` reports.
                  auto* name = d.find<QLineEdit>(QStringLiteral("fileNameEdit"), d.widget(QStringLiteral("trackLogPanel")));
                  if (!name)
                      return;
                  d.click(name, name->rect().center());
                  d.type(name, memo.value(QStringLiteral("log")).toString());
                  d.key(name, Qt::Key_Return);
              },
              [](JourneyDriver& d, JourneyMemo&) -> QString {
                  QDialog* sheet = setupSheet(d);
                  if (!sheet)
                      return QStringLiteral("no setup sheet");
                  auto* table = d.find<QTableView>(QStringLiteral("tracksTableView"), sheet);
                  QStringList tracks;
                  // Without a table the loop does not run, and the empty list then differs from
                  // the two expected names, so no check of its own is needed.
                  for (int row = 0; table && row < table->model()->rowCount(); ++row)
                      tracks.append(table->model()->index(row, 0).data().toString());
                  // The table lists the tracks by time; the first photo of the album is the newer one.
                  tracks.sort();
                  if (QString seen = differs(QStringLiteral("the tracks"), tracks.join(QStringLiteral(", ")), QStringLiteral("Walk 1, Walk 2")); !seen.isEmpty())
                      return seen;
                  TrackLogSetupViewController* sheetController = setup(d);
                  // Each track of the log has a single segment, so two tracks make two polylines.
                  if (!sheetController || sheetController->trackDisplay()->trackPolylines().size() != 2)
                      return QStringLiteral("the map does not show the two tracks");
                  return {};
              }},
             {QStringLiteral("choose GMT+2 as the camera's time zone: the photo time keeps its clock, the offset shows it"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  QDialog* sheet = setupSheet(d);
                  auto* picker = sheet ? d.find<QDateTimeEdit>(QStringLiteral("datePicker"), sheet) : nullptr;
                  auto* popUp = sheet ? d.find<QAbstractButton>(QStringLiteral("timeZonePopUpButton"), sheet) : nullptr;
                  if (!picker || !popUp)
                      return;
                  // The clock is remembered before the zone is touched. Both this step and the
                  // Reset step compare the picker with it: changing the zone must alter what the
                  // time means, not the digits shown.
                  memo[QStringLiteral("clock")] = picker->dateTime().toString(Qt::ISODate);
                  // The offset of a zone depends on the date, for instance with daylight saving
                  // time, so it is asked for the photo's date and not for today.
                  if (TrackLogSetupViewController* controller = setup(d); controller && controller->photoDate())
                      memo[QStringLiteral("zoneOffset")] = controller->timeZone().secondsFromGMT(*controller->photoDate());
                  d.click(popUp, popUp->rect().center());
                  // The pop-up's menu is a window of its own.
                  QMenu* menu = nullptr;
                  for (QWidget* each : QApplication::topLevelWidgets())
                      if (each->objectName() == QLatin1String("timeZoneMenu"))
                          menu = qobject_cast<QMenu*>(each);
                  // The menu's actions are clicked by their geometry, so the menu has to be on
                  // screen first.
                  d.waitUntil([menu] { return menu && menu->isVisible(); });
                  if (!menu)
                      return;
                  // The submenu that offers the zone, then the zone in it.
                  for (QAction* group : menu->actions()) {
                      // An entry without a submenu gives an empty list and is skipped like a
                      // submenu that does not offer the zone.
                      QMenu* submenu = group->menu();
                      QAction* zone = nullptr;
                      for (QAction* item : submenu ? submenu->actions() : QList<QAction*>())
                          if (item->text() == QStringLiteral("GMT+2"))
                              zone = item;
                      if (!zone)
                          continue;
                      d.click(menu, menu->actionGeometry(group).center());
                      // The click on the group opens the submenu; the zone in it can only be hit
                      // once that is visible.
                      d.waitUntil([submenu] { return submenu->isVisible(); });
                      d.click(submenu, submenu->actionGeometry(zone).center());
                      // The first submenu with the zone ends the search. Going on would click in a
                      // menu that the choice has just dealt with.
                      break;
                  }
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  QDialog* sheet = setupSheet(d);
                  TrackLogSetupViewController* controller = setup(d);
                  if (!sheet || !controller)
                      return QStringLiteral("no setup sheet");
                  auto* popUp = d.find<QAbstractButton>(QStringLiteral("timeZonePopUpButton"), sheet);
                  if (QString seen = differs(QStringLiteral("the time zone"), popUp ? popUp->text() : QString(), QStringLiteral("GMT+2")); !seen.isEmpty())
                      return seen;
                  auto* picker = d.find<QDateTimeEdit>(QStringLiteral("datePicker"), sheet);
                  if (QString seen = differs(QStringLiteral("the photo time"), picker ? picker->dateTime().toString(Qt::ISODate) : QString(),
                                             memo.value(QStringLiteral("clock")).toString()); !seen.isEmpty())
                      return seen;
                  // The camera's clock read as GMT+2 instead of the photo's own zone: the difference of the two.
                  const double expected = memo.value(QStringLiteral("zoneOffset")).toDouble() - 7200;
                  auto* offset = d.find<QLabel>(QStringLiteral("timeOffsetField"), sheet);
                  if (QString seen = differs(QStringLiteral("the time offset"), offset ? offset->text() : QString(),
                                             TrackLogSheetStrings::timeOffsetText(expected)); !seen.isEmpty())
                      return seen;
                  // The label is only text, so the controller's number is compared as well, to
                  // within a second.
                  return std::abs(controller->timeOffset() - expected) < 1 ? QString() : QStringLiteral("the offset is %1 s").arg(controller->timeOffset());
              }},
             {QStringLiteral("Reset: the photo's own zone and no offset"),
              [](JourneyDriver& d, JourneyMemo&) {
                  if (auto* reset = d.find<QAbstractButton>(QStringLiteral("resetPhotoTimeButton"), setupSheet(d)))
                      d.click(reset, reset->rect().center());
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  QDialog* sheet = setupSheet(d);
                  auto* offset = sheet ? d.find<QLabel>(QStringLiteral("timeOffsetField"), sheet) : nullptr;
                  if (QString seen = differs(QStringLiteral("the time offset"), offset ? offset->text() : QString(), QStringLiteral("+0:00:00")); !seen.isEmpty())
                      return seen;
                  // The sheet can't be null here: without it the offset's text is empty, which
                  // differs from "+0:00:00" and has already returned.
                  auto* picker = d.find<QDateTimeEdit>(QStringLiteral("datePicker"), sheet);
                  return differs(QStringLiteral("the photo time"), picker ? picker->dateTime().toString(Qt::ISODate) : QString(),
                                 memo.value(QStringLiteral("clock")).toString());
              }},
             {QStringLiteral("click the fix 2 minutes before the photo, then the callout's camera: the offset"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  TrackLogSetupViewController* sheet = setup(d);
                  if (!sheet)
                      return;
                  const QStringList selected = memo.value(QStringLiteral("selected")).toStringList();
                  // The sheet shows one photo of the selection, and which one is its own choice.
                  // Its place among the remembered identifiers is its track number, so the second
                  // photo leads to track 1 at longitude 8.05. No photo, or one that was not
                  // selected, gives -1, which `expect` reports before anything else.
                  const int track = sheet->selectedAsset() ? int(selected.indexOf(sheet->selectedAsset()->localIdentifier())) : -1;
                  memo[QStringLiteral("shownTrack")] = track;
                  MapView* map = sheet->mapView();
                  // The map has zoomed to the tracks: both ends of both tracks in sight.
                  d.waitUntil([map] {
                      if (!map || !map->isVisible())
                          return false;
                      for (int track : {0, 1})
                          for (int fix : {0, kFixes - 1})
                              if (!map->rect().contains(map->convertCoordinate(fixOf(track, fix)).toPoint()))
                                  return false;
                      return true;
                  });
                  // For a track of -1 the click goes to track 0, which exists, and the step still
                  // ends in a report of the unknown photo.
                  d.click(map, map->convertCoordinate(fixOf(std::max(track, 0), kPickedFix)).toPoint());
                  QAbstractButton* camera = nullptr;
                  // The button is looked up afresh on every pass, because the annotation and the
                  // callout appear only as a result of the click. After the wait, `camera` holds
                  // what the last pass found, which may be null.
                  d.waitUntil([&] {
                      TrackPointCalloutViewController* callout = sheet->trackDisplay()->trackPointCalloutViewController();
                      camera = sheet->trackDisplay()->trackPointAnnotation() && callout ? callout->trackPointCalloutCameraButton() : nullptr;
                      return camera && camera->isVisible() && camera->isEnabled();
                  });
                  // "pick" is written only if there was no button to click. The next `expect` adds
                  // it to its message about the offset, so a failure tells whether the click
                  // missed the fix or the callout lacked its button.
                  if (camera)
                      d.click(camera, camera->rect().center());
                  else
                      memo[QStringLiteral("pick")] = QStringLiteral("%1; clicked at %2,%3 in a map of %4x%5")
                          .arg(sheet->trackDisplay()->trackPointAnnotation() ? QStringLiteral("the callout shows no camera button") : QStringLiteral("the click picked no track point"))
                          .arg(map->convertCoordinate(fixOf(std::max(track, 0), kPickedFix)).x()).arg(map->convertCoordinate(fixOf(std::max(track, 0), kPickedFix)).y())
                          .arg(map->width()).arg(map->height());
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  TrackLogSetupViewController* sheet = setup(d);
                  if (!sheet)
                      return QStringLiteral("no setup sheet");
                  if (memo.value(QStringLiteral("shownTrack")).toInt() < 0)
                      return QStringLiteral("the sheet shows none of the selected photos");
                  // The photo is matched with a fix 120 s before its own time, so the camera's
                  // clock must be corrected by -120 s.
                  if (std::abs(sheet->timeOffset() - kPickedOffset) > 1)
                      return QStringLiteral("the offset is %1 s; %2").arg(sheet->timeOffset()).arg(memo.value(QStringLiteral("pick")).toString());
                  const std::optional<Coordinate> derived = sheet->location();
                  const Coordinate expected = fixOf(memo.value(QStringLiteral("shownTrack")).toInt(), kPickedFix);
                  // While geocoding is still going on the state counts as not reached, and the
                  // driver asks again. The latitude is enough to tell fix 18 from its neighbours;
                  // the longitude is compared after OK, by locationsAre.
                  if (sheet->isGeocoding() || !derived || std::abs(derived->latitude - expected.latitude) > 1e-4)
                      return QStringLiteral("the sheet does not place the photo on the picked fix");
                  auto* ok = d.find<QAbstractButton>(QStringLiteral("okButton"), setupSheet(d));
                  // The next step clicks this button, so it must be enabled before this one may
                  // end.
                  return ok && ok->isEnabled() ? QString() : QStringLiteral("OK is not enabled");
              }},
             {QStringLiteral("OK geocodes: both photos carry the location 2 minutes before them"),
              [](JourneyDriver& d, JourneyMemo&) {
                  if (auto* ok = d.find<QAbstractButton>(QStringLiteral("okButton"), setupSheet(d)))
                      d.click(ok, ok->rect().center());
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (d.isShown(QStringLiteral("TrackLogSetupSheet")))
                      return QStringLiteral("the setup sheet is still open");
                  // The photos are read only after the sheet has closed and this wait has
                  // returned, so that the check does not run ahead of the write.
                  d.waitForChanges();
                  // The offset was set on one photo but has to hold for both: each track begins
                  // 300 s before its own photo, so -120 s leads to fix 18 on either.
                  if (QString seen = locationsAre(memo, true); !seen.isEmpty())
                      return seen;
                  // The grid shows them located too.
                  for (int row : d.selectedRows(d.grid()))
                      if (!d.grid()->model()->index(row, 0).data(AssetCollectionItemModel::HasLocationRole).toBool())
                          return QStringLiteral("the grid shows no location for row %1").arg(row);
                  return {};
              }},
             {QStringLiteral("Ctrl+Z clears both"),
              [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "undo:", Qt::Key_Z, Qt::ControlModifier); },
              [](JourneyDriver&, JourneyMemo& memo) { return locationsAre(memo, false); }}}};
}

// The same text is typed as the preset's name, looked for in the presets file and chosen from the
// menu after the restart.
const QString kPresetName = QStringLiteral("Numbered");

// The presets button of the title sheet: the menu of saved presets.
QToolButton* presetsButton(JourneyDriver& d)
{
    // The button has no name of its own to look for, so it is reached through the control that
    // holds it. Without a title sheet or control the answer is null.
    QWidget* control = d.widget(QStringLiteral("presetsControl"), titleSheet(d));
    return control ? control->findChild<QToolButton*>() : nullptr;
}

// The editor is searched for below the main window and not below the title sheet from which it is
// opened.
QWidget* presetsEditor(JourneyDriver& d)
{
    return d.widget(QStringLiteral("RenamePresetsView"), d.window());
}

QString sampleText(JourneyDriver& d)
{
    auto* sample = d.find<QLabel>(QStringLiteral("modifiedSampleLabel"), titleSheet(d));
    return sample ? sample->text() : QString();
}

// The sample shows the first photo of the selection with the counter at its start: a title "Beach"
// gives "Beach - 001". The original title comes from the memo, so the text can still be worked out
// after the restart.
QString numberedSample(const JourneyMemo& memo)
{
    return memo.value(QStringLiteral("original")).toStringList().value(0) + QStringLiteral(" - 001");
}

// The three photos, with their titles before the journey changes them.
JourneyStep selectThree()
{
    // The shared step is extended, not repeated. Its action is copied out before it is replaced,
    // and the new one holds that copy; calling step.act from within would make it call itself.
    JourneyStep step = selectRows({0, 1, 2});
    auto select = step.act;
    step.act = [select](JourneyDriver& d, JourneyMemo& memo) {
        select(d, memo);
        // The titles are looked up through "selected", so the selection has to be made and
        // remembered first.
        memo[QStringLiteral("original")] = titlesOf(memo, QStringLiteral("selected"));
    };
    return step;
}

// The preset is saved from a sheet that is then cancelled, so after the restart the presets file
// is the only source the numbered format should come from. "selected" and "original" live on in
// the memo and let the later steps recognize the same photos and their old titles.
Journey namePresets()
{
    return {QStringLiteral("namepresets"),
            {start(), chooseAlbum(QStringLiteral("Newest first")), selectThree(), openTitleSheet(), enterTitleAndCounterFormat(),
             {QStringLiteral("Presets > Save as Preset… opens the presets editor on a new preset"),
              [](JourneyDriver& d, JourneyMemo&) {
                  if (QToolButton* presets = presetsButton(d))
                      d.chooseFromMenu(presets, presets->rect().center(), QStringLiteral("Save as Preset…"));
              },
              [](JourneyDriver& d, JourneyMemo&) -> QString {
                  QWidget* editor = presetsEditor(d);
                  if (!editor)
                      return QStringLiteral("no presets editor");
                  // Qt places the editor of an item view's cell inside the viewport, so a line
                  // edit found there means that a name is being edited.
                  auto* table = d.find<QAbstractItemView>(QStringLiteral("tableView"), editor);
                  // The new preset's name is being edited.
                  return table && table->viewport()->findChild<QLineEdit*>() ? QString() : QStringLiteral("no name being edited");
              }},
             {QStringLiteral("type its name, Return, OK: the presets file holds it"),
              [](JourneyDriver& d, JourneyMemo&) {
                  auto* table = d.find<QAbstractItemView>(QStringLiteral("tableView"), presetsEditor(d));
                  QLineEdit* name = table ? table->viewport()->findChild<QLineEdit*>() : nullptr;
                  if (!name)
                      return;
                  // Selecting all makes the typed name replace the one the new preset came with;
                  // otherwise the two could run together.
                  name->selectAll();
                  d.type(name, kPresetName);
                  // Return ends the editing of the cell, so the name is taken over before OK
                  // closes the editor.
                  d.key(name, Qt::Key_Return);
                  if (auto* ok = d.find<QAbstractButton>(QStringLiteral("okButton"), presetsEditor(d)))
                      d.click(ok, ok->rect().center());
              },
              [](JourneyDriver& d, JourneyMemo&) -> QString {
                  if (d.isShown(QStringLiteral("RenamePresetsView")))
                      return QStringLiteral("the presets editor is still open");
                  const std::optional<QString> path = NamePresetManager::shared().presetsFileURL();
                  // The file on disk is read, not the manager's presets in memory, because only
                  // the file outlasts the restart. No path becomes an empty file name, which can't
                  // be opened and ends in the same message.
                  QFile file(path.value_or(QString()));
                  if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains(kPresetName.toUtf8()))
                      return QStringLiteral("the presets file does not hold \"%1\"").arg(kPresetName);
                  return {};
              }},
             {QStringLiteral("Cancel closes the title sheet and changes no title"),
              [](JourneyDriver& d, JourneyMemo&) {
                  if (auto* cancel = d.find<QAbstractButton>(QStringLiteral("cancelButton"), titleSheet(d)))
                      d.click(cancel, cancel->rect().center());
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (d.isShown(QStringLiteral("RenameSheet")))
                      return QStringLiteral("the sheet is still open");
                  // The titles are read again from the photos and compared with those taken before
                  // the sheet was opened.
                  return differs(QStringLiteral("the titles"), titlesOf(memo, QStringLiteral("selected")).join(QStringLiteral(" | ")),
                                 memo.value(QStringLiteral("original")).toStringList().join(QStringLiteral(" | ")));
              }},
             {QStringLiteral("quit and start again: the three are selected again; Ctrl+Shift+R: not yet numbered"),
              [](JourneyDriver& d, JourneyMemo& memo) {
                  const std::vector<int> three{0, 1, 2};
                  // The command works on the selection, so it must wait until the restarted
                  // application has a grid and has brought the selection back. Row numbers alone
                  // would not do: the same three rows could hold other photos, hence the
                  // identifiers.
                  d.waitUntil([&] { return d.grid() && d.selectedRows(d.grid()) == three
                                           && identifiers(d.shownPhotos(three)) == memo.value(QStringLiteral("selected")).toStringList(); });
                  d.command(d.grid(), "renameAssets:", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
              },
              [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                  if (identifiers(d.shownPhotos(d.selectedRows(d.grid()))) != memo.value(QStringLiteral("selected")).toStringList())
                      return QStringLiteral("the grid selects other photos");
                  if (!titleSheet(d))
                      return QStringLiteral("no title sheet");
                  // Cancel kept the sheet's own format out of the settings: the sheet does not show it again.
                  if (sampleText(d) == numberedSample(memo))
                      return QStringLiteral("the sample is \"%1\"").arg(sampleText(d));
                  return {};
              },
              true},
             {QStringLiteral("Presets > Numbered brings the saved format back"),
              [](JourneyDriver& d, JourneyMemo&) {
                  // The menu entry is found by the preset's name, which the application can only
                  // know from the file after the restart.
                  if (QToolButton* presets = presetsButton(d))
                      d.chooseFromMenu(presets, presets->rect().center(), kPresetName);
              },
              [](JourneyDriver& d, JourneyMemo& memo) { return differs(QStringLiteral("the sample"), sampleText(d), numberedSample(memo)); }},
             okWritesNumberedTitles(3), undoRestoresTitles(3)}};
}

} // namespace

// This stands outside the unnamed namespace so that code in another file can call it. Each call
// builds the journeys anew and hands them over by value.
std::vector<Journey> sheetJourneys()
{
    return {trackLog(), namePresets()};
}
