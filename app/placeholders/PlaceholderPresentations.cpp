#include "app/placeholders/PlaceholderPresentations.h"

#include "app/placeholders/PlaceholderPane.h"

#include "itemviews/MasterViewController.h"
#include "itemviews/detail/PhotoCompareViewController.h"
#include "itemviews/detail/PhotoSingleViewController.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "library/AssetCollection.h"
#include "viewer/ControlViewController.h"
#include "viewer/MainViewerViewController.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QListView>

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
    MainViewerViewController::setLocationPaneMaker([](MainViewerViewController*) {
        return new PlaceholderControlPane(QObject::tr("Location"));
    });
    setViewerPresentationMaker(ViewerPresentation::Grid, [] { return new PhotoGridViewController; });
    setViewerPresentationMaker(ViewerPresentation::List, [] { return new PlaceholderListViewController; });
    setViewerPresentationMaker(ViewerPresentation::Single, [] { return new PhotoSingleViewController; });
    setViewerPresentationMaker(ViewerPresentation::Compare, [] { return new PhotoCompareViewController; });
}
