#include "app/placeholders/PlaceholderPresentations.h"

#include "app/placeholders/PlaceholderPane.h"

#include "ui/images/PhotoImageLoader.h"
#include "ui/images/PhotoImageView.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "itemviews/list/PhotoListViewController.h"
#include "library/AssetCollection.h"
#include "ui/presentation/ControlViewController.h"
#include "viewer/MainViewerViewController.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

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
        view->installEventFilter(this);
        return view;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view() && event->type() == QEvent::Show)
            publishShown();
        return ViewerPresentationController::eventFilter(watched, event);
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
        photos.resize(std::min(photos.size(), size_t(m_sides)));
        m_shown = std::move(photos);
        publishShown();
    }

    // What the user sees is what the viewer's commands and the inspector act on.
    void publishShown()
    {
        ViewerPresentationHost* viewer = presentationHost();
        if (viewer && isViewLoaded() && view()->isVisible())
            viewer->setSelectedAssets(m_shown);
    }

    int m_sides;
    std::vector<std::unique_ptr<PhotoImageLoader>> m_loaders;
    AssetList m_shown;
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
    MainViewerViewController::setLocationPaneMaker([](MainViewerViewController*) {
        return new PlaceholderControlPane(QObject::tr("Location"));
    });
    setViewerPresentationMaker(ViewerPresentation::Grid, [] { return new PhotoGridViewController; });
    setViewerPresentationMaker(ViewerPresentation::List, [] { return new PhotoListViewController; });
    setViewerPresentationMaker(ViewerPresentation::Single, [] { return new PlaceholderDetailViewController(1); });
    setViewerPresentationMaker(ViewerPresentation::Compare, [] { return new PlaceholderDetailViewController(2); });
}
