/*
 * Plans locations for photos on a background thread, then asks about conflicts and writes the
 * result on the main thread. present() shows the sheet and starts geocodeAssets(), which posts
 * progress to advanceProgress() and the finished plan to applyLocations(). A photo's position in
 * m_assets is its identity throughout: the plan refers to photos by that index. The shared
 * m_cancelled flag links both threads, and it outlives the controller because the background work
 * holds its own reference.
 */
#include "geotagging/views/TrackLogGeocodingViewController.h"

#include "geotagging/views/SheetHost.h"
#include "geotagging/views/TrackLogSheetStrings.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "ui/window/MainWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// This many progress reports fill the bar; further ones leave it full.
constexpr int kProgressMaximum = 10;

// Reduces a photo to the plain values the background planning needs.
GeocodingPhoto photoFacts(const PHAsset& asset)
{
    GeocodingPhoto facts;
    // The time becomes seconds since 1970 with the milliseconds as a fraction, so 1500 ms gives
    // 1.5. A photo without a date keeps the default.
    if (const std::optional<QDateTime> created = asset.creationDate())
        facts.creationDate = double(created->toMSecsSinceEpoch()) / 1000.0;
    // A stored location with invalid coordinates counts as not usable.
    if (const std::optional<PHLocation> location = asset.location())
        facts.hasUsableLocation = Coordinate{location->latitude, location->longitude}.isValid();
    return facts;
}

} // namespace

TrackLogGeocodingViewController* TrackLogGeocodingViewController::create(const AssetList& assets,
                                                                         std::shared_ptr<const std::vector<GPXTrack>> tracks,
                                                                         const GPXValueKeySet& trackValueKeyPaths,
                                                                         double timeOffset)
{
    if (assets.empty())
        return nullptr;
    // geocodeAssets() dereferences the tracks without a check, so a null pointer becomes an empty
    // list here.
    if (!tracks)
        tracks = std::make_shared<const std::vector<GPXTrack>>();
    return new TrackLogGeocodingViewController(assets, std::move(tracks), trackValueKeyPaths, timeOffset);
}

TrackLogGeocodingViewController::TrackLogGeocodingViewController(AssetList assets,
                                                                 std::shared_ptr<const std::vector<GPXTrack>> tracks,
                                                                 GPXValueKeySet trackValueKeyPaths, double timeOffset)
    : m_assets(std::move(assets))
    , m_tracks(std::move(tracks))
    , m_trackValueKeyPaths(trackValueKeyPaths)
    , m_timeOffset(timeOffset)
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    addActionHandler("cancel:", [this](QObject*) { cancel(); });
}

// Closing the sheet destroys the controller, so planning still under way learns of it through the
// flag even when cancel() was not called.
TrackLogGeocodingViewController::~TrackLogGeocodingViewController() { m_cancelled->store(true); }

// One runner serves all instances; assigning through the returned reference replaces it for later
// questions.
AlertRunner& TrackLogGeocodingViewController::alertRunner()
{
    static AlertRunner runner = runModalAlert;
    return runner;
}

QWidget* TrackLogGeocodingViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("TrackLogGeocodingViewController"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 20, 20, 20);
    m_titleLabel = new QLabel(view);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(m_titleLabel);
    m_progressIndicator = new QProgressBar(view);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMinimumWidth(300);
    layout->addWidget(m_progressIndicator);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(TrackLogSheetStrings::cancel(), view);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    return view;
}

void TrackLogGeocodingViewController::viewDidLoad()
{
    PlatformViewController::viewDidLoad();
    Q_ASSERT(m_titleLabel && m_progressIndicator);
    m_titleLabel->setText(Geocoding::sheetTitle(m_assets.size()));
    // An empty range shows a busy bar until geocodeAssets() sets real limits.
    m_progressIndicator->setRange(0, 0);
}

// The order matters: presenting loads the view and so creates the progress bar, which
// geocodeAssets() uses without a null check. The sheet opens without blocking, so the work starts
// at once.
void TrackLogGeocodingViewController::present(QWidget* presentingView)
{
    m_presentingView = presentingView;
    SheetHost::present(presentingView, *this, QStringLiteral("TrackLogGeocodingSheet"));
    geocodeAssets();
}

void TrackLogGeocodingViewController::geocodeAssets()
{
    Q_ASSERT(Dispatch::isMainThread());
    // The photos' facts are read here; the background work gets copies of everything it reads.
    std::vector<GeocodingPhoto> photos;
    photos.reserve(m_assets.size());
    for (const PHAssetPtr& asset : m_assets)
        photos.push_back(photoFacts(*asset));
    m_progressIndicator->setRange(0, kProgressMaximum);
    m_progressIndicator->setValue(0);
    // The controller can vanish while planning runs, so this pointer is tested only inside the
    // blocks sent to the main thread, where the controller is used.
    QPointer<TrackLogGeocodingViewController> weakSelf(this);
    Dispatch::runOnGlobal(
        [weakSelf, photos = std::move(photos), tracks = m_tracks, keys = m_trackValueKeyPaths,
         offset = m_timeOffset, cancelled = m_cancelled] {
            GeocodingPlan plan = Geocoding::plan(photos, *tracks, keys, offset, *cancelled, [weakSelf] {
                Dispatch::runOnMain([weakSelf] {
                    if (weakSelf)
                        weakSelf->advanceProgress();
                });
            });
            Dispatch::runOnMain([weakSelf, plan = std::move(plan)] {
                if (weakSelf)
                    weakSelf->applyLocations(plan);
            });
        },
        Dispatch::Priority::UserInitiated);
}

void TrackLogGeocodingViewController::advanceProgress()
{
    // A report already queued when the user cancelled ends here; dismissing a closed sheet again
    // does nothing.
    if (cancelled()) {
        dismiss();
        return;
    }
    if (m_progressIndicator)
        m_progressIndicator->setValue(std::min(kProgressMaximum, m_progressIndicator->value() + 1));
}

void TrackLogGeocodingViewController::applyLocations(const GeocodingPlan& plan)
{
    if (cancelled()) {
        dismiss();
        return;
    }
    // Stays empty when no question was asked, which keeps that case distinct from an actual
    // answer.
    std::optional<Geocoding::AlertAnswer> overwrite;
    if (!plan.toOverwrite.empty()) {
        Alert alert;
        alert.style = Alert::Style::Warning;
        alert.messageText = Geocoding::overwriteMessage();
        alert.informativeText = Geocoding::overwriteInformative(plan.toOverwrite.size());
        alert.buttons = QStringList{QStringLiteral("Skip"), QStringLiteral("Update"), QStringLiteral("Cancel")};
        overwrite = Geocoding::answerForButton(alertRunner()(alert));
    }
    std::optional<Geocoding::AlertAnswer> clear;
    // Cancel at the first question suppresses the second. An empty answer differs from Cancel too,
    // so a plan with nothing to overwrite still asks about clearing.
    if (!plan.toClear.empty() && overwrite != Geocoding::AlertAnswer::Cancel) {
        Alert alert;
        alert.style = Alert::Style::Warning;
        alert.messageText = Geocoding::clearMessage();
        alert.informativeText = Geocoding::clearInformative(plan.toClear.size());
        alert.buttons = QStringList{QStringLiteral("Skip"), QStringLiteral("Clear"), QStringLiteral("Cancel")};
        // The index of "Clear" in the button list above.
        alert.destructiveButton = 1;
        clear = Geocoding::answerForButton(alertRunner()(alert));
    }
    const std::optional<std::vector<std::size_t>> write = Geocoding::photosToWrite(plan, overwrite, clear);
    // No value or an empty list means nothing is written; the sheet closes either way.
    if (write && !write->empty()) {
        AssetList photos;
        photos.reserve(write->size());
        LocationsByAsset locations;
        for (std::size_t index : *write) {
            const PHAssetPtr& asset = m_assets[index];
            photos.push_back(asset);
            // A photo with no planned location joins the photos but not the map, which is how a
            // clear is passed on. If photos 0 and 2 are to be written and only 0 has a location,
            // both are listed and the map holds one entry.
            if (const auto found = plan.locations.find(index); found != plan.locations.end())
                locations[asset] = PHLocation(found->second.latitude, found->second.longitude);
        }
        // The presenting view may be gone by now, so the sheet's own view is the fallback. With no
        // window found, the change is passed on without an undo manager.
        MainWindow* window = m_presentingView ? MainWindow::of(m_presentingView) : nullptr;
        if (!window && isViewLoaded())
            window = MainWindow::of(view());
        PhotoLibraryManager::setLocations(photos, locations, window ? window->undoManager() : nullptr);
    }
    dismiss();
}

void TrackLogGeocodingViewController::cancel()
{
    // The flag is set before the sheet closes, so a plan already on its way to applyLocations() is
    // dropped unwritten.
    m_cancelled->store(true);
    dismiss();
}

void TrackLogGeocodingViewController::dismiss() { SheetHost::dismiss(*this); }
