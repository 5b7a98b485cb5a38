/*
 * Runs the track log sheets end to end: GPX files written to a temporary folder are loaded, shown
 * in the setup sheet, worked with clicks, keys and menu items, and checked against the widgets and
 * the library. Most tests add photos, build a Window, call TrackLogSheets::presenter() and then
 * pump events until the awaited state appears, because loading, drawing and geocoding finish after
 * the call returns. Window replaces the modal alerts of the loading and geocoding controllers with
 * recorded ones, so no test blocks on a dialog. Checks on written locations fetch the photo again
 * instead of reading the object at hand.
 */
#include "geotagging/views/TrackLogGeocodingViewController.h"
#include "geotagging/views/TrackLogLoadingViewControlller.h"
#include "geotagging/views/TrackLogSetupViewController.h"
#include "geotagging/views/TrackLogSheets.h"
#include "geotagging/views/TrackLogTrackDisplay.h"
#include "geotagging/views/TrackPointCalloutViewController.h"
#include "library/tests/ManagedLibrary.h"
#include "platform/core/UndoManager.h"
#include "platform/testing/EventPump.h"
#include "ui/controls/ActionButton.h"
#include "ui/window/MainWindow.h"

#include <QAbstractItemModel>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QLocale>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The text must end in "Z" or carry an offset: Qt reads an ISO date without one as local time, and
// toUTC() would then shift it by the machine's own zone.
QDateTime utc(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC(); }

// A track of fixes ten seconds apart from `start`, going north from (47, 8) by a thousandth of a degree each.
std::string trackText(const char* name, const char* start, int fixes, double longitude)
{
    // The name goes into the XML as it is, so it must hold no "&" or "<".
    std::string text = std::string("<trk><name>") + name + "</name><trkseg>";
    const QDateTime begin = utc(start);
    // The fix number gives both place and time: with a start of 10:00:00, fix 3 is at latitude
    // 47.003 and 10:00:30, fix 12 at 47.012 and 10:02:00. The expected latitudes in the tests are
    // worked out from this.
    for (int i = 0; i < fixes; ++i) {
        // A log's numbers have a point whatever the locale (std::to_string would follow the C library's locale).
        text += "<trkpt lat=\"" + QString::number(47.0 + i * 0.001, 'f', 6).toStdString() + "\" lon=\""
            + QString::number(longitude, 'f', 6).toStdString() + "\"><time>"
            + begin.addSecs(10 * i).toString(Qt::ISODate).toStdString() + "</time></trkpt>";
    }
    return text + "</trkseg></trk>";
}

// Wraps the given track text in a gpx root and returns the file's URL. The QFile goes out of scope
// on return, which flushes and closes it before a loader opens the URL. The folder must outlive
// the loading, as QTemporaryDir deletes its files when destroyed.
QUrl writeGPX(const QTemporaryDir& dir, const char* name, const std::string& tracks)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    // EXPECT and not ASSERT, because a fatal assertion returns from the function without a value
    // and so does not compile where one is returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string text =
        "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">" + tracks + "</gpx>";
    file.write(text.data(), qint64(text.size()));
    return QUrl::fromLocalFile(file.fileName());
}

// Adds a photo whose zone is fixed to UTC, so the clock shown in the setup sheet does not depend
// on the machine. An empty `created` makes an undated photo, an empty `location` one that has yet
// to be located.
PHAssetPtr addPhoto(const QString& title, std::optional<QDateTime> created, std::optional<PHLocation> location = {})
{
    PHAssetRecord record;
    record.title = title;
    record.originalFilename = title + QStringLiteral(".JPG");
    record.creationDate = created;
    record.timeZoneIdentifier = QStringLiteral("UTC");
    record.location = location;
    return ManagedLibrary::instance().addPhoto(record);
}

// Looks the photo up again by its identifier, so a check reads what the library holds now and does
// not rely on the earlier object having been updated. The result is null if the library no longer
// finds the photo.
PHAssetPtr refetched(const PHAssetPtr& photo)
{
    const AssetList found = PhotoLibraryManager::fetchAssetsByLocalIdentifier({photo->localIdentifier()});
    return found.empty() ? nullptr : found.front();
}

// A main window whose content stands for the viewer that opens the sheets.
struct Window {
    MainWindow window;
    QWidget* content = new QWidget;
    QList<Alert> alerts;
    // Button indexes for the geocoding alerts, used up from the front; once the list is empty,
    // further alerts are answered with 0.
    std::vector<int> answers;

    Window()
    {
        window.setCentralWidget(content);
        window.resize(1000, 720);
        window.show();
        // The runner belongs to the class, not to one controller, so this replaces it for the
        // whole program. The lambda holds `this`: the Window must stay where it is, and the
        // destructor has to take the lambda out again.
        TrackLogLoadingViewControlller::alertRunner() = [this](const Alert& alert) {
            alerts.append(alert);
            return 0;
        };
        TrackLogGeocodingViewController::alertRunner() = [this](const Alert& alert) {
            alerts.append(alert);
            // With answers {1, 1} the first two alerts get button 1 and a third would get 0, which
            // is "Skip" in the overwrite question.
            const int answer = answers.empty() ? 0 : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        };
        pumpEvents();
    }
    ~Window()
    {
        // Without this the runners would keep lambdas pointing at a destroyed Window, and the next
        // alert would write into it. It also means that two Windows must not live at once: the
        // first to go would take away the other's recording.
        TrackLogLoadingViewControlller::alertRunner() = runModalAlert;
        TrackLogGeocodingViewController::alertRunner() = runModalAlert;
    }

    // Finds the dialog by object name at any depth, hidden or not; null if there is none.
    QDialog* sheet(const char* name) const { return window.findChild<QDialog*>(QString::fromLatin1(name)); }
    bool sheetShown(const char* name) const
    {
        // A closed sheet may be hidden or already deleted; both count as not shown.
        QDialog* found = sheet(name);
        return found && found->isVisible();
    }
    TrackLogSetupViewController* setup() const
    {
        // The controller is found by type among the dialog's descendants, so it is reachable just
        // as long as the dialog exists.
        QDialog* found = sheet("TrackLogSetupSheet");
        return found ? found->findChild<TrackLogSetupViewController*>() : nullptr;
    }
    template <class T> T* inSheet(const char* sheetName, const char* name) const
    {
        // Null stands for a missing sheet as well as for a missing child or one of another type,
        // so callers that use the result should check it or know that the sheet is up.
        QDialog* found = sheet(sheetName);
        return found ? found->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
};

// Reads the display texts from the model in its row order, so the result does not depend on what
// the view has painted or scrolled to.
QStringList tableColumn(QTableView* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts.append(table->model()->index(row, column).data().toString());
    return texts;
}

} // namespace

TEST(TrackLogSheets, LoadPickATrackPointSetTheOffsetAndGeocodeInOneUndoStep)
{
    QTemporaryDir dir;
    const QUrl first = writeGPX(dir, "Morning.gpx", trackText("Morning", "2024-05-01T10:00:00Z", 30, 8.0));
    // The opened trk and trkseg are never closed, so the gpx end tag that writeGPX adds does not
    // match and the XML is malformed.
    const QUrl broken = writeGPX(dir, "Broken.gpx", "<trk><trkseg>");
    const QUrl second = writeGPX(dir, "Afternoon.gpx", trackText("Lunch", "2024-05-01T12:00:00Z", 10, 8.05) +
                                                           trackText("Afternoon", "2024-05-01T14:00:00Z", 10, 8.1));
    // Walk falls on fix 3 of the morning track (47.003) and View on fix 12 (47.012). The 30
    // seconds set later move both three fixes north, to 47.006 and 47.015.
    const PHAssetPtr walk = addPhoto(QStringLiteral("Walk"), utc("2024-05-01T10:00:30Z"));
    const PHAssetPtr view = addPhoto(QStringLiteral("View"), utc("2024-05-01T10:02:00Z"));
    Window shown;

    TrackLogSheets::presenter()(shown.content, {first, broken, second}, {walk, view});
    // The presenter returns while the files are still loading; the setup sheet comes up once they
    // are through.
    ASSERT_TRUE(pumpUntil([&] { return shown.sheetShown("TrackLogSetupSheet"); }));
    EXPECT_FALSE(shown.sheetShown("TrackLogLoadingSheet"));
    // The broken file is named; the others load, file after file.
    ASSERT_EQ(shown.alerts.size(), 1);
    EXPECT_TRUE(shown.alerts.front().informativeText.contains(QStringLiteral("Broken.gpx")));
    auto* table = shown.inSheet<QTableView>("TrackLogSetupSheet", "tracksTableView");
    ASSERT_TRUE(table);
    // The second good file holds two tracks and gives two rows, so the table lists tracks, not
    // files.
    EXPECT_EQ(tableColumn(table, 0), (QStringList{QStringLiteral("Morning"), QStringLiteral("Lunch"),
                                                  QStringLiteral("Afternoon")}));
    EXPECT_EQ(tableColumn(table, 3), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    auto* ok = shown.inSheet<QPushButton>("TrackLogSetupSheet", "okButton");
    EXPECT_EQ(ok->text(), QStringLiteral("Geocode 2 Photos"));

    TrackLogSetupViewController* setup = shown.setup();
    ASSERT_TRUE(setup);
    ASSERT_TRUE(pumpUntil([&] { return setup->trackDisplay()->trackPolylines().size() == 3; }));
    // The coordinates label and the OK button are settled only after geocoding has ended, so both
    // conditions are awaited before the label is read.
    ASSERT_TRUE(pumpUntil([&] { return !setup->isGeocoding() && ok->isEnabled(); }));
    auto* coordinates = shown.inSheet<QLabel>("TrackLogSetupSheet", "derivedCoordinatesField");
    EXPECT_TRUE(coordinates->isVisible());
    // The first photo, Walk, is selected at the start: 10:00:30 is fix 3. The label writes its
    // number in the user's locale, hence the point or the comma.
    EXPECT_TRUE(coordinates->text().startsWith(QStringLiteral("47.0030° N")) ||
                coordinates->text().startsWith(QStringLiteral("47,0030° N")))
        << coordinates->text().toStdString();
    ASSERT_TRUE(setup->trackDisplay()->annotation());
    // Looking at the sheet as a user would: MORVANE_SCREENSHOT_DIR names a folder for a picture of it.
    if (const QByteArray folder = qgetenv("MORVANE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        pumpEvents(20);
        shown.sheet("TrackLogSetupSheet")->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/TrackLogSetupSheet.png"));
    }

    // Click the sixth fix of the morning track (10:01:00), then the callout's camera button.
    MapView* map = setup->mapView();
    const QPointF fix = map->convertCoordinate({47.006, 8.0});
    // A point outside the visible map would make the click below miss the track, so this fails
    // early and clearly.
    ASSERT_TRUE(map->rect().contains(fix.toPoint()));
    QTest::mouseClick(map, Qt::LeftButton, {}, fix.toPoint());
    ASSERT_TRUE(pumpUntil([&] { return setup->trackDisplay()->trackPointAnnotation() != nullptr; }));
    QAbstractButton* camera = setup->trackDisplay()->trackPointCalloutViewController()->trackPointCalloutCameraButton();
    ASSERT_TRUE(pumpUntil([&] { return camera && camera->isVisible() && camera->isEnabled(); }));
    QTest::mouseClick(camera, Qt::LeftButton);
    // The picked fix is at 10:01:00 and the photo at 10:00:30, which makes 30 seconds. The click
    // was rounded to a whole pixel, and the tolerance of a second leaves room for that.
    EXPECT_NEAR(setup->timeOffset(), 30, 1);
    // The new offset starts geocoding again; without this wait the label could still show the
    // place for the old offset.
    ASSERT_TRUE(pumpUntil([&] { return !setup->isGeocoding() && ok->isEnabled(); }));
    EXPECT_TRUE(coordinates->text().startsWith(QStringLiteral("47.0060")) ||
                coordinates->text().startsWith(QStringLiteral("47,0060")))
        << coordinates->text().toStdString();

    // OK: both photos get the location the log gives for their time plus the offset, in one undo step.
    UndoManager* undo = shown.window.undoManager();
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        const PHAssetPtr a = refetched(walk);
        const PHAssetPtr b = refetched(view);
        return a && b && a->location() && b->location();
    }));
    EXPECT_TRUE(shown.alerts.size() == 1);  // no photo had a location: nothing to ask
    // Walk at 10:00:30 plus 30 seconds is fix 6, View at 10:02:00 plus 30 seconds is fix 15.
    EXPECT_NEAR(refetched(walk)->location()->latitude, 47.006, 1e-4);
    EXPECT_NEAR(refetched(view)->location()->latitude, 47.015, 1e-4);
    pumpUntil([&] { return !shown.sheetShown("TrackLogGeocodingSheet"); });
    // The change has finished and its undo step is closed before the user undoes it.
    ManagedLibrary::instance().library()->performChangesAndWait([] {});
    pumpEvents();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Set Location"));
    undo->undo();
    ASSERT_TRUE(pumpUntil([&] { return !refetched(walk)->location() && !refetched(view)->location(); }));
    // One undo has cleared both photos and nothing is left to undo, which shows that they were
    // written as a single step.
    EXPECT_FALSE(undo->canUndo());
}

TEST(TrackLogSheets, NavigationStopsAtTheEndsWhileCtrlArrowsWrap)
{
    QTemporaryDir dir;
    const QUrl file = writeGPX(dir, "Walk.gpx", trackText("Walk", "2024-06-01T08:00:00Z", 10, 9.0));
    const AssetList photos = {addPhoto(QStringLiteral("One"), utc("2024-06-01T08:00:10Z")),
                              addPhoto(QStringLiteral("Undated"), std::nullopt),
                              addPhoto(QStringLiteral("Two"), utc("2024-06-01T08:00:20Z"))};
    Window shown;
    TrackLogSheets::presenter()(shown.content, {file}, photos);
    ASSERT_TRUE(pumpUntil([&] { return shown.sheetShown("TrackLogSetupSheet"); }));
    TrackLogSetupViewController* setup = shown.setup();
    // The undated photo cannot be matched to a log by time and is dropped, which leaves One at
    // index 0 and Two at index 1.
    EXPECT_EQ(setup->assets().size(), 2u);
    auto* previous = shown.inSheet<QToolButton>("TrackLogSetupSheet", "segmentedControlPrevious");
    auto* next = shown.inSheet<QToolButton>("TrackLogSetupSheet", "segmentedControlNext");
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(setup->selectionIndex(), 1);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    QDialog* sheet = shown.sheet("TrackLogSetupSheet");
    // The sheet's keys work in the active window: what showing the sheet queued is handled first.
    pumpEvents();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    pumpEvents();
    ASSERT_EQ(QApplication::activeWindow(), sheet);
    previous->setFocus();
    // Index 1 is the last, where the Next button is disabled, yet Ctrl+Right goes round to 0.
    // Ctrl+Left further down goes back round from 0 to 1.
    QTest::keyClick(previous, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(setup->selectionIndex(), 0);
    QTest::keyClick(previous, Qt::Key_Right);
    EXPECT_EQ(setup->selectionIndex(), 0);  // without Ctrl the sheet leaves the key alone
    QTest::keyClick(previous, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(setup->selectionIndex(), 1);
    // In the photo-time picker too, as the window receives the keys: the picker stays in its field.
    auto* picker = shown.inSheet<QDateTimeEdit>("TrackLogSetupSheet", "datePicker");
    picker->setFocus();
    // A date-time field uses arrow keys to move between its sections. Starting in the minutes,
    // with a section on either side, makes it visible if the field rather than the sheet took the
    // key.
    picker->setCurrentSection(QDateTimeEdit::MinuteSection);
    // From index 1: right wraps to 0, right again goes to 1, left goes to 0.
    for (const auto& [key, expected] : {std::pair{Qt::Key_Right, 0}, std::pair{Qt::Key_Right, 1},
                                        std::pair{Qt::Key_Left, 0}}) {
        // Sent to the window and not to the picker, so the key takes the usual path through
        // shortcuts and focus before the field could get it.
        QTest::keyClick(sheet->windowHandle(), key, Qt::ControlModifier);
        EXPECT_EQ(setup->selectionIndex(), expected);
        EXPECT_EQ(picker->currentSection(), QDateTimeEdit::MinuteSection);
    }

    // Cancel writes nothing and leaves no sheet.
    QTest::mouseClick(shown.inSheet<QPushButton>("TrackLogSetupSheet", "cancelButton"), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return !shown.sheetShown("TrackLogSetupSheet"); }));
    EXPECT_FALSE(refetched(photos[0])->location());
}

// Events as the window system delivers them: to the window, which hands them to an open popup first.
void clickInWindow(QWidget* widget, QPoint at = {})
{
    QWidget* top = widget->window();
    // A null point means the widget's centre. QPoint(0, 0) is null too, so the top left corner
    // cannot be clicked through this helper.
    const QPoint inTop = widget->mapTo(top, at.isNull() ? widget->rect().center() : at);
    // The native handle exists once the window has been created, so the widget must be in a window
    // that has been shown.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inTop);
    pumpEvents();
}

TEST(TrackLogSheets, TheInformationPopoverClosesOnEscapeAndOnAClickOutsideAndNeverLocksTheProgram)
{
    QTemporaryDir dir;
    const QUrl file = writeGPX(dir, "Walk.gpx", trackText("Walk", "2024-06-01T08:00:00Z", 10, 9.0));
    Window shown;
    // Two photos are needed: with one, Ctrl+Right at the end would leave the index at 0 and could
    // not show that keys work again.
    TrackLogSheets::presenter()(shown.content, {file}, {addPhoto(QStringLiteral("Info"), utc("2024-06-01T08:00:10Z")),
                                                        addPhoto(QStringLiteral("More"), utc("2024-06-01T08:00:20Z"))});
    ASSERT_TRUE(pumpUntil([&] { return shown.sheetShown("TrackLogSetupSheet"); }));
    QDialog* sheet = shown.sheet("TrackLogSetupSheet");
    TrackLogSetupViewController* setup = shown.setup();
    pumpEvents();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    auto* info = shown.inSheet<QToolButton>("TrackLogSetupSheet", "infoButton");
    ASSERT_TRUE(info);
    // Used for both openings, so the second call also shows that the info button still answers
    // after Escape has closed the popover.
    const auto opened = [&] {
        clickInWindow(info);
        return pumpUntil([&] { return setup->infoPopover() && setup->infoPopover()->isVisible(); });
    };

    // Escape closes the popover and only the popover.
    ASSERT_TRUE(opened());
    // Closing may delete the popover, and QPointer then turns null; the waits below accept either
    // a deleted or a hidden one.
    QPointer<QWidget> popover = setup->infoPopover();
    EXPECT_TRUE(popover->findChild<QLabel*>(QStringLiteral("infoView")));
    // Both sides are in screen coordinates: the popover must begin at or below the button's lower
    // edge, so it does not cover it.
    EXPECT_GE(popover->geometry().top(), info->mapToGlobal(QPoint(0, info->height())).y());
    // Looking at it as a user would: MORVANE_SCREENSHOT_DIR names a folder for pictures of the screen.
    const QByteArray folder = qgetenv("MORVANE_SCREENSHOT_DIR");
    const auto screenshot = [&](const char* name) {
        if (folder.isEmpty() || !sheet->screen())
            return;
        pumpEvents(20);
        sheet->screen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    };
    screenshot("InfoPopoverOpen.png");
    QTest::keyClick(sheet->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !popover || !popover->isVisible(); }));
    // Escape also closes a QDialog by default, so this fails if the key got through to the sheet
    // behind the popover.
    EXPECT_TRUE(sheet->isVisible());
    screenshot("InfoPopoverAfterEscape.png");

    // A click outside closes it; the program then takes clicks and keys again.
    ASSERT_TRUE(opened());
    popover = setup->infoPopover();
    clickInWindow(shown.inSheet<QWidget>("TrackLogSetupSheet", "imageView"));
    EXPECT_TRUE(pumpUntil([&] { return !popover || !popover->isVisible(); }));
    shown.inSheet<QWidget>("TrackLogSetupSheet", "segmentedControlNext")->setFocus();
    QTest::keyClick(sheet->windowHandle(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(setup->selectionIndex(), 1);
    clickInWindow(shown.inSheet<QPushButton>("TrackLogSetupSheet", "cancelButton"));
    EXPECT_TRUE(pumpUntil([&] { return !shown.sheetShown("TrackLogSetupSheet"); }));
}

TEST(TrackLogSheets, EveryTrackPointPickShowsTheCalloutWithItsButton)
{
    QTemporaryDir dir;
    const QUrl file = writeGPX(dir, "Walk.gpx", trackText("Walk", "2024-06-01T08:00:00Z", 30, 8.0));
    Window shown;
    TrackLogSheets::presenter()(shown.content, {file}, {addPhoto(QStringLiteral("Pick"), utc("2024-06-01T08:00:10Z"))});
    ASSERT_TRUE(pumpUntil([&] { return shown.sheetShown("TrackLogSetupSheet"); }));
    TrackLogSetupViewController* setup = shown.setup();
    ASSERT_TRUE(pumpUntil([&] { return setup->trackDisplay()->trackPolylines().size() == 1; }));
    MapView* map = setup->mapView();
    // Coming back to 47.006 after 47.012 covers picking an earlier point again. All the values lie
    // on the track, whose 30 fixes reach 47.029.
    for (const double latitude : {47.006, 47.012, 47.006, 47.020}) {
        // Worked out anew for each pick, since the map may have moved after the one before.
        const QPoint fix = map->convertCoordinate({latitude, 8.0}).toPoint();
        ASSERT_TRUE(map->rect().contains(fix));
        QTest::mouseClick(map, Qt::LeftButton, {}, fix);
        ASSERT_TRUE(pumpUntil([&] {
            const PinAnnotationPtr pin = setup->trackDisplay()->trackPointAnnotation();
            // The pin of the previous pick may still be there. Fixes are 0.001 degrees apart, so a
            // tolerance of 0.0003 accepts the new pin and not one from a neighbouring fix.
            return pin && std::abs(pin->coordinate().latitude - latitude) < 3e-4 && map->calloutView();
        })) << latitude;
        QAbstractButton* camera =
            setup->trackDisplay()->trackPointCalloutViewController()->trackPointCalloutCameraButton();
        ASSERT_TRUE(camera) << latitude;
        EXPECT_TRUE(pumpUntil([&] { return camera->isVisible() && camera->isEnabled(); })) << latitude;
        // The button has to sit in the callout now on the map, not be left visible in some other
        // place.
        EXPECT_TRUE(map->calloutView()->isAncestorOf(camera)) << latitude;
    }
}

// A track across the 180th meridian opens on the track, the short way round, not on the whole world.
TEST(TrackLogSheets, ATrackAcrossTheDateLineOpensOnTheTrack)
{
    QTemporaryDir dir;
    // The fixes span 0.08 degrees across the meridian; the long way round would be 359.92. The two
    // nearest to it are 0.01 degrees apart.
    const double longitudes[] = {179.96, 179.98, 179.995, -179.995, -179.98, -179.96};
    std::string fixes;
    for (std::size_t i = 0; i < std::size(longitudes); ++i)
        fixes += "<trkpt lat=\"-17.0\" lon=\"" + QString::number(longitudes[i], 'f', 6).toStdString() + "\"><time>"
            + utc("2024-03-01T10:00:00Z").addSecs(qint64(60 * i)).toString(Qt::ISODate).toStdString() + "</time></trkpt>";
    const QUrl file = writeGPX(dir, "Pacific.gpx", "<trk><name>Pacific</name><trkseg>" + fixes + "</trkseg></trk>");
    Window shown;
    // 10:02:30 lies between the third fix (10:02:00, 179.995) and the fourth (10:03:00, -179.995),
    // so the photo's own place falls in the step across the meridian.
    TrackLogSheets::presenter()(shown.content, {file}, {addPhoto(QStringLiteral("Fiji"), utc("2024-03-01T10:02:30Z"))});
    ASSERT_TRUE(pumpUntil([&] { return shown.sheetShown("TrackLogSetupSheet"); }));
    TrackLogSetupViewController* setup = shown.setup();
    ASSERT_TRUE(pumpUntil([&] { return setup->trackDisplay()->trackPolylines().size() == 1; }));
    pumpEvents();
    MapView* map = setup->mapView();
    // The track takes about 1/4500 of the world's width, so a hundredth leaves ample margin, while
    // a view the long way round would far exceed it.
    EXPECT_LT(map->visibleMapRect().size.width, MapGeometry::kWorldSize / 100);
    QRectF drawn;
    for (const double longitude : longitudes) {
        const QPointF at = map->convertCoordinate({-17.0, longitude});
        EXPECT_TRUE(map->rect().contains(at.toPoint())) << longitude;
        // Each point becomes a rectangle of one pixel, because united() ignores null rectangles
        // and bare points would add nothing.
        drawn = drawn.isNull() ? QRectF(at, QSizeF(1, 1)) : drawn.united(QRectF(at, QSizeF(1, 1)));
    }
    EXPECT_GT(drawn.width(), map->width() / 3) << "the track fills the view";
}

TEST(TrackLogSheets, AZoneChangeKeepsTheShownClockAndMovesTheOffset)
{
    QTemporaryDir dir;
    const QUrl file = writeGPX(dir, "Walk.gpx", trackText("Walk", "2024-07-01T10:00:00Z", 5, 9.0));
    Window shown;
    TrackLogSheets::presenter()(shown.content, {file}, {addPhoto(QStringLiteral("Ten"), utc("2024-07-01T10:00:00Z"))});
    ASSERT_TRUE(pumpUntil([&] { return shown.sheetShown("TrackLogSetupSheet"); }));
    TrackLogSetupViewController* setup = shown.setup();
    auto* picker = shown.inSheet<QDateTimeEdit>("TrackLogSetupSheet", "datePicker");
    EXPECT_EQ(picker->time(), QTime(10, 0));
    // The GMT+2 item of the offsets submenu.
    auto* popUp = shown.inSheet<ActionButton>("TrackLogSetupSheet", "timeZonePopUpButton");
    ASSERT_TRUE(popUp && popUp->actionMenu());
    QAction* plusTwo = nullptr;
    // The offsets are one level down: only top entries that have a submenu are searched, and the
    // item is picked by its text.
    for (QAction* group : popUp->actionMenu()->actions())
        if (group->menu())
            for (QAction* item : group->menu()->actions())
                if (item->text() == QStringLiteral("GMT+2"))
                    plusTwo = item;
    ASSERT_TRUE(plusTwo);
    plusTwo->trigger();
    EXPECT_EQ(picker->time(), QTime(10, 0));
    // 10:00 in GMT+2 is 08:00 UTC, two hours before the photo's recorded 10:00 UTC, so keeping the
    // clock costs 7200 seconds.
    EXPECT_EQ(setup->timeOffset(), -7200);
    EXPECT_EQ(popUp->text(), QStringLiteral("GMT+2"));
    auto* offset = shown.inSheet<QLabel>("TrackLogSetupSheet", "timeOffsetField");
    ASSERT_TRUE(offset && offset->isVisible());
    EXPECT_EQ(offset->text(), QStringLiteral("-2:00:00"));
    picker->setTime(QTime(10, 1, 5));
    // The clock moved on by 65 seconds: -7200 + 65 = -7135, which is -1:58:55.
    EXPECT_EQ(offset->text(), QStringLiteral("-1:58:55"));
    // An hour before the log begins: the message says so.
    ASSERT_TRUE(pumpUntil([&] { return !setup->isGeocoding(); }));
    auto* message = shown.inSheet<QLabel>("TrackLogSetupSheet", "derivedCoordinatesMessageField");
    // 10:01:05 in GMT+2 is 08:01:05 UTC, and the first fix is at 10:00:00 UTC.
    EXPECT_EQ(message->text(), QStringLiteral("The photo was taken before track logs begin"));
    EXPECT_FALSE(shown.inSheet<QPushButton>("TrackLogSetupSheet", "okButton")->isEnabled());
    // Reset: the photo's own zone and no offset.
    QTest::mouseClick(shown.inSheet<QPushButton>("TrackLogSetupSheet", "resetPhotoTimeButton"), Qt::LeftButton);
    EXPECT_EQ(setup->timeOffset(), 0);
    EXPECT_EQ(offset->text(), QStringLiteral("+0:00:00"));
    EXPECT_EQ(setup->timeZone().identifier(), QStringLiteral("UTC"));
}

TEST(TrackLogSheets, GeocodingAsksBeforeOverwritingAndClearing)
{
    QTemporaryDir dir;
    const QUrl file = writeGPX(dir, "Walk.gpx", trackText("Walk", "2024-08-01T10:00:00Z", 10, 9.0));
    const PHLocation old(10, 10);
    // The three photos cover the three outcomes: Located has a place and matches fix 3 (47.003),
    // Far has a place but is a day after the log, and Fresh has none and matches fix 4.
    const PHAssetPtr located = addPhoto(QStringLiteral("Located"), utc("2024-08-01T10:00:30Z"), old);
    const PHAssetPtr far = addPhoto(QStringLiteral("Far"), utc("2024-08-02T10:00:00Z"), old);
    const PHAssetPtr fresh = addPhoto(QStringLiteral("Fresh"), utc("2024-08-01T10:00:40Z"));
    struct Case {
        const char* name;
        // One entry for each alert expected. Cancel in the first question ends the run, so that
        // case holds a single answer.
        std::vector<int> answers;  // overwrite, then clear
        bool locatedMoved;
        bool farCleared;
        bool freshWritten;
    } const cases[] = {
        {"skip both", {0, 0}, false, false, true},
        {"update and clear", {1, 1}, true, true, true},
        {"cancel", {2}, false, false, false},
    };
    for (const Case& c : cases) {
        // Back to where each case starts.
        PhotoLibraryManager::setLocations({located, far, fresh}, {{located, old}, {far, old}});
        ASSERT_TRUE(pumpUntil([&] { return refetched(far)->location() && !refetched(fresh)->location(); }));
        // A new Window for each case starts with no alerts and no left-over answers.
        Window shown;
        shown.answers = c.answers;
        // Fetched again so that the sheets start from the locations just restored and not from
        // those the photos had when they were added.
        const AssetList photos = {refetched(located), refetched(far), refetched(fresh)};
        // Given photos, create() returns a controller even without tracks; with no photos it
        // returns null, as the end of the test checks. This one is never presented, so it is
        // deleted by hand.
        TrackLogGeocodingViewController* geocoding = TrackLogGeocodingViewController::create(photos, {}, {}, 0);
        ASSERT_TRUE(geocoding);
        delete geocoding;
        TrackLogSheets::presenter()(shown.content, {file}, photos);
        ASSERT_TRUE(pumpUntil([&] { return shown.setup() && shown.setup()->trackDisplay(); }));
        auto* ok = shown.inSheet<QPushButton>("TrackLogSetupSheet", "okButton");
        ASSERT_TRUE(pumpUntil([&] { return ok->isEnabled(); })) << c.name;
        QTest::mouseClick(ok, Qt::LeftButton);
        // Waiting for the exact count shows that each expected question came up; the outcome
        // checks after it depend on those answers having been given.
        ASSERT_TRUE(pumpUntil([&] { return std::size_t(shown.alerts.size()) == c.answers.size(); })) << c.name;
        pumpUntil([&] { return !shown.sheetShown("TrackLogGeocodingSheet"); });
        ManagedLibrary::instance().library()->performChangesAndWait([] {});
        pumpEvents();
        EXPECT_EQ(shown.alerts.front().messageText, QStringLiteral("Overwrite existing location information?")) << c.name;
        EXPECT_EQ(shown.alerts.front().buttons,
                  (QStringList{QStringLiteral("Skip"), QStringLiteral("Update"), QStringLiteral("Cancel")}));
        // -1 means that no button is marked: updating a location is not presented as destructive,
        // while clearing one is.
        EXPECT_EQ(shown.alerts.front().destructiveButton, -1);
        if (shown.alerts.size() > 1) {
            // value() gives an empty string if there is no second button, so a wrong list fails
            // the check instead of reading out of range.
            EXPECT_EQ(shown.alerts[1].buttons.value(1), QStringLiteral("Clear"));
            EXPECT_EQ(shown.alerts[1].destructiveButton, 1) << "Clear is marked as destroying the locations";
        }
        // Located keeps a location in all three cases, so it can be read directly: 10 if left
        // alone, about 47.003 if updated.
        EXPECT_EQ(refetched(located)->location()->latitude != 10, c.locatedMoved) << c.name;
        EXPECT_EQ(!refetched(far)->location(), c.farCleared) << c.name;
        // Skipping both questions still writes Fresh, because neither concerns it; only Cancel
        // holds back everything.
        EXPECT_EQ(refetched(fresh)->location().has_value(), c.freshWritten) << c.name;
    }
    EXPECT_FALSE(TrackLogGeocodingViewController::create({}, {}, {}, 0));
}

TEST(TrackLogSheets, CancelWhileLoadingDeliversNothing)
{
    QTemporaryDir dir;
    const QUrl file = writeGPX(dir, "Walk.gpx", trackText("Walk", "2024-06-01T08:00:00Z", 10, 9.0));
    Window shown;
    bool completed = false;
    // Two files, so the load has a second one to go on to unless the cancel stops it.
    auto* loading = new TrackLogLoadingViewControlller({file, file}, [&](const TrackLog&) { completed = true; });
    loading->present(shown.content);
    auto* cancel = shown.inSheet<QPushButton>("TrackLogLoadingSheet", "cancelButton");
    ASSERT_TRUE(cancel);
    // No events are pumped between presenting and this click, so the cancel comes while the load
    // is still under way.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(shown.sheetShown("TrackLogLoadingSheet"));
    // Gives work already queued by the load the chance to run; a late delivery would set
    // `completed` here.
    pumpEvents(20);
    EXPECT_FALSE(completed);
}
