#include "itemviews/inspector/InspectorViewController.h"

#include "itemviews/inspector/InspectorMapController.h"

#include "itemviews/inspector/InspectorControls.h"
#include "keywords/tokenfield/KeywordTokenFieldController.h"
#include "keywords/tokenfield/QVTokenField.h"
#include "library/AssetChangeNotifier.h"
#include "library/LibraryStrings.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "viewer/MainWindow.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QSet>
#include <QTimer>

#include <mutex>

// What the inspector registers with the library (which holds it weakly). On the library's notification thread it
// works out what the change did to the shown photos and to the library's keywords, then hands the change to the
// inspector on the main thread while that thread waits.
class InspectorViewController::LibraryObserver final : public PHPhotoLibraryChangeObserver {
public:
    LibraryObserver(InspectorViewController* inspector, PHFetchResult<PHKeyword> keywords)
        : m_inspector(inspector), m_keywords(std::move(keywords))
    {
    }

    void setShown(const PHFetchResult<PHAsset>& shown)
    {
        std::lock_guard lock(m_mutex);
        m_shown = shown;
    }

    void photoLibraryDidChange(const PHChange& change) override
    {
        PHFetchResult<PHAsset> shown;
        PHFetchResult<PHKeyword> keywords;
        {
            std::lock_guard lock(m_mutex);
            shown = m_shown;
            keywords = m_keywords;
        }
        // The change keeps these details for the inspector's own question on the main thread.
        change.changeDetails(shown);
        const auto keywordDetails = change.changeDetails(keywords);
        if (keywordDetails) {
            std::lock_guard lock(m_mutex);
            m_keywords = keywordDetails->fetchResultAfterChanges();
        }
        QPointer<InspectorViewController> inspector = m_inspector;
        const bool keywordsChanged = keywordDetails.has_value();
        Dispatch::runOnMainSync([inspector, &change, keywordsChanged] {
            if (!inspector)
                return;
            inspector->photoLibraryDidChange(change);
            if (keywordsChanged)
                inspector->assetKeywordsDidChange();
        });
    }

private:
    QPointer<InspectorViewController> m_inspector; // read on the main thread only
    std::mutex m_mutex;
    PHFetchResult<PHAsset> m_shown;
    PHFetchResult<PHKeyword> m_keywords;
};

namespace {

QStringList fetchPropertySets()
{
    return {PHPropertySet::Description, PHPropertySet::OriginalMetadata, PHPropertySet::PhotosOneUp};
}

} // namespace

InspectorViewController::InspectorViewController(QObject* parent)
    : ViewController(parent)
{
}

InspectorViewController::~InspectorViewController()
{
    closePopover();
    if (m_didBecomeActiveObserver)
        disconnect(m_didBecomeActiveObserver);
    if (m_libraryObserver) {
        if (const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary())
            library->unregisterChangeObserver(m_libraryObserver.get());
    }
}

UndoManager* InspectorViewController::undoManager() const
{
    const MainWindow* window = isViewLoaded() ? MainWindow::of(const_cast<InspectorViewController*>(this)->view()) : nullptr;
    return window ? window->undoManager() : nullptr;
}

void InspectorViewController::setAssets(const std::optional<AssetList>& assets)
{
    Q_ASSERT(Dispatch::isMainThread());
    closePopover();
    // A title being typed belongs to the photos it was typed for.
    commitTitleField();
    m_assets = assets;
    ++m_locationDataRefetchGeneration;
    if (m_assets && !m_assets->empty()) {
        PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
        options.addFetchPropertySets(fetchPropertySets());
        setAssetsFetchResult(PHAsset::fetchAssets(PhotoLibraryManager::localIdentifiers(*m_assets), options));
        updateFetchedAssets();
        setHasAssets(m_assetsFetchResult.count() > 0);
        updateWaitingForLocationData();
    } else {
        setAssetsFetchResult({});
        updateFetchedAssets();
        setHasAssets(false);
        setWaitingForLocationData(false);
    }
}

void InspectorViewController::setAssetsFetchResult(const PHFetchResult<PHAsset>& result)
{
    m_assetsFetchResult = result;
    if (m_libraryObserver)
        m_libraryObserver->setShown(result);
}

void InspectorViewController::updateFetchedAssets()
{
    if (m_assetsFetchResult.isNull())
        setFetchedAssets(std::nullopt);
    else
        setFetchedAssets(m_assetsFetchResult.allObjects());
}

void InspectorViewController::setFetchedAssets(const std::optional<AssetList>& fetchedAssets)
{
    m_fetchedAssets = fetchedAssets;
    m_fetchedKeywordTitlesCurrent = false;
    emit fetchedAssetsChanged();
    refreshInspector(true);
}

void InspectorViewController::refreshInspector(bool requireWindow)
{
    if (!isViewLoaded())
        return;
    if (requireWindow && m_fetchedAssets && !m_fetchedAssets->empty() && !isViewInWindow())
        return;
    reloadAssetProxies();
    updateIsFavorite();
    updateStarRating();
    updateKeywordField();
    updateMapAnnotations();
    updateDetails();
}

void InspectorViewController::reloadAssetProxies()
{
    watchTitles();
    const InspectorFieldValues::Title title = InspectorFieldValues::commonTitle(m_assets);
    if (title == m_assetTitle)
        return;
    m_assetTitle = title;
    emit assetTitleChanged();
}

void InspectorViewController::watchTitles()
{
    for (const QMetaObject::Connection& connection : m_titleConnections)
        disconnect(connection);
    m_titleConnections.clear();
    if (!m_assets)
        return;
    m_titleConnections.reserve(m_assets->size());
    // A title this program sets shows on the viewer's own objects before the library refetches.
    for (const PHAssetPtr& photo : *m_assets) {
        m_titleConnections.push_back(connect(PHAssetExtension::changeNotifier(*photo), &AssetChangeNotifier::valueChanged,
                                             this, [this](const QString& key) {
                                                 if (key == LibraryStrings::Keys::cachedTitle)
                                                     scheduleTitleUpdate();
                                             }));
    }
}

void InspectorViewController::scheduleTitleUpdate()
{
    // A rename of many photos announces each of them: one update per turn of the main loop.
    if (m_titleUpdatePending)
        return;
    m_titleUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_titleUpdatePending = false;
        const InspectorFieldValues::Title title = InspectorFieldValues::commonTitle(m_assets);
        if (title == m_assetTitle)
            return;
        m_assetTitle = title;
        emit assetTitleChanged();
    });
}

InspectorFieldValues::Title InspectorViewController::assetTitle() const
{
    return m_assetTitle;
}

void InspectorViewController::setAssetTitle(const std::optional<QString>& title)
{
    if (!m_assets || m_assets->empty())
        return;
    TitlesByAsset titles;
    titles.reserve(m_assets->size());
    for (const PHAssetPtr& photo : *m_assets)
        titles.emplace(photo, title);
    PhotoLibraryManager::setTitles(*m_assets, titles, undoManager());
}

void InspectorViewController::setHasAssets(bool hasAssets)
{
    if (m_hasAssets == hasAssets)
        return;
    m_hasAssets = hasAssets;
    emit hasAssetsChanged();
}

void InspectorViewController::setWaitingForLocationData(bool waiting)
{
    if (m_waitingForLocationData == waiting)
        return;
    m_waitingForLocationData = waiting;
    emit waitingForLocationDataChanged();
}

void InspectorViewController::setIsFavorite(std::optional<bool> favorite)
{
    if (m_isFavorite == favorite)
        return;
    m_isFavorite = favorite;
    emit isFavoriteChanged();
}

void InspectorViewController::setStarRating(std::optional<int> rating)
{
    if (m_starRating == rating)
        return;
    m_starRating = rating;
    emit starRatingChanged();
}

void InspectorViewController::setAcceptsAssetAttributes(bool accepts)
{
    if (m_acceptsAssetAttributes == accepts)
        return;
    m_acceptsAssetAttributes = accepts;
    emit acceptsAssetAttributesChanged();
}

void InspectorViewController::updateIsFavorite()
{
    setIsFavorite(InspectorFieldValues::favoriteState(m_fetchedAssets));
}

void InspectorViewController::setIsFavoriteAction(QObject*)
{
    if (!m_fetchedAssets || m_fetchedAssets->empty())
        return;
    const bool favorite = m_isFavorite.value_or(true);
    FavoritesByAsset favorites;
    favorites.reserve(m_fetchedAssets->size());
    for (const PHAssetPtr& photo : *m_fetchedAssets)
        favorites.emplace(photo, favorite);
    PhotoLibraryManager::setFavorites(*m_fetchedAssets, favorites, undoManager());
}

void InspectorViewController::readKeywordTitles()
{
    m_fetchedKeywordTitles.clear();
    m_fetchedKeywordTitlesFailed = false;
    m_fetchedKeywordTitlesCurrent = true;
    if (!m_fetchedAssets || m_fetchedAssets->empty())
        return;
    // One read for every shown photo's keywords, shared by the rating and the keyword field.
    std::vector<int> indexes(size_t(m_assetsFetchResult.count()));
    for (int i = 0; i < int(indexes.size()); ++i)
        indexes[size_t(i)] = i;
    PHError error;
    m_fetchedKeywordTitles = PHKeyword::fetchKeywordTitlesForAssets(m_assetsFetchResult, indexes,
                                                                    PhotoLibraryManager::makeFetchOptions(), &error);
    m_fetchedKeywordTitlesFailed = !error.isNull();
}

void InspectorViewController::updateStarRating()
{
    if (!isViewLoaded() || !isViewInWindow())
        return;
    if (!m_fetchedKeywordTitlesCurrent)
        readKeywordTitles();
    setStarRating(InspectorFieldValues::commonStarRating(m_fetchedKeywordTitles));
}

void InspectorViewController::setStarRatingAction(QObject*)
{
    if (!m_fetchedAssets || m_fetchedAssets->empty())
        return;
    PhotoLibraryManager::setStarRating(m_starRating.value_or(0), *m_fetchedAssets, undoManager());
}

KeywordTokenFieldDelegate::Changes
InspectorViewController::keywordTokenFieldDidChangeKeywords(KeywordTokenFieldController* controller,
                                                            const QStringList& titles, const QSet<QString>& existing,
                                                            const QSet<QString>& modified)
{
    const std::optional<AssetList> items = controller ? controller->assets() : std::nullopt;
    if (!items)
        return {};
    QStringList added;
    for (const QString& title : titles) {
        if ((!existing.contains(title) || modified.contains(title)) && !added.contains(title))
            added.append(title);
    }
    const QSet<QString> inField(titles.begin(), titles.end());
    QStringList removed;
    for (const QString& title : existing) {
        if (!inField.contains(title))
            removed.append(title);
    }
    removed.sort();
    PhotoLibraryManager::editKeywords(*items, added, removed, undoManager());
    return {QSet<QString>(added.begin(), added.end()), QSet<QString>(removed.begin(), removed.end())};
}

void InspectorViewController::updateKeywordField()
{
    if (!m_keywordTokenFieldController)
        return;
    if (!m_fetchedKeywordTitlesCurrent)
        readKeywordTitles();
    std::vector<std::optional<QSet<QString>>> titles;
    titles.reserve(m_fetchedKeywordTitles.size());
    for (const QStringList& photoTitles : m_fetchedKeywordTitles) {
        if (m_fetchedKeywordTitlesFailed)
            titles.emplace_back(std::nullopt);
        else
            titles.emplace_back(QSet<QString>(photoTitles.begin(), photoTitles.end()));
    }
    m_keywordTokenFieldController->setAssets(m_fetchedAssets, titles);
    updateEnabledStates();
}

void InspectorViewController::assetKeywordsDidChange()
{
    // A burst of notices gives one reload.
    if (m_keywordReloadPending)
        return;
    m_keywordReloadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_keywordReloadPending = false;
        reloadKeywords();
    });
}

void InspectorViewController::reloadKeywords()
{
    QPointer<InspectorViewController> self(this);
    Dispatch::runOnMain([self] {
        if (!self || !self->isViewLoaded() || !self->isViewInWindow())
            return;
        self->m_fetchedKeywordTitlesCurrent = false;
        self->updateKeywordField();
        self->updateStarRating();
    });
}

void InspectorViewController::updateWaitingForLocationData()
{
    setWaitingForLocationData(InspectorFieldValues::waitingForLocationData(m_fetchedAssets.value_or(AssetList())));
}

void InspectorViewController::photoLibraryDidChange(const PHChange& change)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (m_assetsFetchResult.isNull())
        return;
    if (const auto details = change.changeDetails(m_assetsFetchResult)) {
        ++m_locationDataRefetchGeneration;
        setAssetsFetchResult(details->fetchResultAfterChanges());
        updateFetchedAssets();
        updateWaitingForLocationData();
        return;
    }
    // The photo application records new place names without a change this fetch result reports.
    if (m_waitingForLocationData)
        recheckLocationData();
}

void InspectorViewController::recheckLocationData()
{
    const QStringList identifiers = PhotoLibraryManager::localIdentifiers(m_assetsFetchResult.allObjects());
    const int generation = ++m_locationDataRefetchGeneration;
    QPointer<InspectorViewController> self(this);
    Dispatch::runOnGlobal(
        [self, identifiers, generation] {
            PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
            options.addFetchPropertySets({PHPropertySet::PhotosOneUp});
            const bool waiting = InspectorFieldValues::waitingForLocationData(
                PhotoLibraryManager::fetchAssetsByLocalIdentifier(identifiers, options));
            Dispatch::runOnMain([self, generation, waiting] {
                if (self && self->m_locationDataRefetchGeneration == generation)
                    self->setWaitingForLocationData(waiting);
            });
        },
        Dispatch::Priority::Utility);
}

void InspectorViewController::updateMapAnnotations()
{
    if (!m_mapViewBox)
        return;
    if (!m_mapController)
        m_mapController = new InspectorMapController(m_mapViewBox, [this] { return undoManager(); }, this);
    m_mapController->updateMapAnnotations(m_fetchedAssets ? *m_fetchedAssets : AssetList());
}

void InspectorViewController::registerLibraryObserver()
{
    const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary();
    if (!library)
        return;
    if (!m_libraryObserver) {
        m_libraryObserver = std::make_shared<LibraryObserver>(this, PHKeyword::fetchKeywords(PhotoLibraryManager::makeFetchOptions()));
        m_libraryObserver->setShown(m_assetsFetchResult);
    }
    library->registerChangeObserver(m_libraryObserver);
    m_observingLibrary = true;
}

void InspectorViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_mapViewBox->hide();
    refreshInspector(false);
    m_keywordTokenFieldController = std::make_unique<KeywordTokenFieldController>(m_keywordTokenField);
    m_keywordTokenFieldController->setDelegate(this);
    connectFields();
    view()->installEventFilter(this);
    if (PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite) == PHAuthorizationStatus::Authorized) {
        registerLibraryObserver();
        return;
    }
    // Changes are followed once access is granted; the question is asked again at each activation.
    m_didBecomeActiveObserver = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        if (PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite) != PHAuthorizationStatus::Authorized)
            return;
        registerLibraryObserver();
        disconnect(m_didBecomeActiveObserver);
        m_didBecomeActiveObserver = {};
    });
}

bool InspectorViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view()) {
        if (event->type() == QEvent::Show) {
            viewWillAppear();
            viewDidAppear();
        } else if (event->type() == QEvent::Hide) {
            m_appeared = false;
            closePopover();
        }
    }
    return ViewController::eventFilter(watched, event);
}

void InspectorViewController::viewWillAppear()
{
    refreshInspector(false);
}

void InspectorViewController::viewDidAppear()
{
    m_appeared = true;
    updateMapAnnotations();
}
