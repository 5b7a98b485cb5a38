#pragma once

#include "app/base/ViewController.h"
#include "itemviews/inspector/InspectorFieldValues.h"
#include "keywords/tokenfield/KeywordTokenFieldDelegate.h"
#include "keywords/tokenfield/QVTokenField.h"
#include "library/LibraryTypes.h"
#include "platform/photos/PHFetchResult.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class InspectorFavoriteButton;
class InspectorMapController;
class InspectorPopover;
class InspectorRatingControl;
class InspectorScrollView;
class KeywordTokenFieldController;
class PHChange;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class UndoManager;

// The right-hand column of the main window: the title, keywords, favourite flag, star rating, place names, dates
// and technical data of the photos selected in the viewer, which it is given as `assets`. Edits go to every shown
// photo at once, each one undoable step through the library gateway with the window's undo manager.
//
// The photos are refetched by identifier once per change of `assets` (`fetchedAssets`); favourite, rating,
// keywords, places and the map show those, while the title is read from the viewer's own photo objects so that a
// title set by this program shows before the library refetches. A change of a shown photo's keywords changes the
// photo, so the refetch follows it; renamed and deleted keywords are followed through the library's keyword list.
// One library observer serves both, however many photos are shown.
class InspectorViewController : public ViewController, public KeywordTokenFieldDelegate {
    Q_OBJECT
    Q_PROPERTY(bool hasAssets READ hasAssets WRITE setHasAssets NOTIFY hasAssetsChanged)
    Q_PROPERTY(bool waitingForLocationData READ waitingForLocationData WRITE setWaitingForLocationData NOTIFY waitingForLocationDataChanged)
    Q_PROPERTY(bool acceptsAssetAttributes READ acceptsAssetAttributes WRITE setAcceptsAssetAttributes NOTIFY acceptsAssetAttributesChanged)
public:
    explicit InspectorViewController(QObject* parent = nullptr);
    ~InspectorViewController() override;

    // The viewer's selection, as the viewer's own objects (none: no selection list at all).
    const std::optional<AssetList>& assets() const { return m_assets; }
    void setAssets(const std::optional<AssetList>& assets);

    const PHFetchResult<PHAsset>& assetsFetchResult() const { return m_assetsFetchResult; }
    const std::optional<AssetList>& fetchedAssets() const { return m_fetchedAssets; }
    void setFetchedAssets(const std::optional<AssetList>& fetchedAssets);

    // The title field's value, and a typed title for every shown photo (none clears their titles).
    InspectorFieldValues::Title assetTitle() const;
    void setAssetTitle(const std::optional<QString>& title);

    bool hasAssets() const { return m_hasAssets; }
    void setHasAssets(bool hasAssets);
    bool waitingForLocationData() const { return m_waitingForLocationData; }
    void setWaitingForLocationData(bool waiting);
    int locationDataRefetchGeneration() const { return m_locationDataRefetchGeneration; }
    std::optional<bool> isFavorite() const { return m_isFavorite; }
    void setIsFavorite(std::optional<bool> favorite);
    std::optional<int> starRating() const { return m_starRating; }
    void setStarRating(std::optional<int> rating);
    bool acceptsAssetAttributes() const { return m_acceptsAssetAttributes; }
    void setAcceptsAssetAttributes(bool accepts);

    // Actions, each taking its sender.
    void setIsFavoriteAction(QObject* sender);
    void setStarRatingAction(QObject* sender);
    void showSharedAlbumPopover(QObject* sender);
    void showLocationDataPopover(QObject* sender);
    void openPhotosApplication(QObject* sender);
    void pokePhotosApplication(QObject* sender);

    // Reads the keywords of the shown photos afresh (queued on the main loop).
    void reloadKeywords();
    // Called on the library's notification thread; the work runs on the main thread while that thread waits.
    void photoLibraryDidChange(const PHChange& change);
    // The keywords of shown photos changed (a keyword was renamed or deleted): one reload per turn of the main loop.
    void assetKeywordsDidChange();

    // The keyword field's ended edit, applied to its photos in one step: the titles in the field that are new or
    // were added again go to every photo, the titles no longer in the field leave them (none, none: no photos).
    Changes keywordTokenFieldDidChangeKeywords(KeywordTokenFieldController* controller, const QStringList& titles,
                                               const QSet<QString>& existing, const QSet<QString>& modified) override;
    KeywordTokenFieldController* keywordTokenFieldController() const { return m_keywordTokenFieldController.get(); }

    // Writes each photo's location back to the photo application so that it works out the place names again; on a
    // global queue. The permission's answer starts it when granted and the inspector still exists.
    static void pokePhotosInBackground(const AssetList& assets, const QString& bundleIdentifier);
    static void pokePhotosPermissionCompletion(bool granted, const QPointer<InspectorViewController>& inspector,
                                               const AssetList& assets);
    static void pushLocationsToPhotos(const QString& bundleIdentifier, const AssetList& assets);

    // The popover shown last, while it is open.
    QWidget* popover() const;
    // The keyword titles of the fetched photos, one list per photo, as last read.
    const std::vector<QStringList>& fetchedKeywordTitles() const { return m_fetchedKeywordTitles; }
    bool isObservingLibrary() const { return m_observingLibrary; }
    // The map of the shown photos' locations, once one was shown.
    InspectorMapController* mapController() const { return m_mapController; }

signals:
    void hasAssetsChanged();
    void waitingForLocationDataChanged();
    void acceptsAssetAttributesChanged();
    void isFavoriteChanged();
    void starRatingChanged();
    void assetTitleChanged();
    void fetchedAssetsChanged();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class LibraryObserver;

    UndoManager* undoManager() const;
    void updateFetchedAssets();
    void refreshInspector(bool requireWindow);
    void reloadAssetProxies();
    void updateIsFavorite();
    void updateStarRating();
    void updateKeywordField();
    void updateWaitingForLocationData();
    void recheckLocationData();
    void updateMapAnnotations();
    void updateDetails();
    void readKeywordTitles();
    void closePopover();
    void showPopover(QObject* sender, const QString& text, const QString& objectName);
    void registerLibraryObserver();
    void setAssetsFetchResult(const PHFetchResult<PHAsset>& result);
    void watchTitles();
    void scheduleTitleUpdate();
    void viewWillAppear();
    void viewDidAppear();

    // The fields (the interface file's outlets).
    void buildView(QWidget* view);
    void connectFields();
    void updateTitleField();
    void commitTitleField();
    void updateEnabledStates();

    QPointer<QLineEdit> m_titleField;
    QPointer<InspectorFavoriteButton> m_favoriteButton;
    QPointer<InspectorRatingControl> m_ratingControl;
    QPointer<QVTokenField> m_keywordTokenField;
    std::unique_ptr<KeywordTokenFieldController> m_keywordTokenFieldController;
    QPointer<QFrame> m_mapViewBox;
    InspectorMapController* m_mapController = nullptr; // a child of the inspector
    QPointer<QLabel> m_placeLabel;
    QPointer<QLabel> m_dateLabel;
    QPointer<QLabel> m_technicalLabel;
    QPointer<QToolButton> m_sharedAlbumButton;
    QPointer<QToolButton> m_locationDataButton;
    QPointer<QPushButton> m_pokeButton;
    QPointer<InspectorScrollView> m_scrollView;
    QPointer<InspectorPopover> m_popover;

    std::shared_ptr<LibraryObserver> m_libraryObserver;
    QMetaObject::Connection m_didBecomeActiveObserver;
    bool m_observingLibrary = false;
    bool m_hasAssets = false;
    bool m_waitingForLocationData = false;
    int m_locationDataRefetchGeneration = 0;
    std::optional<bool> m_isFavorite;
    std::optional<int> m_starRating;
    bool m_acceptsAssetAttributes = false;
    std::optional<AssetList> m_assets;
    PHFetchResult<PHAsset> m_assetsFetchResult;
    std::optional<AssetList> m_fetchedAssets;
    std::vector<QStringList> m_fetchedKeywordTitles;
    bool m_fetchedKeywordTitlesCurrent = false;
    bool m_fetchedKeywordTitlesFailed = false;
    InspectorFieldValues::Title m_assetTitle;
    std::vector<QMetaObject::Connection> m_titleConnections;
    bool m_titleUpdatePending = false;
    bool m_keywordReloadPending = false;
    bool m_appeared = false;
};
