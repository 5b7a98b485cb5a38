#pragma once

#include "geotagging/GPXTrack.h"
#include "geotagging/GPXValueKey.h"
#include "geotagging/TimeZone.h"
#include "platform/core/Dispatch.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "library/LibraryTypes.h"
#include "ui/base/PlatformViewController.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class ActionButton;
class PhotoImageLoader;
class PhotoImageView;
class Popover;
class PreviewWindow;
class QAbstractButton;
class QAction;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;
class RecentTimeZoneStore;
class TrackLogTracksTableModel;
class TrackLogTrackDisplay;

// The sheet between loading track logs and writing locations: one photo at a time with its picture, its time in
// the camera's zone and the offset to apply, the location the log gives for that moment on a map of the tracks, and
// a table of the tracks. The user corrects the offset (by the date, the zone, or a clicked track point) and OK hands
// photos, tracks and offset to the geocoding sheet.
class TrackLogSetupViewController : public PlatformViewController {
    Q_OBJECT
public:
    // None when no photo has a creation date; photos without one are dropped.
    static TrackLogSetupViewController* create(const AssetList& assets, std::vector<GPXTrack> tracks,
                                               GPXValueKeySet trackValueKeyPaths);
    ~TrackLogSetupViewController() override;

    // Shows the sheet over `presentingView`'s window; OK later opens the geocoding sheet there.
    void present(QWidget* presentingView);

    const AssetList& assets() const { return m_assets; }
    const std::vector<GPXTrack>& tracks() const { return *m_tracks; }
    const GPXValueKeySet& trackValueKeyPaths() const { return m_trackValueKeyPaths; }
    qint64 selectionIndex() const { return m_selectionIndex; }
    void setSelectionIndex(qint64 index);
    PHAssetPtr selectedAsset() const;
    double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double offset);
    std::optional<double> photoDate() const { return m_photoDate; }
    const TimeZone& timeZone() const { return m_timeZone; }
    void setTimeZone(const TimeZone& zone);
    const std::vector<TimeZone>& recentTimeZones() const { return m_recentTimeZones; }
    void setRecentTimeZones(std::vector<TimeZone> zones);
    std::optional<Coordinate> location() const { return m_location; }
    bool isGeocoding() const { return m_isGeocoding; }
    std::optional<double> trackLogBeginDate() const { return m_trackLogBeginDate; }
    std::optional<double> trackLogEndDate() const { return m_trackLogEndDate; }
    // A moment as the sheet shows it: medium date and time in the camera's zone.
    QString formatDate(double instant) const;

    TrackLogTrackDisplay* trackDisplay() const { return m_trackDisplay; }
    MapView* mapView() const { return m_mapView; }
    QWidget* infoPopover() const;

    // Actions (also reachable by selector).
    void selectPrevious();
    void selectNext();
    void selectAsset(int segment);
    void toggleQuickLook();
    void infoAction(QObject* sender);
    void toggleTracksTableAction();
    void cancel();
    void ok();
    void datePickerAction();
    void selectTimeZone(QObject* sender);
    void resetPhotoTime();
    void matchAssetCreationDateToTrackTimestamp(QObject* sender);

signals:
    void locationChanged();
    void isGeocodingChanged();
    void timeOffsetChanged();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TrackLogSetupViewController(AssetList assets, std::vector<GPXTrack> tracks, GPXValueKeySet trackValueKeyPaths);

    void setPhotoDate(std::optional<double> date);
    void setLocation(std::optional<Coordinate> location);
    void setIsGeocoding(bool geocoding);
    void updatePhotoDate();
    void scheduleLocationLookup();
    void resetTimeZone();
    void timeZoneDidChange(const std::optional<TimeZone>& previous);
    void rememberTimeZone(const TimeZone& zone);
    void updateTrackLogDates();
    void updateTrackLogFields();
    void updateDerivedLocationFields();
    void updateNavigationControls();
    void loadImages();
    void rebuildTimeZoneMenu();
    void showPickerValue(double instant);
    void updateTimeOffsetField();
    double pickerValue() const;

    AssetList m_assets;
    // Shared with the background work and the geocoding sheet: a million points are never copied.
    std::shared_ptr<const std::vector<GPXTrack>> m_tracks;
    GPXValueKeySet m_trackValueKeyPaths;
    double m_timeOffset = 0;
    qint64 m_selectionIndex = 0;
    std::optional<double> m_photoDate;
    TimeZone m_timeZone;
    std::vector<TimeZone> m_recentTimeZones;
    std::optional<Coordinate> m_location;
    bool m_isGeocoding = false;
    std::shared_ptr<Dispatch::DelayedCall> m_geocodingWorkItem;
    std::optional<double> m_trackLogBeginDate;
    std::optional<double> m_trackLogEndDate;
    bool m_settingPicker = false;
    QPointer<QWidget> m_presentingView;

    QPointer<PhotoImageView> m_imageView;
    QPointer<MapView> m_mapView;
    QPointer<QToolButton> m_previousSegment;
    QPointer<QToolButton> m_nextSegment;
    QPointer<QDateTimeEdit> m_datePicker;
    QPointer<QLabel> m_timeOffsetField;
    QPointer<ActionButton> m_timeZonePopUpButton;
    QPointer<QLabel> m_derivedCoordinatesField;
    QPointer<QLabel> m_derivedCoordinatesMessageField;
    QPointer<QLabel> m_trackTimesField;
    QPointer<QLabel> m_trackMessageField;
    QPointer<QTableView> m_tracksTableView;
    QPointer<QToolButton> m_tracksTableViewToggle;
    QPointer<QPushButton> m_okButton;
    // The information popover while it is open.
    QPointer<Popover> m_infoPopover;
    std::unique_ptr<PreviewWindow> m_previewWindow;
    QPointer<PhotoImageView> m_previewImageView;
    std::unique_ptr<PhotoImageLoader> m_imageLoader;
    std::unique_ptr<PhotoImageLoader> m_previewImageLoader;
    TrackLogTracksTableModel* m_tracksModel = nullptr;
    TrackLogTrackDisplay* m_trackDisplay = nullptr;
    std::unique_ptr<QMenu> m_timeZoneMenu;
};
