/*
 * Keeps the fields for the selected photos in step with the selection, the photo library and the
 * user's edits, handing each job to a collaborator that works on the shared m_shown. A selection
 * enters through setSelection or setAssets: a small one is refetched by identifier and passes
 * through updateFetchedAssets, a large one waits for the summary that requestSummary asks for.
 * Both lead to refreshInspector, which fills the fields in turn. Library changes arrive in
 * photoLibraryDidChange once registerLibraryObserver has run, which needs a loaded view and
 * granted access. A title being typed has to be committed before a different selection replaces
 * the shown photos.
 */
#include "itemviews/inspector/InspectorViewController.h"

#include "itemviews/inspector/InspectorKeywordsModel.h"
#include "itemviews/inspector/InspectorLibraryObserver.h"
#include "itemviews/inspector/InspectorPhotosCommands.h"
#include "itemviews/inspector/InspectorPlaceModel.h"
#include "itemviews/inspector/InspectorPopovers.h"
#include "itemviews/inspector/InspectorRatingModel.h"
#include "itemviews/inspector/InspectorTitleModel.h"
#include "itemviews/inspector/InspectorView.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "ui/window/MainWindow.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>

namespace {

// What setAssets asks for along with the photos. pokePhotosApplication asks for less, as it leaves
// out the original metadata.
QStringList fetchPropertySets()
{
    return {PHPropertySet::Description, PHPropertySet::OriginalMetadata, PHPropertySet::PhotosOneUp};
}

} // namespace

InspectorViewController::InspectorViewController(QObject* parent) : ViewController(parent)
{
    // The undo manager is looked up at each call, not kept: no view is loaded yet at this point,
    // so there is no window to take it from.
    const auto undo = [this] { return undoManager(); };
    m_view = std::make_unique<InspectorView>(*this, undo);
    m_popovers = std::make_unique<InspectorPopovers>();
    m_title = std::make_unique<InspectorTitleModel>(m_shown, this, undo, [this] { emit assetTitleChanged(); });
    InspectorKeywordsModel::Hooks keywordHooks;
    // Gives null until viewDidLoad has made the field's controller, so the keywords model must
    // cope without a field.
    keywordHooks.field = [this] { return m_keywordTokenFieldController.get(); };
    keywordHooks.undoManager = undo;
    keywordHooks.fieldUpdated = [this] { m_view->updateEnabledStates(); };
    keywordHooks.reload = [this] { reloadKeywordFields(); };
    m_keywords = std::make_unique<InspectorKeywordsModel>(m_shown, this, std::move(keywordHooks));
    // Made after m_keywords, which it takes by reference. The header declares m_keywords first for
    // the same reason: members are destroyed in reverse order, so the rating goes before the
    // keywords it reads.
    m_rating = std::make_unique<InspectorRatingModel>(
        m_shown, *m_keywords, undo, [this] { emit isFavoriteChanged(); }, [this] { emit starRatingChanged(); });
    m_place = std::make_unique<InspectorPlaceModel>(m_shown, this, [this] { emit waitingForLocationDataChanged(); });
}

InspectorViewController::~InspectorViewController()
{
    m_popovers->closePopover();
    // Qt would drop this connection by itself only in QObject's destructor, after the members its
    // lambda uses are gone.
    if (m_didBecomeActiveObserver)
        disconnect(m_didBecomeActiveObserver);
    // The observer was made with a pointer to this inspector, so it is taken off the library while
    // the inspector still exists.
    if (m_libraryObserver) {
        if (const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary())
            library->unregisterChangeObserver(m_libraryObserver.get());
    }
}

InspectorMapController* InspectorViewController::mapController() const
{
    return m_view ? m_view->mapController() : nullptr;
}

// Null while the view is not loaded or is in no main window, so whoever asks must accept having no
// undo manager.
UndoManager* InspectorViewController::undoManager() const
{
    const MainWindow* window =
        isViewLoaded() ? MainWindow::of(const_cast<InspectorViewController*>(this)->view()) : nullptr;
    return window ? window->undoManager() : nullptr;
}

void InspectorViewController::setSelection(const std::optional<AssetSelection>& selection)
{
    Q_ASSERT(Dispatch::isMainThread());
    // A small selection or none takes the setAssets way, which also leaves a large selection shown
    // before. From here on the selection is large.
    if (!selection || !selection->isLarge()) {
        setAssets(selection ? std::optional<AssetList>(selection->assets()) : std::nullopt);
        return;
    }
    // The same photos again (the viewer publishes a restored selection more than once) change nothing.
    if (m_shown.largeSelection() && m_shown.largeSelection()->isSame(*selection))
        return;
    m_popovers->closePopover();
    m_view->commitTitleField();
    m_shown.setLargeSelection(selection);
    // Until the new summary arrives there is none, so the previous selection's values cannot pass
    // for the new one's.
    m_shown.setSummary(std::nullopt);
    m_shown.setAssets(std::nullopt);
    m_place->nextGeneration();
    setAssetsFetchResult({});
    // The steps of updateFetchedAssets are spelled out here because hasAssets and
    // waitingForLocationData have to be set before fetchedAssetsChanged is emitted, and because
    // this refresh does not depend on the view being in a window.
    m_shown.takeFetchedAssets();
    m_keywords->invalidate();
    setHasAssets(true);
    // Whether place names are missing is known only from the summary's located photos, so the
    // waiting state starts as false and requestSummary's callback sets it.
    setWaitingForLocationData(false);
    emit fetchedAssetsChanged();
    refreshInspector(false);
    requestSummary();
}

// Does nothing for a small selection. It is also the way to read a large selection afresh after
// keyword changes: the values shown stay until the new summary replaces them and the fields are
// refreshed.
void InspectorViewController::requestSummary()
{
    if (!m_shown.largeSelection())
        return;
    m_summarizer.request(*m_shown.largeSelection(), kLocatedLimit, this, [this](const AssetSelectionSummary& summary) {
        m_shown.setSummary(summary);
        setWaitingForLocationData(InspectorFieldValues::waitingForLocationData(summary.locatedAssets));
        refreshInspector(false);
    });
}

void InspectorViewController::leaveLargeSelection()
{
    if (!m_shown.largeSelection())
        return;
    // Cancelled before the selection is cleared, so that a summary still being worked out does not
    // fill the fields of the photos that follow.
    m_summarizer.cancel();
    m_shown.setLargeSelection(std::nullopt);
    m_shown.setSummary(std::nullopt);
    m_shown.setAssets(std::nullopt); // what follows is shown afresh
}

void InspectorViewController::setAssets(const std::optional<AssetList>& assets)
{
    Q_ASSERT(Dispatch::isMainThread());
    // The typed title is committed while the large selection is still the one shown; after
    // leaveLargeSelection it would no longer reach those photos.
    if (m_shown.largeSelection()) {
        m_popovers->closePopover();
        m_view->commitTitleField();
        leaveLargeSelection();
    }
    // The viewer sends its selection again whenever its collection refetches: the same photos, maybe as newer
    // objects. Only the objects the title is read from change; an edit in progress stays as it is.
    const std::optional<AssetList>& shown = m_shown.assets();
    // With photos A and B shown and A and B sent again, only the title is reloaded: no refetch, no
    // closed popover, no committed edit. An empty list is kept out of this shortcut and runs the
    // full path below.
    if (shown && assets && !shown->empty()
        && PhotoLibraryManager::localIdentifiers(*shown) == PhotoLibraryManager::localIdentifiers(*assets)) {
        m_shown.setAssets(assets);
        m_title->reload();
        return;
    }
    m_popovers->closePopover();
    // A title being typed belongs to the photos it was typed for.
    m_view->commitTitleField();
    m_shown.setAssets(assets);
    // The generation moves on before the fetched photos are replaced, the same order as in
    // setSelection and photoLibraryDidChange.
    m_place->nextGeneration();
    if (assets && !assets->empty()) {
        PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
        options.addFetchPropertySets(fetchPropertySets());
        setAssetsFetchResult(PHAsset::fetchAssets(PhotoLibraryManager::localIdentifiers(*assets), options));
        updateFetchedAssets();
        // Counts the photos the library found, not those asked for: if two are selected and
        // neither exists any more, the count is 0 and hasAssets becomes false. It follows
        // updateFetchedAssets, so a listener to fetchedAssetsChanged still reads the earlier
        // value.
        setHasAssets(m_shown.fetchResult().count() > 0);
        m_place->updateWaitingForLocationData();
    } else {
        setAssetsFetchResult({});
        updateFetchedAssets();
        setHasAssets(false);
        setWaitingForLocationData(false);
    }
}

// Replaces the fetch result for the shown photos and the library observer together, so that both
// follow the same photos. Before the observer exists only m_shown gets it; registerLibraryObserver
// hands it over later.
void InspectorViewController::setAssetsFetchResult(const PHFetchResult<PHAsset>& result)
{
    m_shown.setFetchResult(result);
    if (m_libraryObserver)
        m_libraryObserver->setShown(result);
}

// Call after setAssetsFetchResult, as the photos are taken from the result held then. The keyword
// titles last read are dropped before the signal and the refresh, since they belong to the earlier
// photos.
void InspectorViewController::updateFetchedAssets()
{
    m_shown.takeFetchedAssets();
    m_keywords->invalidate();
    emit fetchedAssetsChanged();
    refreshInspector(true);
}

// With requireWindow, fetched photos are not shown while the view is outside a window;
// viewWillAppear makes up for it with an unconditional refresh. Having no photos is shown at once
// even then, so the fields do not keep values of photos no longer selected.
void InspectorViewController::refreshInspector(bool requireWindow)
{
    if (!isViewLoaded())
        return;
    const std::optional<AssetList>& fetched = m_shown.fetchedAssets();
    if (requireWindow && fetched && !fetched->empty() && !isViewInWindow())
        return;
    m_title->reload();
    m_rating->updateIsFavorite();
    // Tested again because requireWindow may be false: a refresh outside a window fills the other
    // fields but leaves the star rating as it was.
    if (isViewInWindow())
        m_rating->updateStarRating();
    m_keywords->updateKeywordField();
    m_view->updateMapAnnotations();
    m_view->updateDetails();
}

InspectorFieldValues::Title InspectorViewController::assetTitle() const
{
    return m_title->title();
}

void InspectorViewController::setAssetTitle(const std::optional<QString>& title)
{
    m_title->setTitle(title);
}

// Setting the same value again emits nothing, so callers may set it after each fetch without
// comparing first.
void InspectorViewController::setHasAssets(bool hasAssets)
{
    if (m_hasAssets == hasAssets)
        return;
    m_hasAssets = hasAssets;
    emit hasAssetsChanged();
}

bool InspectorViewController::waitingForLocationData() const
{
    return m_place->waitingForLocationData();
}

// Emits for a change made through this setter. Changes the place model makes on its own are
// announced by the callback it got in the constructor.
void InspectorViewController::setWaitingForLocationData(bool waiting)
{
    if (m_place->setWaitingForLocationData(waiting))
        emit waitingForLocationDataChanged();
}

int InspectorViewController::locationDataRefetchGeneration() const
{
    return m_place->generation();
}

std::optional<bool> InspectorViewController::isFavorite() const
{
    return m_rating->isFavorite();
}

void InspectorViewController::setIsFavorite(std::optional<bool> favorite)
{
    if (m_rating->setIsFavorite(favorite))
        emit isFavoriteChanged();
}

std::optional<int> InspectorViewController::starRating() const
{
    return m_rating->starRating();
}

void InspectorViewController::setStarRating(std::optional<int> rating)
{
    if (m_rating->setStarRating(rating))
        emit starRatingChanged();
}

void InspectorViewController::setAcceptsAssetAttributes(bool accepts)
{
    if (m_acceptsAssetAttributes == accepts)
        return;
    m_acceptsAssetAttributes = accepts;
    emit acceptsAssetAttributesChanged();
}

// The sender is not passed on, so applyFavorite works from what m_rating holds or can reach, not
// from the control that was clicked.
void InspectorViewController::setIsFavoriteAction(QObject*)
{
    m_rating->applyFavorite();
}

void InspectorViewController::setStarRatingAction(QObject*)
{
    m_rating->applyStarRating();
}

void InspectorViewController::showSharedAlbumPopover(QObject* sender)
{
    m_popovers->showSharedAlbumPopover(sender);
}

void InspectorViewController::showLocationDataPopover(QObject* sender)
{
    m_popovers->showLocationDataPopover(sender);
}

QWidget* InspectorViewController::popover() const
{
    return m_popovers->popover();
}

void InspectorViewController::openPhotosApplication(QObject*)
{
    if (!InspectorPhotosCommands::photosApplicationFound())
        return;
    m_popovers->closePopover();
    InspectorPhotosCommands::openPhotosApplication();
}

void InspectorViewController::pokePhotosApplication(QObject*)
{
    if (!InspectorPhotosCommands::photosApplicationFound())
        return;
    m_popovers->closePopover();
    // A large selection's photos are made now, as the command needs every one of them.
    const bool large = m_shown.largeSelection().has_value();
    // A small selection is fetched again first, so the command gets the photos as the library has
    // them now. If one of three selected photos was deleted meanwhile, it gets two, and the fields
    // and hasAssets follow the same result.
    if (!large) {
        const std::optional<AssetList>& assets = m_shown.assets();
        if (!assets || assets->empty())
            return;
        PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
        options.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::PhotosOneUp});
        setAssetsFetchResult(PHAsset::fetchAssets(PhotoLibraryManager::localIdentifiers(*assets), options));
        updateFetchedAssets();
        setHasAssets(m_shown.fetchResult().count() > 0);
    }
    InspectorPhotosCommands::pokeWaitingPhotos(large ? m_shown.editedAssets() : m_shown.fetchResult().allObjects(), this);
}

void InspectorViewController::pokePhotosInBackground(const AssetList& assets, const QString& bundleIdentifier)
{
    InspectorPhotosCommands::pokePhotosInBackground(assets, bundleIdentifier);
}

void InspectorViewController::pokePhotosPermissionCompletion(bool granted,
                                                             const QPointer<InspectorViewController>& inspector,
                                                             const AssetList& assets)
{
    InspectorPhotosCommands::pokePhotosPermissionCompletion(granted, inspector, assets);
}

void InspectorViewController::pushLocationsToPhotos(const QString& bundleIdentifier, const AssetList& assets)
{
    InspectorPhotosCommands::pushLocationsToPhotos(bundleIdentifier, assets);
}

const std::vector<QStringList>& InspectorViewController::fetchedKeywordTitles() const
{
    return m_keywords->fetchedKeywordTitles();
}

KeywordTokenFieldDelegate::Changes
InspectorViewController::keywordTokenFieldDidChangeKeywords(KeywordTokenFieldController* controller,
                                                            const QStringList& titles, const QSet<QString>& existing,
                                                            const QSet<QString>& modified)
{
    return m_keywords->applyFieldEdit(controller, titles, existing, modified);
}

// A large selection has no list of titles per photo to reload, so its summary is asked for again.
// Otherwise m_keywords gathers the calls and has the reload hook to come back through
// reloadKeywordFields.
void InspectorViewController::assetKeywordsDidChange()
{
    if (m_shown.largeSelection()) {
        requestSummary();
        return;
    }
    m_keywords->assetKeywordsDidChange();
}

void InspectorViewController::reloadKeywords()
{
    if (m_shown.largeSelection()) {
        requestSummary();
        return;
    }
    reloadKeywordFields();
}

void InspectorViewController::reloadKeywordFields()
{
    // The work is queued, so the inspector may be gone or its view out of the window by the time
    // it runs; both are checked then, not when it is queued.
    QPointer<InspectorViewController> self(this);
    Dispatch::runOnMain([self] {
        if (!self || !self->isViewLoaded() || !self->isViewInWindow())
            return;
        // The order matters: without dropping the titles first, the field would be filled from
        // those read before, and the rating comes last because it reads the keyword titles.
        self->m_keywords->invalidate();
        self->m_keywords->updateKeywordField();
        self->m_rating->updateStarRating();
    });
}

void InspectorViewController::photoLibraryDidChange(const PHChange& change)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (m_shown.fetchResult().isNull())
        return;
    if (const auto details = change.changeDetails(m_shown.fetchResult())) {
        m_place->nextGeneration();
        // changeDetails has a value only if the change touches the held result. The result after
        // the change takes its place, so the next change is compared with the current state and
        // not with an outdated one.
        setAssetsFetchResult(details->fetchResultAfterChanges());
        updateFetchedAssets();
        m_place->updateWaitingForLocationData();
        return;
    }
    // The photo application records new place names without a change this fetch result reports.
    if (m_place->waitingForLocationData())
        m_place->recheckLocationData();
}

void InspectorViewController::registerLibraryObserver()
{
    const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary();
    if (!library)
        return;
    // Made once and kept if this runs again. It starts with the library's keyword list, against
    // which renamed and deleted keywords can be noticed, and with the current fetch result, since
    // earlier calls of setAssetsFetchResult had no observer to tell.
    if (!m_libraryObserver) {
        m_libraryObserver = std::make_shared<InspectorLibraryObserver>(
            this, PHKeyword::fetchKeywords(PhotoLibraryManager::makeFetchOptions()));
        m_libraryObserver->setShown(m_shown.fetchResult());
    }
    library->registerChangeObserver(m_libraryObserver);
    m_observingLibrary = true;
}

QWidget* InspectorViewController::loadView()
{
    return m_view->loadView();
}

void InspectorViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_view->mapViewBox()->hide();
    // This first fill comes before connectFields, so signals the fields send while being filled do
    // not reach the handlers connected there.
    refreshInspector(false);
    m_keywordTokenFieldController = std::make_unique<KeywordTokenFieldController>(m_view->keywordTokenField());
    m_keywordTokenFieldController->setDelegate(this);
    m_view->connectFields();
    view()->installEventFilter(this);
    if (PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite) == PHAuthorizationStatus::Authorized) {
        registerLibraryObserver();
        return;
    }
    // Changes are followed once access is granted; the question is asked again at each activation.
    m_didBecomeActiveObserver =
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            if (PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite) != PHAuthorizationStatus::Authorized)
                return;
            registerLibraryObserver();
            // Once registered, there is nothing left to ask. Clearing the handle also makes the
            // destructor skip its own disconnect.
            disconnect(m_didBecomeActiveObserver);
            m_didBecomeActiveObserver = {};
        });
}

bool InspectorViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view()) {
        // One Show event stands for both appearance steps, in this order. Qt also sends Show when
        // a minimised window is restored, so the fields are refreshed then too. The event is only
        // watched and still goes on to the base class.
        if (event->type() == QEvent::Show) {
            viewWillAppear();
            viewDidAppear();
        } else if (event->type() == QEvent::Hide) {
            m_appeared = false;
            m_popovers->closePopover();
        }
    }
    return ViewController::eventFilter(watched, event);
}

void InspectorViewController::viewWillAppear()
{
    // Catches up on refreshes that were skipped while the view was outside a window.
    refreshInspector(false);
}

void InspectorViewController::viewDidAppear()
{
    m_appeared = true;
    m_view->updateMapAnnotations();
}
