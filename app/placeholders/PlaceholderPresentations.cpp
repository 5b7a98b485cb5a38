#include "app/placeholders/PlaceholderPresentations.h"

#include "app/placeholders/PlaceholderPane.h"

#include "geotagging/views/LocationControlViewController.h"

#include "itemviews/MasterViewController.h"
#include "itemviews/PhotoImageLoader.h"
#include "itemviews/PhotoImageView.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "library/AssetCollection.h"
#include "viewer/ControlViewController.h"
#include "viewer/MainViewerViewController.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The collection's photos by title (the file name when untitled), one row each.
class CollectionListModel : public QAbstractListModel {
public:
    void setCollection(const AssetCollectionPtr& collection)
    {
        beginResetModel();
        m_collection = collection;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() || !m_collection ? 0 : m_collection->count();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !m_collection)
            return {};
        const PHAssetPtr asset = m_collection->asset(index.row());
        return asset ? asset->title().value_or(asset->originalFilename().value_or(QString())) : QString();
    }

private:
    AssetCollectionPtr m_collection;
};

class PlaceholderListViewController : public MasterViewController, public AssetCollectionObserver {
public:

    void assetCollectionDidChange(AssetCollection*, const PHFetchResultChangeDetails<PHAsset>*) override
    {
        m_model.setCollection(assetCollection());
        mirrorSelection();
    }

protected:
    QWidget* loadView() override
    {
        m_list = new QListView;
        m_list->setObjectName(QStringLiteral("placeholderPhotoList"));
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_list->setUniformItemSizes(true);
        m_list->setModel(&m_model);
        connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { publishSelection(); });
        connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
            if (MainViewerViewController* viewer = mainViewerViewController())
                viewer->doubleClickPhoto(index.row());
        });
        return m_list;
    }
    void assetCollectionWillChange() override
    {
        if (assetCollection()) {
            assetCollection()->assetCollectionObservers().removeObject(this);
            disconnect(assetCollection().get(), nullptr, this, nullptr);
        }
    }
    void assetCollectionDidChange() override
    {
        m_model.setCollection(assetCollection());
        if (const AssetCollectionPtr collection = assetCollection()) {
            collection->assetCollectionObservers().addObject(this);
            connect(collection.get(), &AssetCollection::selectionIndexesChanged, this, [this] { mirrorSelection(); });
        }
        mirrorSelection();
    }

private:
    void mirrorSelection()
    {
        if (!m_list || !assetCollection())
            return;
        m_mirroring = true;
        QItemSelection selection;
        for (int index : assetCollection()->selectionIndexes().value_or(IndexSet()))
            selection.select(m_model.index(index), m_model.index(index));
        m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        m_mirroring = false;
    }
    void publishSelection()
    {
        const AssetCollectionPtr collection = assetCollection();
        if (m_mirroring || !collection)
            return;
        IndexSet indexes;
        for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
            indexes.add(index.row());
        collection->setSelectionIndexes(indexes);
        if (MainViewerViewController* viewer = mainViewerViewController())
            viewer->setSelectedAssets(collection->selectedAssets());
    }

    CollectionListModel m_model;
    QPointer<QListView> m_list;
    bool m_mirroring = false;
};

// The selected photo (or the first two, for compare) at the size of the pane.
class PlaceholderDetailViewController : public ViewerPresentationController {
public:
    explicit PlaceholderDetailViewController(int sides) : m_sides(sides) { }

protected:
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        auto* layout = new QHBoxLayout(view);
        for (int side = 0; side < m_sides; ++side) {
            auto* image = new PhotoImageView(view);
            image->setScalesUp(false);
            image->setObjectName(QStringLiteral("detailImage%1").arg(side));
            layout->addWidget(image);
            m_loaders.push_back(std::make_unique<PhotoImageLoader>(image));
        }
        return view;
    }
    void assetCollectionWillChange() override
    {
        if (assetCollection())
            disconnect(assetCollection().get(), nullptr, this, nullptr);
    }
    void assetCollectionDidChange() override
    {
        if (const AssetCollectionPtr collection = assetCollection())
            connect(collection.get(), &AssetCollection::selectionIndexesChanged, this, [this] { load(); });
        load();
    }

private:
    void load()
    {
        view();
        const AssetCollectionPtr collection = assetCollection();
        AssetList photos = collection ? collection->selectedAssets() : AssetList();
        // Too few selected: the collection's first photos fill the free sides.
        for (int index = 0; collection && int(photos.size()) < m_sides && index < collection->count(); ++index) {
            const PHAssetPtr candidate = collection->asset(index);
            const bool taken = std::any_of(photos.begin(), photos.end(),
                                           [&](const PHAssetPtr& photo) { return photo->isEqual(*candidate); });
            if (!taken)
                photos.push_back(candidate);
        }
        for (int side = 0; side < m_sides; ++side)
            m_loaders[size_t(side)]->loadImage(side < int(photos.size()) ? photos[size_t(side)] : nullptr, false,
                                               QSize(1600, 1600), true);
    }

    int m_sides;
    std::vector<std::unique_ptr<PhotoImageLoader>> m_loaders;
};

// A control pane that only names itself, at a pane's usual height.
class PlaceholderControlPane : public ControlViewController {
public:
    explicit PlaceholderControlPane(QString name) : m_name(std::move(name)) { }

protected:
    QWidget* loadView() override
    {
        QWidget* pane = makePlaceholderPane(m_name);
        pane->setMinimumHeight(80);
        pane->setMaximumHeight(160);
        return pane;
    }

private:
    QString m_name;
};

} // namespace

void registerPlaceholderPresentations()
{
    MainViewerViewController::setKeywordPaneMaker([](MainViewerViewController*) {
        return new PlaceholderControlPane(QObject::tr("Keyword Palette"));
    });
    MainViewerViewController::setLocationPaneMaker([](MainViewerViewController* viewer) {
        auto* pane = new LocationControlViewController;
        pane->setMainViewerViewController(viewer);
        return pane;
    });
    setViewerPresentationMaker(ViewerPresentation::Grid, [] { return new PhotoGridViewController; });
    setViewerPresentationMaker(ViewerPresentation::List, [] { return new PlaceholderListViewController; });
    setViewerPresentationMaker(ViewerPresentation::Single, [] { return new PlaceholderDetailViewController(1); });
    setViewerPresentationMaker(ViewerPresentation::Compare, [] { return new PlaceholderDetailViewController(2); });
}
