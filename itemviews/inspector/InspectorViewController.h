#pragma once

#include "itemviews/inspector/InspectorFieldValues.h"
#include "itemviews/inspector/InspectorShownPhotos.h"
#include "library/AssetSelectionSummary.h"
#include "library/LibraryTypes.h"
#include "platform/photos/PHFetchResult.h"
#include "ui/base/ViewController.h"
#include "ui/tokenfield/KeywordTokenFieldDelegate.h"
#include "ui/tokenfield/QVTokenField.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class InspectorKeywordsModel;
class InspectorMapController;
class InspectorLibraryObserver;
class InspectorPlaceModel;
class InspectorPopovers;
class InspectorRatingModel;
class InspectorTitleModel;
class InspectorView;
class KeywordTokenFieldController;
class PHChange;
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
    const std::optional<AssetList>& assets() const { return m_shown.assets(); }
    void setAssets(const std::optional<AssetList>& assets);
    // The viewer's selection as positions. A small one is shown through its photo objects (setAssets); a large one
    // through a summary the library works out off the main thread, without a photo object per photo, its photos
    // made only when an edit applies to them.
    void setSelection(const std::optional<AssetSelection>& selection);
    // The large selection shown, and its summary once it arrived.
    const std::optional<AssetSelection>& largeSelection() const { return m_shown.largeSelection(); }
    const std::optional<AssetSelectionSummary>& summary() const { return m_shown.summary(); }
    // How many located photos of a large selection the map and the place are made of.
    static constexpr int kLocatedLimit = 100;

    const PHFetchResult<PHAsset>& assetsFetchResult() const { return m_shown.fetchResult(); }
    const std::optional<AssetList>& fetchedAssets() const { return m_shown.fetchedAssets(); }

    // The title field's value, and a typed title for every shown photo (none clears their titles).
    InspectorFieldValues::Title assetTitle() const;
    void setAssetTitle(const std::optional<QString>& title);

    bool hasAssets() const { return m_hasAssets; }
    void setHasAssets(bool hasAssets);
    bool waitingForLocationData() const;
    void setWaitingForLocationData(bool waiting);
    int locationDataRefetchGeneration() const;
    std::optional<bool> isFavorite() const;
    void setIsFavorite(std::optional<bool> favorite);
    std::optional<int> starRating() const;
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
    const std::vector<QStringList>& fetchedKeywordTitles() const;
    bool isObservingLibrary() const { return m_observingLibrary; }
    // The map of the shown photos' locations, once one was shown.
    InspectorMapController* mapController() const;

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
    // The collaborators below do the inspector's work, one field group or job each: they read the shown photos and
    // change only what they are handed when made.
    UndoManager* undoManager() const;
    // The fetched photos follow the fetch result; everything shown from them follows.
    void updateFetchedAssets();
    void refreshInspector(bool requireWindow);
    // Leaves the summary of a large selection (a small one or none follows).
    void leaveLargeSelection();
    void requestSummary();
    // Reads the shown photos' keywords afresh for the keyword field and the rating, on the main loop.
    void reloadKeywordFields();
    void registerLibraryObserver();
    void setAssetsFetchResult(const PHFetchResult<PHAsset>& result);
    void viewWillAppear();
    void viewDidAppear();

    std::unique_ptr<KeywordTokenFieldController> m_keywordTokenFieldController;
    std::shared_ptr<InspectorLibraryObserver> m_libraryObserver;
    QMetaObject::Connection m_didBecomeActiveObserver;
    bool m_observingLibrary = false;
    bool m_hasAssets = false;
    bool m_acceptsAssetAttributes = false;
    InspectorShownPhotos m_shown;
    AssetSelectionSummarizer m_summarizer;
    bool m_appeared = false;

    std::unique_ptr<InspectorView> m_view;
    std::unique_ptr<InspectorPopovers> m_popovers;
    std::unique_ptr<InspectorTitleModel> m_title;
    std::unique_ptr<InspectorKeywordsModel> m_keywords;
    std::unique_ptr<InspectorRatingModel> m_rating; // reads the keywords' titles
    std::unique_ptr<InspectorPlaceModel> m_place;
};
