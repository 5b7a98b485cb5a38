/*
 * Supplies album key photos to the sidebar's painting without blocking it. A paint that finds no
 * entry only notes the album's identifier; a zero timer then starts a lookup for the noted albums
 * still in view, and the asset found goes to an image loader whose result triggers a repaint. The
 * entry in m_entries is the shared state of these steps: it exists from the start of the lookup,
 * and removing it makes late answers fall away. Entries are touched on the main thread, with just
 * the asset fetch running elsewhere.
 */
#include "viewer/sidebar/MainSidebarKeyPhotos.h"

#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHAsset.h"
#include "ui/images/PhotoImageLoader.h"
#include "ui/images/PhotoImageView.h"
#include "viewer/sidebar/MainSidebarModel.h"
#include "viewer/sidebar/MainSidebarTree.h"

#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

// One album's progress from lookup to finished pixmap. The loader is declared after the view it
// was given, so it is destroyed first.
struct MainSidebarKeyPhotos::Entry {
    std::unique_ptr<PhotoImageView> imageView;
    std::unique_ptr<PhotoImageLoader> imageLoader; // none when nothing is loading
    QPixmap pixmap;
    bool hasNoKeyPhoto = false;
    bool lookingUp = false; // its key photo is being looked up
};

// The view becomes the QObject parent and so deletes this object; m_view is a QPointer because it
// can turn null before that happens.
MainSidebarKeyPhotos::MainSidebarKeyPhotos(QTreeView* view, MainSidebarModel* model)
    : QObject(view), m_view(view), m_model(model)
{
    // Scrolling, expanding and collapsing change which rows are visible.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &MainSidebarKeyPhotos::cancelHiddenRequests);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MainSidebarKeyPhotos::cancelHiddenRequests);
    connect(model, &QAbstractItemModel::modelReset, this, &MainSidebarKeyPhotos::clear);
}

MainSidebarKeyPhotos::~MainSidebarKeyPhotos() = default;

QPixmap MainSidebarKeyPhotos::keyPhoto(const QModelIndex& index, const QSize& size)
{
    const QString identifier = index.data(MainSidebarModel::CollectionIdentifierRole).toString();
    if (identifier.isEmpty())
        return {};
    // Loads started later use the size asked for last. A pixmap already stored is returned
    // unscaled, whatever size is passed.
    m_size = size;
    const auto found = m_entries.constFind(identifier);
    // An entry in any state ends the search. Its pixmap is null while the photo is on its way or
    // when the album has none, and neither case starts another lookup.
    if (found != m_entries.constEnd())
        return (*found)->pixmap;
    m_requested.insert(identifier);
    // One timer serves a whole paint pass: twelve new albums painted together give twelve
    // identifiers in the set and a single call of startRequested.
    if (!m_startScheduled) {
        m_startScheduled = true;
        QTimer::singleShot(0, this, &MainSidebarKeyPhotos::startRequested);
    }
    return {};
}

bool MainSidebarKeyPhotos::isLoading(const QString& collectionIdentifier) const
{
    const auto found = m_entries.constFind(collectionIdentifier);
    return found != m_entries.constEnd()
        && ((*found)->lookingUp || ((*found)->imageLoader && (*found)->imageLoader->imageRequestID()));
}

void MainSidebarKeyPhotos::clear()
{
    // A timer already scheduled is left to run: it finds an empty set, or the identifiers noted
    // since.
    ++m_generation;
    m_entries.clear();
    m_requested.clear();
}

void MainSidebarKeyPhotos::forget(const QString& collectionIdentifier)
{
    m_entries.remove(collectionIdentifier);
}

void MainSidebarKeyPhotos::startRequested()
{
    // The flag and the set are reset before any early return, so the next paint can schedule a new
    // round.
    m_startScheduled = false;
    const QSet<QString> requested = std::exchange(m_requested, {});
    const auto& topLevelItems = m_model->topLevelItems();
    if (!topLevelItems || !m_view)
        return;
    const QSet<QString> visible = visibleCollectionIdentifiers();
    PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
    options.setSortDescriptors({PHSortDescriptor{QStringLiteral("creationDate"), true}});
    for (const QString& identifier : requested) {
        // A row may have been scrolled away since it was painted. It gets no entry here, so it
        // asks again when it is next painted.
        if (m_entries.contains(identifier) || !visible.contains(identifier))
            continue;
        // The item is searched for by identifier at this point because the tree may have been
        // replaced since the paint; a pointer kept from then could dangle.
        const MainSidebarItem* item = MainSidebarTree::itemWithLocalIdentifier(*topLevelItems, identifier);
        const auto album = item && item->value() ? item->value()->asAssetCollection() : nullptr;
        if (!album)
            continue;
        auto entry = std::make_shared<Entry>();
        entry->lookingUp = true;
        // The entry goes in before the lookup starts, so repaints in the meantime find it and do
        // not ask twice.
        m_entries.insert(identifier, entry);
        // The album's first photo by date is looked up off the main thread; the answer counts only while the
        // entry is still the album's (forget() drops it) and the key photos were not all forgotten since.
        std::weak_ptr<Entry> weakEntry = entry;
        QPointer<MainSidebarKeyPhotos> self = this;
        const quint64 generation = m_generation;
        Dispatch::runOnGlobal([album, options, weakEntry, self, generation] {
            PHAssetPtr keyAsset = PHAsset::fetchKeyAssets(*album, options).firstObject();
            Dispatch::runOnMain([keyAsset = std::move(keyAsset), weakEntry, self, generation] {
                const auto shown = weakEntry.lock();
                if (!self || !shown || self->m_generation != generation)
                    return;
                shown->lookingUp = false;
                self->startLoading(shown, keyAsset);
            });
        });
    }
}

void MainSidebarKeyPhotos::startLoading(const std::shared_ptr<Entry>& entry, const PHAssetPtr& keyAsset)
{
    // The entry stays with its null pixmap, which keeps the album from being looked up again until
    // forget() or clear() removes it.
    if (!keyAsset) {
        entry->hasNoKeyPhoto = true;
        return;
    }
    entry->imageView = std::make_unique<PhotoImageView>();
    entry->imageView->resize(m_size);
    entry->imageLoader = std::make_unique<PhotoImageLoader>(entry->imageView.get());
    // The entry owns the view and the loader, and their callbacks hold it weakly. A strong
    // reference would form a cycle and keep the entry alive after its removal from m_entries.
    std::weak_ptr<Entry> weakEntry = entry;
    QPointer<QTreeView> view = m_view;
    connect(entry->imageView.get(), &PhotoImageView::imageChanged, this, [weakEntry, view] {
        const auto shown = weakEntry.lock();
        if (!shown || !shown->imageView)
            return;
        shown->pixmap = QPixmap::fromImage(shown->imageView->image());
        // The repaint makes the row call keyPhoto again, which now returns the new pixmap.
        if (view)
            view->viewport()->update();
    });
    entry->imageLoader->loadImage(keyAsset, true, std::nullopt, true, [weakEntry](bool) {
        // Without a loader the entry counts as finished, so cancelHiddenRequests keeps it when the
        // row scrolls away.
        if (const auto done = weakEntry.lock())
            done->imageLoader.reset();
    });
}

QSet<QString> MainSidebarKeyPhotos::visibleCollectionIdentifiers() const
{
    QSet<QString> identifiers;
    if (!m_view)
        return identifiers;
    const QRect area = m_view->viewport()->rect();
    for (QModelIndex index = m_view->indexAt(QPoint(1, 1)); index.isValid(); index = m_view->indexBelow(index)) {
        // A partly visible last row counts. In a viewport 100 high with rows of 24, the tops 0,
        // 24, 48, 72 and 96 are taken, and 120 ends the walk.
        if (m_view->visualRect(index).top() > area.bottom())
            break;
        const QString identifier = index.data(MainSidebarModel::CollectionIdentifierRole).toString();
        if (!identifier.isEmpty())
            identifiers.insert(identifier);
    }
    return identifiers;
}

// An erased album asks again once its row is painted. Entries still in their lookup have no loader
// yet and are kept.
void MainSidebarKeyPhotos::cancelHiddenRequests()
{
    const QSet<QString> visible = visibleCollectionIdentifiers();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Finished key photos stay; running requests of rows out of sight are dropped (destroying cancels).
        if ((*it)->imageLoader && !visible.contains(it.key()))
            it = m_entries.erase(it);
        else
            ++it;
    }
}
