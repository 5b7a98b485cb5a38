/*
 * Runs the sheet where a batch of photos is lined up in time with recorded tracks. The photos
 * share one offset in seconds: creation time plus offset gives the corrected moment, which is
 * shown as a clock in the chosen zone and looked up in the tracks. Edits to the date, the zone or
 * a clicked track point end in setTimeOffset, which recomputes the photo date and starts a delayed
 * background search. Its result comes back on the main thread and decides the location text and
 * whether OK is enabled. The tracks stay constant and shared, so the search reads them while the
 * sheet goes on working.
 */
#include "geotagging/views/TrackLogSetupViewController.h"

#include "geotagging/PhotoTime.h"
#include "geotagging/RecentTimeZones.h"
#include "geotagging/UserDefaultsRecentTimeZoneStore.h"
#include "geotagging/TimeZoneMenus.h"
#include "geotagging/TrackPointMatcher.h"
#include "geotagging/views/SheetHost.h"
#include "geotagging/views/TrackLogGeocodingViewController.h"
#include "geotagging/views/TrackLogSheetStrings.h"
#include "geotagging/views/TrackLogTrackDisplay.h"
#include "geotagging/views/TrackLogTracksTableModel.h"
#include "library/PhotoLibraryManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/maps/MapView.h"
#include "platform/maps/places/PlaceIndex.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/controls/ActionButton.h"
#include "ui/controls/PreviewWindow.h"
#include "ui/drawing/CoordinateText.h"
#include "ui/images/PhotoImageLoader.h"
#include "ui/images/PhotoImageView.h"

#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Handed to Dispatch::runAfter by scheduleLocationLookup. Each new photo date cancels the waiting
// call and starts the wait again, so stepping quickly through photos or times does not search the
// tracks at every step.
constexpr int kLookupDelay = 300;

// Seconds since the epoch with milliseconds as the fraction, so 1500 ms becomes 1.5. Offsets,
// track times and photo dates in this class use the same unit and can be added and subtracted
// directly.
std::optional<double> creationInstant(const PHAsset& asset)
{
    const std::optional<QDateTime> date = asset.creationDate();
    if (!date)
        return std::nullopt;
    return double(date->toMSecsSinceEpoch()) / 1000.0;
}

// Rounds instead of truncating, because a double often lands just below the intended millisecond:
// 1.005 * 1000 gives 1004.999…, which a plain cast would turn into 1004.
QDateTime inZone(double instant, const TimeZone& zone)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(instant * 1000)), QTimeZone(zone.identifier().toUtf8()));
}

} // namespace

TrackLogSetupViewController* TrackLogSetupViewController::create(const AssetList& assets, std::vector<GPXTrack> tracks,
                                                                 GPXValueKeySet trackValueKeyPaths)
{
    // Null entries are dropped too, so the rest of the class can dereference the photos it holds
    // without checking.
    AssetList dated;
    for (const PHAssetPtr& asset : assets)
        if (asset && asset->creationDate())
            dated.push_back(asset);
    // The wrap-around in selectNext and selectPrevious and the assertion in setSelectionIndex rely
    // on at least one photo. The constructor is private, so this check upholds that rule; callers
    // must expect null.
    if (dated.empty())
        return nullptr;
    return new TrackLogSetupViewController(std::move(dated), std::move(tracks), trackValueKeyPaths);
}

TrackLogSetupViewController::TrackLogSetupViewController(AssetList assets, std::vector<GPXTrack> tracks,
                                                         GPXValueKeySet trackValueKeyPaths)
    : m_assets(std::move(assets))
    , m_tracks(std::make_shared<const std::vector<GPXTrack>>(std::move(tracks)))
    , m_trackValueKeyPaths(trackValueKeyPaths)
    , m_timeZone(TimeZone::systemTimeZone())
{
    // The system zone and GMT go into the stored list before it is read back, so that the menu can
    // offer them. The list must be loaded before resetTimeZone below, which compares the photo's
    // zone with it and may append to it.
    UserDefaultsRecentTimeZoneStore store(UserDefaults::standard());
    addRecentTimeZone(store, TimeZone::systemTimeZone());
    addRecentTimeZone(store, TimeZone::fromAbbreviation(QStringLiteral("GMT")));
    m_recentTimeZones = ::recentTimeZones(store);

    // The same methods that the buttons call, reachable by name. The sender is passed on only
    // where the method reads something from it: a button's position, a menu item's zone or a track
    // point's time.
    addActionHandler("selectPrevious:", [this](QObject*) { selectPrevious(); });
    addActionHandler("selectNext:", [this](QObject*) { selectNext(); });
    addActionHandler("toggleQuickLook:", [this](QObject*) { toggleQuickLook(); });
    addActionHandler("infoAction:", [this](QObject* sender) { infoAction(sender); });
    addActionHandler("toggleTracksTableAction:", [this](QObject*) { toggleTracksTableAction(); });
    addActionHandler("cancel:", [this](QObject*) { cancel(); });
    addActionHandler("ok:", [this](QObject*) { ok(); });
    addActionHandler("selectTimeZone:", [this](QObject* sender) { selectTimeZone(sender); });
    addActionHandler("resetPhotoTime:", [this](QObject*) { resetPhotoTime(); });
    addActionHandler("matchAssetCreationDateToTrackTimestamp:",
                     [this](QObject* sender) { matchAssetCreationDateToTrackTimestamp(sender); });

    // No view exists yet, so these calls settle only the zone and the log's begin and end.
    // updatePhotoDate returns at once without a date picker, which leaves m_photoDate empty until
    // viewDidLoad.
    resetTimeZone();
    updatePhotoDate();
    updateTrackLogDates();
}

TrackLogSetupViewController::~TrackLogSetupViewController()
{
    // Stops a lookup that is still waiting. One already searching holds its own reference to the
    // tracks and finds the weak pointer empty when it reports back.
    if (m_geocodingWorkItem)
        m_geocodingWorkItem->cancel();
}

void TrackLogSetupViewController::present(QWidget* presentingView)
{
    // Kept for ok(), which opens the geocoding sheet over the same widget. It is a QPointer, so it
    // becomes null if that widget is destroyed in the meantime.
    m_presentingView = presentingView;
    QDialog* sheet = SheetHost::present(presentingView, *this, QStringLiteral("TrackLogSetupSheet"));
    sheet->resize(900, 640);
    // Every location OK writes is named after its place: the bundled places are read while the user sets up, not
    // after OK.
    Dispatch::runOnGlobal([] { (void)PlaceIndex::shared(); }, Dispatch::Priority::Utility);
}

PHAssetPtr TrackLogSetupViewController::selectedAsset() const
{
    if (m_selectionIndex < 0 || m_selectionIndex >= qint64(m_assets.size()))
        return nullptr;
    return m_assets[std::size_t(m_selectionIndex)];
}

// Short date of the user's locale, then a 24-hour time with seconds, both in the chosen zone. The
// table model and the map display format their times through this method too, so they have to be
// refreshed whenever the zone changes.
QString TrackLogSetupViewController::formatDate(double instant) const
{
    const QDateTime date = inZone(instant, m_timeZone);
    const QLocale locale;
    return locale.toString(date.date(), QLocale::ShortFormat) + QStringLiteral(", ")
        + locale.toString(date.time(), QStringLiteral("HH:mm:ss"));
}

// The view -------------------------------------------------------------------------------------------------------

QWidget* TrackLogSetupViewController::loadView()
{
    namespace S = TrackLogSheetStrings;
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("TrackLogSetupViewController"));
    // Ctrl+arrows step through the photos and wrap around, wherever the focus is in the sheet.
    for (const auto& [key, step] : {std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Left, -1}}) {
        auto* shortcut = new QShortcut(QKeySequence(int(Qt::ControlModifier) | int(key)), view);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The init-capture is needed because a lambda in C++17 cannot capture a structured binding
        // by its plain name.
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { step > 0 ? selectNext() : selectPrevious(); });
    }
    auto* layout = new QHBoxLayout(view);

    auto* left = new QVBoxLayout;
    m_imageView = new PhotoImageView(view);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setFixedSize(220, 220);
    left->addWidget(m_imageView);

    auto* navigation = new QHBoxLayout;
    m_previousSegment = new QToolButton(view);
    m_previousSegment->setObjectName(QStringLiteral("segmentedControlPrevious"));
    m_previousSegment->setText(S::previous());
    m_nextSegment = new QToolButton(view);
    m_nextSegment->setObjectName(QStringLiteral("segmentedControlNext"));
    m_nextSegment->setText(S::next());
    // The segment numbers are those selectAsset expects: 0 steps back, 1 steps forward.
    connect(m_previousSegment, &QToolButton::clicked, this, [this] { selectAsset(0); });
    connect(m_nextSegment, &QToolButton::clicked, this, [this] { selectAsset(1); });
    auto* quickLook = new QToolButton(view);
    quickLook->setObjectName(QStringLiteral("quickLookButton"));
    quickLook->setText(S::quickLook());
    connect(quickLook, &QToolButton::clicked, this, [this] { toggleQuickLook(); });
    auto* info = new QToolButton(view);
    info->setObjectName(QStringLiteral("infoButton"));
    // The bundled icon: the info glyph is missing from common fonts; the text stays for screen readers.
    info->setIcon(QIcon(QStringLiteral(":/icons/info.circle.svg")));
    info->setToolTip(S::info());
    info->setAccessibleName(S::info());
    connect(info, &QToolButton::clicked, this, [this, info] { infoAction(info); });
    navigation->addWidget(m_previousSegment);
    navigation->addWidget(m_nextSegment);
    navigation->addStretch(1);
    navigation->addWidget(quickLook);
    navigation->addWidget(info);
    left->addLayout(navigation);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(S::photoTimeLabel(), view), 0, 0);
    m_datePicker = new QDateTimeEdit(view);
    m_datePicker->setObjectName(QStringLiteral("datePicker"));
    m_datePicker->setTimeSpec(Qt::UTC);  // shows the clock of the camera's zone, which the sheet works out
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // dateTimeChanged also fires when the sheet itself sets the picker. m_settingPicker marks
    // those changes; without the check, each refresh would be taken for a user edit and lead back
    // into setTimeOffset.
    connect(m_datePicker, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_settingPicker)
            datePickerAction();
    });
    form->addWidget(m_datePicker, 0, 1);
    form->addWidget(new QLabel(S::timeZoneLabel(), view), 1, 0);
    m_timeZonePopUpButton = new ActionButton(view);
    m_timeZonePopUpButton->setObjectName(QStringLiteral("timeZonePopUpButton"));
    // Created without a parent, so the unique_ptr alone owns the menu and the button is given a
    // plain pointer to it.
    m_timeZoneMenu = std::make_unique<QMenu>();
    m_timeZoneMenu->setObjectName(QStringLiteral("timeZoneMenu"));
    m_timeZonePopUpButton->setActionMenu(m_timeZoneMenu.get());
    form->addWidget(m_timeZonePopUpButton, 1, 1);
    auto* reset = new QPushButton(S::resetTime(), view);
    reset->setObjectName(QStringLiteral("resetPhotoTimeButton"));
    connect(reset, &QPushButton::clicked, this, [this] { resetPhotoTime(); });
    form->addWidget(reset, 2, 1, Qt::AlignLeft);
    left->addLayout(form);

    m_derivedCoordinatesField = new QLabel(view);
    m_derivedCoordinatesField->setObjectName(QStringLiteral("derivedCoordinatesField"));
    m_derivedCoordinatesMessageField = new QLabel(view);
    m_derivedCoordinatesMessageField->setObjectName(QStringLiteral("derivedCoordinatesMessageField"));
    m_derivedCoordinatesMessageField->setWordWrap(true);
    left->addWidget(m_derivedCoordinatesField);
    left->addWidget(m_derivedCoordinatesMessageField);
    m_trackTimesField = new QLabel(view);
    m_trackTimesField->setObjectName(QStringLiteral("trackTimesField"));
    m_trackTimesField->setWordWrap(true);
    m_trackMessageField = new QLabel(view);
    m_trackMessageField->setObjectName(QStringLiteral("trackMessageField"));
    left->addWidget(m_trackTimesField);
    left->addWidget(m_trackMessageField);
    left->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(S::cancel(), view);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    m_okButton = new QPushButton(view);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, [this] { ok(); });
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_okButton);
    left->addLayout(buttons);
    layout->addLayout(left, 0);

    auto* right = new QVBoxLayout;
    m_mapView = new MapView(view);
    m_mapView->setObjectName(QStringLiteral("mapView"));
    m_mapView->setMinimumSize(420, 300);
    right->addWidget(m_mapView, 1);
    m_tracksTableViewToggle = new QToolButton(view);
    m_tracksTableViewToggle->setObjectName(QStringLiteral("tracksTableViewToggle"));
    m_tracksTableViewToggle->setText(S::tracksToggle());
    m_tracksTableViewToggle->setCheckable(true);
    m_tracksTableViewToggle->setChecked(true);
    connect(m_tracksTableViewToggle, &QToolButton::clicked, this, [this] { toggleTracksTableAction(); });
    right->addWidget(m_tracksTableViewToggle, 0, Qt::AlignLeft);
    m_tracksTableView = new QTableView(view);
    m_tracksTableView->setObjectName(QStringLiteral("tracksTableView"));
    m_tracksTableView->setMaximumHeight(150);
    m_tracksTableView->verticalHeader()->hide();
    m_tracksTableView->horizontalHeader()->setStretchLastSection(true);
    m_tracksTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    right->addWidget(m_tracksTableView);
    layout->addLayout(right, 1);

    m_infoView = new QLabel(S::infoText());
    m_infoView->setObjectName(QStringLiteral("infoView"));
    m_infoView->setWordWrap(true);
    m_infoView->setMargin(12);
    m_infoView->setFixedWidth(320);
    // The popup flag makes the label a window of its own that closes on a click outside it, while
    // the sheet's view still owns and deletes it.
    m_infoView->setParent(view, Qt::Popup);
    m_infoView->hide();

    // A separate top-level window without a parent, owned by this controller. It does not close
    // along with the sheet, which is why cancel() and ok() hide it themselves.
    m_previewWindow = std::make_unique<PreviewWindow>();
    m_previewWindow->setObjectName(QStringLiteral("previewWindow"));
    m_previewImageView = new PhotoImageView(m_previewWindow.get());
    m_previewImageView->setObjectName(QStringLiteral("previewImageView"));
    auto* previewLayout = new QVBoxLayout(m_previewWindow.get());
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_previewImageView);
    m_previewWindow->resize(640, 480);
    // Lets eventFilter see when the preview changes size and request its picture again.
    m_previewImageView->installEventFilter(this);
    return view;
}

void TrackLogSetupViewController::viewDidLoad()
{
    PlatformViewController::viewDidLoad();
    Q_ASSERT(m_okButton && m_derivedCoordinatesMessageField && m_trackMessageField && m_datePicker && m_imageView
             && m_previewImageView && m_mapView && m_previewWindow);
    // The label is given the count of the whole batch, because OK applies the offset to every
    // photo held here and not just to the one on show.
    m_okButton->setText(TrackLogSheetStrings::geocodeButton(qsizetype(m_assets.size())));
    QFont italic = m_derivedCoordinatesMessageField->font();
    italic.setItalic(true);
    m_derivedCoordinatesMessageField->setFont(italic);
    m_trackMessageField->setFont(italic);

    m_imageLoader = std::make_unique<PhotoImageLoader>(m_imageView);
    m_previewImageLoader = std::make_unique<PhotoImageLoader>(m_previewImageView);
    updateNavigationControls();
    rebuildTimeZoneMenu();

    // Created before timeZoneDidChange runs below, so that call can already reload the table and
    // size its columns.
    m_tracksModel = new TrackLogTracksTableModel(
        *m_tracks, [this](double instant) { return formatDate(instant); }, this);
    m_tracksTableView->setModel(m_tracksModel);
    m_tracksTableView->resizeColumnsToContents();
    m_trackDisplay = new TrackLogTrackDisplay(
        m_mapView, this, [this](double instant) { return formatDate(instant); }, this);

    // The zone is settled before the photo date. m_photoDate is still empty here, so the zone
    // change cannot shift the offset; the date computed next is then shown in the right zone from
    // the start.
    resetTimeZone();
    updatePhotoDate();
    loadImages();
    // Passing no previous zone means refresh only: the zone button, the picker, the table and the
    // log's time range are filled in while the offset stays as it is.
    timeZoneDidChange(std::nullopt);
    updateDerivedLocationFields();
    (void)MorvaneDefaults::standard().geocodingTracksTableHidden();

    // The weak pointer covers the case where the sheet is gone before the posted call runs.
    QPointer<TrackLogSetupViewController> weakSelf(this);
    Dispatch::runOnMain([weakSelf] {
        if (weakSelf)
            weakSelf->m_trackDisplay->loadTrackPolylines(weakSelf->m_tracks);
    });
}

bool TrackLogSetupViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The loader does not exist until viewDidLoad, so earlier resizes are ignored. The event is
    // still passed to the base class, because this only observes it.
    if (watched == m_previewImageView && event->type() == QEvent::Resize && m_previewImageLoader)
        m_previewImageLoader->loadImage(selectedAsset(), false, std::nullopt, true);
    return PlatformViewController::eventFilter(watched, event);
}

// Photo navigation -----------------------------------------------------------------------------------------------

void TrackLogSetupViewController::setSelectionIndex(qint64 index)
{
    Q_ASSERT(index >= 0 && index < qint64(m_assets.size()));
    m_selectionIndex = index;
    updatePhotoDate();
    loadImages();
    updateNavigationControls();
}

// Wraps around: with three photos, index 2 is followed by 0. A single photo stays at 0 and is
// simply loaded again.
void TrackLogSetupViewController::selectNext()
{
    setSelectionIndex(m_selectionIndex + 1 < qint64(m_assets.size()) ? m_selectionIndex + 1 : 0);
}

// Wraps the other way: with three photos, index 0 is followed by 2.
void TrackLogSetupViewController::selectPrevious()
{
    setSelectionIndex(m_selectionIndex - 1 >= 0 ? m_selectionIndex - 1 : qint64(m_assets.size()) - 1);
}

void TrackLogSetupViewController::selectAsset(int segment)
{
    if (segment == 0)
        selectPrevious();
    else if (segment == 1)
        selectNext();
}

// The two buttons stop at the ends of the list, unlike the keyboard shortcuts, which wrap. Before
// the view is loaded there are no buttons, and setSelectionIndex may already be called then.
void TrackLogSetupViewController::updateNavigationControls()
{
    if (!m_previousSegment || !m_nextSegment)
        return;
    m_previousSegment->setEnabled(m_selectionIndex > 0);
    m_nextSegment->setEnabled(m_selectionIndex < qint64(m_assets.size()) - 1);
}

// The preview's picture follows the selection even while its window is hidden, so it shows the
// current photo as soon as it opens. Both loaders are null until viewDidLoad.
void TrackLogSetupViewController::loadImages()
{
    if (m_imageLoader)
        m_imageLoader->loadImage(selectedAsset(), true, std::nullopt, true);
    if (m_previewImageLoader)
        m_previewImageLoader->loadImage(selectedAsset(), false, std::nullopt, true);
}

void TrackLogSetupViewController::toggleQuickLook()
{
    if (!m_previewWindow)
        return;
    if (m_previewWindow->isVisible()) {
        m_previewWindow->hide();
        return;
    }
    m_previewWindow->show();
    m_previewWindow->raise();
}

// Does nothing unless the sender is a button, because the popup is placed from the button's lower
// left corner. That point is mapped to global coordinates since the popup is a window of its own.
void TrackLogSetupViewController::infoAction(QObject* sender)
{
    auto* button = qobject_cast<QAbstractButton*>(sender);
    if (!button || !m_infoView)
        return;
    // Sized before it is shown, so that the height fits the text wrapped at the fixed width.
    m_infoView->adjustSize();
    m_infoView->move(button->mapToGlobal(QPoint(0, button->height())));
    m_infoView->show();
}

void TrackLogSetupViewController::toggleTracksTableAction()
{
    // The flag is read and never written; the toggle shows and hides the table for this sheet only.
    if (m_tracksTableView)
        m_tracksTableView->setVisible(!m_tracksTableView->isVisible());
}

// Closing --------------------------------------------------------------------------------------------------------

void TrackLogSetupViewController::cancel()
{
    if (m_previewWindow)
        m_previewWindow->hide();
    SheetHost::dismiss(*this);
}

void TrackLogSetupViewController::ok()
{
    if (m_previewWindow)
        m_previewWindow->hide();
    // The geocoding sheet needs a widget to open over. If that one is gone, the method returns
    // before the dismissal and this sheet stays open.
    QPointer<QWidget> presenting = m_presentingView;
    if (!presenting)
        return;
    // This sheet is dismissed before the next one opens over the same widget. The lines below
    // still read members, so dismissing must not destroy this controller immediately.
    SheetHost::dismiss(*this);
    // create() can return null, in which case no second sheet opens. The tracks are passed as a
    // shared pointer, and one offset serves all the photos.
    if (TrackLogGeocodingViewController* geocoding =
            TrackLogGeocodingViewController::create(m_assets, m_tracks, m_trackValueKeyPaths, m_timeOffset))
        geocoding->present(presenting);
}

// Photo time, time zone and derived location ---------------------------------------------------------------------

void TrackLogSetupViewController::setTimeOffset(double offset)
{
    m_timeOffset = offset;
    emit timeOffsetChanged();
    updatePhotoDate();
}

// Starts a lookup on each call, even if the date is unchanged. An empty date clears the location
// instead.
void TrackLogSetupViewController::setPhotoDate(std::optional<double> date)
{
    m_photoDate = date;
    scheduleLocationLookup();
}

void TrackLogSetupViewController::setTimeZone(const TimeZone& zone)
{
    // Copied before the member is overwritten, because timeZoneDidChange needs both zones to work
    // out the new offset.
    const TimeZone previous = m_timeZone;
    m_timeZone = zone;
    timeZoneDidChange(previous);
    rememberTimeZone(zone);
}

void TrackLogSetupViewController::setRecentTimeZones(std::vector<TimeZone> zones)
{
    m_recentTimeZones = std::move(zones);
    rebuildTimeZoneMenu();
}

// Refreshes the text and the OK button as well as the map. While m_isGeocoding is still true the
// text stays hidden, so a lookup's result becomes visible only with the setIsGeocoding(false) that
// follows it.
void TrackLogSetupViewController::setLocation(std::optional<Coordinate> location)
{
    m_location = location;
    updateDerivedLocationFields();
    if (m_trackDisplay)
        m_trackDisplay->setPhotoLocation(m_location);
    emit locationChanged();
}

void TrackLogSetupViewController::setIsGeocoding(bool geocoding)
{
    m_isGeocoding = geocoding;
    updateDerivedLocationFields();
    emit isGeocodingChanged();
}

// The picker runs in UTC and is given the zone's clock digits relabelled as UTC. An instant of
// 10:00 UTC in a zone two hours ahead is stored in the picker as 12:00 UTC and so reads 12:00.
// pickerValue() reverses this.
void TrackLogSetupViewController::showPickerValue(double instant)
{
    const QDateTime local = inZone(instant, m_timeZone);
    // setDateTime emits dateTimeChanged before it returns, so the flag has to be set around
    // exactly this call.
    m_settingPicker = true;
    m_datePicker->setDateTime(QDateTime(local.date(), local.time(), Qt::UTC));
    m_settingPicker = false;
}

double TrackLogSetupViewController::pickerValue() const
{
    // The picker shows a clock in the camera's zone; the instant is that clock less the zone's offset then.
    const double clock = double(m_datePicker->dateTime().toMSecsSinceEpoch()) / 1000.0;
    // The zone's offset depends on the instant, which is not known yet, so a first guess reads the
    // clock as if it were UTC. Near a clock change that can pick the wrong side. Take a zone that
    // goes from +1 to +2 at 01:00 UTC and a clock of 01:30: the first offset is +2 and the guess
    // 23:30 UTC the day before; there the offset is +1, which gives the correct 00:30 UTC.
    const double guess = clock - m_timeZone.secondsFromGMT(clock);
    return clock - m_timeZone.secondsFromGMT(guess);
}

// Derives the corrected moment from the photo's own creation time, which is never altered: created
// at 1000 with an offset of 3600 gives 4600. Without a picker it returns early, so m_photoDate
// stays empty until the view is loaded.
void TrackLogSetupViewController::updatePhotoDate()
{
    if (!m_datePicker)
        return;
    const PHAssetPtr asset = selectedAsset();
    const std::optional<double> created = asset ? creationInstant(*asset) : std::nullopt;
    if (!created) {
        m_datePicker->hide();
        setPhotoDate(std::nullopt);
        return;
    }
    const double date = *created + m_timeOffset;
    m_datePicker->show();
    showPickerValue(date);
    setPhotoDate(date);
}

// Waits, searches in the background, then reports on the main thread. Must be called on the main
// thread, since it replaces the pending call and updates widgets.
void TrackLogSetupViewController::scheduleLocationLookup()
{
    Q_ASSERT(Dispatch::isMainThread());
    if (m_geocodingWorkItem) {
        m_geocodingWorkItem->cancel();
        m_geocodingWorkItem.reset();
    }
    // Nothing to look up, so the result is set at once. A search already running is dropped on
    // return, because an empty m_photoDate never equals its date.
    if (!m_photoDate) {
        setLocation(std::nullopt);
        setIsGeocoding(false);
        return;
    }
    const double date = *m_photoDate;
    QPointer<TrackLogSetupViewController> weakSelf(this);
    m_geocodingWorkItem = Dispatch::runAfter(kLookupDelay, [weakSelf, date] {
        if (!weakSelf)
            return;
        // The shared pointer is copied so that the tracks outlive the sheet if it closes during
        // the search. The background part works on these captured values and passes the weak
        // pointer on without following it.
        auto tracks = weakSelf->m_tracks;
        const GPXValueKeySet keys = weakSelf->m_trackValueKeyPaths;
        Dispatch::runOnGlobal(
            [weakSelf, date, tracks, keys] {
                const std::optional<GPXPoint> point = TrackPointMatcher::matchTrackPoint(date, *tracks, keys);
                std::optional<Coordinate> location;
                // A point counts only if it has both coordinates; otherwise the location stays
                // empty, as when no point matches.
                if (point && point->latitude() && point->longitude())
                    location = Coordinate{point->latitude()->toDouble(), point->longitude()->toDouble()};
                Dispatch::runOnMain([weakSelf, date, location] {
                    // Drops a result for a date that is no longer current. Exact comparison of
                    // doubles works because the captured value is a copy of m_photoDate. An older
                    // search for the same date gives the same answer, since tracks and keys never
                    // change.
                    if (!weakSelf || weakSelf->m_photoDate != date)
                        return;
                    weakSelf->setLocation(location);
                    weakSelf->setIsGeocoding(false);
                });
            },
            Dispatch::Priority::UserInitiated);
    });
    // Keeps OK disabled from the moment of the change until the result arrives, so the user cannot
    // confirm on the basis of the previous location.
    setIsGeocoding(true);
}

// Takes the zone from a freshly fetched copy of the selected photo, or from the one at hand if the
// fetch returns nothing. A missing or unknown identifier leads to the system zone. It goes through
// setTimeZone, so an offset already in use may shift.
void TrackLogSetupViewController::resetTimeZone()
{
    PHAssetPtr asset = selectedAsset();
    if (asset) {
        const AssetList fetched = PhotoLibraryManager::refetchAssets({asset});
        if (!fetched.empty())
            asset = fetched.front();
    }
    const std::optional<QString> identifier = asset ? asset->timeZoneIdentifier() : std::nullopt;
    const std::optional<TimeZone> zone = identifier ? TimeZone::fromIdentifier(*identifier) : std::nullopt;
    setTimeZone(zone.value_or(TimeZone::systemTimeZone()));
}

void TrackLogSetupViewController::timeZoneDidChange(const std::optional<TimeZone>& previous)
{
    if (!isViewLoaded() || !m_datePicker)
        return;
    if (m_timeZonePopUpButton)
        m_timeZonePopUpButton->setText(m_timeZone.displayName());
    // With a previous zone this is a real change and the offset absorbs it. If 12:00 is on show
    // and the zone goes from UTC to two hours ahead, the instant becomes 10:00 UTC and the offset
    // drops by 7200. Without one, only the picker is redrawn.
    if (previous && m_photoDate) {
        // The clock shown stays; the instant moves by the difference between the zones.
        setTimeOffset(PhotoTime::offsetAfterZoneChange(m_timeOffset, *m_photoDate, *previous, m_timeZone));
    } else if (m_photoDate) {
        showPickerValue(*m_photoDate);
    }
    Q_ASSERT(m_tracksTableView);
    // The rows show times formatted in the old zone, and the new texts may need other column
    // widths.
    if (m_tracksModel) {
        m_tracksModel->reload();
        m_tracksTableView->resizeColumnsToContents();
    }
    updateTrackLogFields();
    if (m_trackDisplay)
        m_trackDisplay->deselectAllAnnotations();
}

// Zones are compared by identifier and preferred name, so the same zone under two names gets two
// entries. A known zone leaves the list and the menu untouched.
void TrackLogSetupViewController::rememberTimeZone(const TimeZone& zone)
{
    for (const TimeZone& known : m_recentTimeZones)
        if (known.identifier() == zone.identifier() && known.preferredName() == zone.preferredName())
            return;
    std::vector<TimeZone> zones = m_recentTimeZones;
    zones.push_back(zone);
    setRecentTimeZones(std::move(zones));
}

// Fills the menu with two kinds of items that selectTimeZone tells apart. Recent zones carry their
// identifier in data(); entries of the grouped submenus leave data() unset and carry their text in
// the representedText property. Setting data() to a string on a submenu entry would send it down
// the wrong path.
void TrackLogSetupViewController::rebuildTimeZoneMenu()
{
    if (!m_timeZoneMenu)
        return;
    m_timeZoneMenu->clear();
    for (const TimeZone& zone : m_recentTimeZones) {
        QAction* item = m_timeZoneMenu->addAction(zone.displayName());
        item->setData(zone.identifier());
        // A missing preferred name is stored as an empty string, and selectTimeZone turns it back
        // into none.
        item->setProperty("preferredName", zone.preferredName().value_or(QString()));
        connect(item, &QAction::triggered, this, [this, item] { selectTimeZone(item); });
    }
    m_timeZoneMenu->addSeparator();
    for (const TimeZoneMenu& group : timeZoneMenus()) {
        QMenu* submenu = m_timeZoneMenu->addMenu(group.title);
        for (const TimeZoneMenuItem& entry : group.items) {
            QAction* item = submenu->addAction(entry.title);
            item->setProperty("representedText", entry.representedObject);
            connect(item, &QAction::triggered, this, [this, item] { selectTimeZone(item); });
        }
    }
}

// Reads what it needs from the item before calling setTimeZone, which can clear and refill the
// menu. An item whose zone cannot be resolved changes nothing.
void TrackLogSetupViewController::selectTimeZone(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    if (!item)
        return;
    if (item->data().userType() == QMetaType::QString) {
        if (std::optional<TimeZone> zone = TimeZone::fromIdentifier(item->data().toString())) {
            const QString preferred = item->property("preferredName").toString();
            zone->setPreferredName(preferred.isEmpty() ? std::nullopt : std::optional<QString>(preferred));
            setTimeZone(*zone);
        }
        return;
    }
    const QVariant text = item->property("representedText");
    if (text.userType() != QMetaType::QString)
        return;
    if (const std::optional<TimeZone> zone = TimeZone::fromAbbreviationOrIdentifier(text.toString()))
        setTimeZone(*zone);
}

// Turns the edited clock into an offset: for a photo created at 10:00 UTC, entering 12:05 in a
// zone two hours ahead means 10:05 UTC, hence an offset of 300.
void TrackLogSetupViewController::datePickerAction()
{
    const PHAssetPtr asset = selectedAsset();
    const std::optional<double> created = asset ? creationInstant(*asset) : std::nullopt;
    if (!created || !m_datePicker)
        return;
    setTimeOffset(pickerValue() - *created);
}

void TrackLogSetupViewController::resetPhotoTime()
{
    // The zone comes first because changing it adjusts the offset to keep the clock on show. In
    // the opposite order that adjustment would survive the reset.
    resetTimeZone();
    setTimeOffset(0);
    updatePhotoDate();
}

// Sets the offset so that the selected photo falls exactly on the clicked track point: a point at
// 5000 and a photo created at 4940 give 60, which then applies to the whole batch. A sender
// without a time is ignored.
void TrackLogSetupViewController::matchAssetCreationDateToTrackTimestamp(QObject* sender)
{
    const std::optional<double> time = m_trackDisplay ? m_trackDisplay->cameraButtonTime(sender) : std::nullopt;
    if (!time)
        return;
    const PHAssetPtr asset = selectedAsset();
    if (const std::optional<double> created = asset ? creationInstant(*asset) : std::nullopt)
        setTimeOffset(*time - *created);
    m_trackDisplay->deselectAllAnnotations();
}

// Called once, from the constructor, because the tracks never change afterwards. The labels do not
// exist at that point; timeZoneDidChange fills them when the view has loaded and again after each
// zone change.
void TrackLogSetupViewController::updateTrackLogDates()
{
    m_trackLogBeginDate = PhotoTime::trackLogBeginDate(*m_tracks);
    m_trackLogEndDate = PhotoTime::trackLogEndDate(*m_tracks);
    updateTrackLogFields();
}

void TrackLogSetupViewController::updateTrackLogFields()
{
    if (!isViewLoaded() || !m_trackTimesField)
        return;
    if (m_trackLogBeginDate && m_trackLogEndDate) {
        m_trackTimesField->setText(formatDate(*m_trackLogBeginDate) + TrackLogSheetStrings::dateRangeJoiner()
                                   + formatDate(*m_trackLogEndDate));
        m_trackTimesField->show();
        m_trackMessageField->clear();
        m_trackMessageField->hide();
        return;
    }
    m_trackTimesField->clear();
    m_trackTimesField->hide();
    // Only an empty track list gets a message here. Tracks for which no begin or end was found
    // leave both labels hidden.
    if (m_tracks->empty()) {
        m_trackMessageField->setText(PhotoTime::message(PhotoTime::DerivedLocationProblem::NoUsableTrackLogs));
        m_trackMessageField->show();
    } else {
        m_trackMessageField->clear();
        m_trackMessageField->hide();
    }
}

// Three states in order of precedence: searching, location found, no location. OK is enabled only
// in the second and depends on the selected photo alone. loadView creates the OK button after the
// coordinate labels, so checking for it covers them too.
void TrackLogSetupViewController::updateDerivedLocationFields()
{
    if (!isViewLoaded() || !m_okButton)
        return;
    if (m_isGeocoding) {
        m_derivedCoordinatesField->clear();
        m_derivedCoordinatesField->hide();
        m_derivedCoordinatesMessageField->clear();
        m_derivedCoordinatesMessageField->hide();
        m_okButton->setEnabled(false);
        return;
    }
    if (m_location) {
        QString text;
        appendCoordinateText(m_location->latitude, m_location->longitude, text);
        m_derivedCoordinatesField->setText(text);
        m_derivedCoordinatesField->show();
        m_derivedCoordinatesMessageField->clear();
        m_derivedCoordinatesMessageField->hide();
        m_okButton->setEnabled(true);
        return;
    }
    // The reason is worked out from the photo date and the extent of the log. If no reason is
    // returned, the message is left blank.
    const auto problem =
        PhotoTime::derivedLocationProblem(*m_tracks, m_photoDate, m_trackLogBeginDate, m_trackLogEndDate);
    m_derivedCoordinatesField->clear();
    m_derivedCoordinatesField->hide();
    m_derivedCoordinatesMessageField->setText(problem ? PhotoTime::message(*problem) : QString());
    m_derivedCoordinatesMessageField->show();
    m_okButton->setEnabled(false);
}
