#pragma once

#include "geotagging/GPXTrack.h"
#include "geotagging/GPXValueKey.h"
#include "geotagging/GeocodingPlan.h"
#include "library/LibraryTypes.h"
#include "ui/base/Alert.h"
#include "ui/base/PlatformViewController.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <memory>


// The last step of geotagging from track logs: matches every photo's time (plus the offset) against the log in the
// background with a progress bar, asks before overwriting or clearing locations photos already have, and writes
// all locations in one undoable change ("Set Location", or "Clear Location" when nothing matched).
class TrackLogGeocodingViewController : public PlatformViewController {
    Q_OBJECT
public:
    // None for an empty photo list. The tracks are shared, not copied (none stands for no tracks).
    static TrackLogGeocodingViewController* create(const AssetList& assets,
                                                   std::shared_ptr<const std::vector<GPXTrack>> tracks,
                                                   const GPXValueKeySet& trackValueKeyPaths, double timeOffset);
    ~TrackLogGeocodingViewController() override;

    void present(QWidget* presentingView);
    void cancel();

    const AssetList& assets() const { return m_assets; }
    double timeOffset() const { return m_timeOffset; }
    bool cancelled() const { return m_cancelled->load(); }
    QLabel* titleLabel() const { return m_titleLabel; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }

    // How the sheet asks before overwriting or clearing; tests answer it.
    static AlertRunner& alertRunner();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    TrackLogGeocodingViewController(AssetList assets, std::shared_ptr<const std::vector<GPXTrack>> tracks,
                                    GPXValueKeySet trackValueKeyPaths, double timeOffset);
    void geocodeAssets();
    void advanceProgress();
    void applyLocations(const GeocodingPlan& plan);
    void dismiss();

    AssetList m_assets;
    std::shared_ptr<const std::vector<GPXTrack>> m_tracks;
    GPXValueKeySet m_trackValueKeyPaths;
    double m_timeOffset = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QPointer<QWidget> m_presentingView;
    QPointer<QLabel> m_titleLabel;
    QPointer<QProgressBar> m_progressIndicator;
};
