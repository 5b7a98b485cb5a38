#include "ui/presentation/HeaderViewController.h"

#include "library/CollectionAssetCollection.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

HeaderViewController::HeaderViewController(QObject* parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("HeaderViewController"));
}

HeaderViewController::~HeaderViewController()
{
    if (m_assetCollection)
        m_assetCollection->assetCollectionObservers().removeObject(this);
}

QWidget* HeaderViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("HeaderView"));
    view->setAutoFillBackground(true);
    view->setBackgroundRole(QPalette::Button);
    view->setMinimumHeight(38);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_titleLabel = new QLabel(view);
    m_titleLabel->setObjectName(QStringLiteral("albumTitle"));
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_subtitleLabel = new QLabel(view);
    m_subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_subtitleLabel);

    auto makeControl = [view](const QString& name, const QString& text, QMenu* menu) {
        auto* control = new QToolButton(view);
        control->setObjectName(name);
        control->setText(text);
        control->setMenu(menu);
        control->setPopupMode(QToolButton::InstantPopup);
        control->setCheckable(true);
        return control;
    };
    m_sortControl = makeControl(QStringLiteral("sortControl"), tr("Sort"), m_sortMenu);
    m_filterControl = makeControl(QStringLiteral("filterControl"), tr("Filter"), m_filterMenu);

    m_zoomSlider = new QSlider(Qt::Horizontal, view);
    m_zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    m_zoomSlider->setRange(0, 100);
    m_zoomSlider->setMaximumWidth(160);
    m_zoomSlider->setVisible(m_supportsZoom);
    m_zoomSlider->setValue(sliderValueForZoom(m_gridZoomValue));
    connect(m_zoomSlider, &QSlider::sliderMoved, this, [this] { zoomChanged(); });
    connect(m_zoomSlider, &QSlider::actionTriggered, this, [this] {
        // Clicks on the track and keys move the slider after this signal.
        QMetaObject::invokeMethod(this, [this] { zoomChanged(); }, Qt::QueuedConnection);
    });

    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->addLayout(texts, 1);
    layout->addWidget(m_zoomSlider);
    layout->addWidget(m_sortControl);
    layout->addWidget(m_filterControl);

    m_titleLabel->setText(m_albumTitle);
    m_subtitleLabel->setText(m_subtitle);
    m_filterControl->setChecked(m_filtering);
    return view;
}

void HeaderViewController::setMenus(QMenu* sortMenu, QMenu* filterMenu)
{
    m_sortMenu = sortMenu;
    m_filterMenu = filterMenu;
    if (m_sortControl)
        m_sortControl->setMenu(sortMenu);
    if (m_filterControl)
        m_filterControl->setMenu(filterMenu);
}

void HeaderViewController::setAssetCollection(const AssetCollectionPtr& collection)
{
    if (m_assetCollection)
        m_assetCollection->assetCollectionObservers().removeObject(this);
    disconnect(m_selectionObservation);
    m_assetCollection = collection;
    if (collection) {
        collection->assetCollectionObservers().addObject(this);
        m_selectionObservation =
            connect(collection.get(), &AssetCollection::selectionIndexesChanged, this, [this] { updateTexts(); });
    }
    updateTexts();
}

void HeaderViewController::assetCollectionDidChange(AssetCollection*, const PHFetchResultChangeDetails<PHAsset>*)
{
    updateTexts();
}

void HeaderViewController::updateTexts()
{
    const auto* album = dynamic_cast<const CollectionAssetCollection*>(m_assetCollection.get());
    m_albumTitle = album && album->collection() ? album->collection()->localizedTitle().value_or(QString()) : QString();
    if (!m_assetCollection) {
        m_subtitle.clear();
        m_filtering = false;
    } else {
        const int count = m_assetCollection->count();
        m_filtering = album && album->filterOptions().isFiltering();
        const auto& selection = m_assetCollection->selectionIndexes();
        if (selection && !selection->isEmpty())
            m_subtitle = tr("%1 items selected").arg(selection->count());
        else if (m_filtering)
            m_subtitle = tr("%1 filtered items").arg(count);
        else
            m_subtitle = tr("%1 items").arg(count);
    }
    if (m_titleLabel)
        m_titleLabel->setText(m_albumTitle);
    if (m_subtitleLabel)
        m_subtitleLabel->setText(m_subtitle);
    if (m_filterControl)
        m_filterControl->setChecked(m_filtering);
    emit textsChanged();
}

bool HeaderViewController::isFilterHighlighted() const { return m_filtering; }

void HeaderViewController::setSupportsZoom(bool supportsZoom)
{
    m_supportsZoom = supportsZoom;
    if (m_zoomSlider)
        m_zoomSlider->setVisible(supportsZoom);
}

int HeaderViewController::sliderValueForZoom(double zoom) { return zoom >= 0 ? int(qRound(100 * qMin(zoom, 1.0))) : 0; }

void HeaderViewController::setGridZoomValue(double value)
{
    m_gridZoomValue = value;
    if (m_zoomSlider)
        m_zoomSlider->setValue(sliderValueForZoom(value));
}

void HeaderViewController::zoomChanged()
{
    if (!m_zoomSlider)
        return;
    setGridZoomValue(m_zoomSlider->value() / 100.0);
    if (m_headerViewDelegate)
        m_headerViewDelegate->headerViewControllerDidChangeZoom(this);
}
