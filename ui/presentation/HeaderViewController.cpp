/*
 * Builds the header above the photos and keeps its title, subtitle, filter mark and zoom slider in
 * step with the shown collection. The state lives in members, so collection, menus and zoom can be
 * set before the view exists; loadView() then fills the new widgets from them. Changes to the
 * collection's contents, selection or album all lead to updateTexts(). Zoom runs both ways:
 * setGridZoomValue() moves the slider silently, while a move by the user is stored first and then
 * reported to the delegate.
 */
#include "ui/presentation/HeaderViewController.h"

#include "library/CollectionAssetCollection.h"
#include "ui/controls/ToolbarMenuControl.h"
#include "ui/controls/ZoomSlider.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

HeaderViewController::HeaderViewController(QObject* parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("HeaderViewController"));
}

// The collection is shared and may outlive the header, so the header takes itself off its observer
// list. The Qt connections end by themselves, as this object is their context.
HeaderViewController::~HeaderViewController()
{
    if (m_assetCollection)
        m_assetCollection->assetCollectionObservers().removeObject(this);
}

// The widgets are children of the returned view, which has no parent here and passes to the
// caller. Until this has run the widget members are unset, which is why the setters check them.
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

    // Segmented controls of one segment that opens its menu; the filter's segment shows as chosen while filtering.
    auto makeControl = [view](const QString& name, const QString& text, const QString& symbol, QMenu* menu) {
        auto* control = new ToolbarMenuControl(view);
        control->setObjectName(name);
        // addSegment() returns an index, which segment() turns into the button to style.
        QToolButton* segment = control->segment(control->addSegment(QIcon(symbol), text, menu));
        segment->setText(text);
        segment->setCheckable(true);
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return control;
    };
    m_sortControl = makeControl(QStringLiteral("sortControl"), tr("Sort"),
                                QStringLiteral(":/icons/arrow.up.arrow.down.circle.svg"), m_sortMenu);
    m_filterControl = makeControl(QStringLiteral("filterControl"), tr("Filter"),
                                  QStringLiteral(":/icons/line.horizontal.3.decrease.circle.svg"), m_filterMenu);

    m_zoomSlider = new ZoomSlider(view);
    m_zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    m_zoomSlider->setRange(0, 100);
    m_zoomSlider->setMaximumWidth(160);
    m_zoomSlider->setVisible(m_supportsZoom);
    // Set before the signal is connected, so the starting value is not taken for a move by the
    // user.
    m_zoomSlider->setValue(sliderValueForZoom(m_gridZoomValue));
    // Every move the user makes (dragging, a click on the track, keys) arrives as the new value; values the header
    // sets itself do not count as the user's.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this] {
        if (!m_settingSlider)
            zoomChanged();
    });

    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->addLayout(texts, 1);
    layout->addWidget(m_zoomSlider);
    layout->addWidget(m_sortControl);
    layout->addWidget(m_filterControl);

    // The collection may have been set before the labels existed, so the texts worked out then are
    // shown now.
    m_titleLabel->setText(m_albumTitle);
    m_subtitleLabel->setText(m_subtitle);
    m_filterControl->segment(0)->setChecked(m_filtering);
    return view;
}

void HeaderViewController::setMenus(QMenu* sortMenu, QMenu* filterMenu)
{
    m_sortMenu = sortMenu;
    m_filterMenu = filterMenu;
    if (m_sortControl)
        m_sortControl->setMenu(sortMenu, 0);
    if (m_filterControl)
        m_filterControl->setMenu(filterMenu, 0);
}

// Leaves the old collection before taking the new one: once the member is replaced, the old
// observer list can no longer be reached, and the header would go on hearing from a collection it
// does not show. Null is allowed and empties the texts.
void HeaderViewController::setAssetCollection(const AssetCollectionPtr& collection)
{
    if (m_assetCollection)
        m_assetCollection->assetCollectionObservers().removeObject(this);
    disconnect(m_selectionObservation);
    disconnect(m_albumObservation);
    m_assetCollection = collection;
    if (collection) {
        collection->assetCollectionObservers().addObject(this);
        m_selectionObservation =
            connect(collection.get(), &AssetCollection::selectionIndexesChanged, this, [this] { updateTexts(); });
        // A renamed album (also by undo and redo) shows its new title.
        if (auto* album = qobject_cast<CollectionAssetCollection*>(collection.get()))
            m_albumObservation =
                connect(album, &CollectionAssetCollection::collectionObjectChanged, this, [this] { updateTexts(); });
    }
    updateTexts();
}

void HeaderViewController::assetCollectionDidChange(AssetCollection*, const PHFetchResultChangeDetails<PHAsset>*)
{
    updateTexts();
}

// A selection takes precedence over the filter in the subtitle: with 3 of 40 filtered photos
// selected it reads "3 items selected", and "40 filtered items" once nothing is selected. The
// filter segment stays checked in both cases. Collections without an album get an empty title. The
// signal is sent on every call, even when the texts are the same or there is no view yet.
void HeaderViewController::updateTexts()
{
    const PHAssetCollectionPtr album = albumOf(m_assetCollection.get());
    m_albumTitle = album ? album->localizedTitle().value_or(QString()) : QString();
    if (!m_assetCollection) {
        m_subtitle.clear();
        m_filtering = false;
    } else {
        const int count = m_assetCollection->count();
        const auto* albumCollection = qobject_cast<const CollectionAssetCollection*>(m_assetCollection.get());
        m_filtering = albumCollection && albumCollection->filterOptions().isFiltering();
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
        m_filterControl->segment(0)->setChecked(m_filtering);
    emit textsChanged();
}

bool HeaderViewController::isFilterHighlighted() const { return m_filtering; }

ToolbarMenuControl* HeaderViewController::sortControl() const { return m_sortControl; }

ToolbarMenuControl* HeaderViewController::filterControl() const { return m_filterControl; }

ZoomSlider* HeaderViewController::zoomSlider() const { return m_zoomSlider; }

void HeaderViewController::setSupportsZoom(bool supportsZoom)
{
    m_supportsZoom = supportsZoom;
    if (m_zoomSlider)
        m_zoomSlider->setVisible(supportsZoom);
}

// Maps zoom 0 to 1 onto the slider's 0 to 100: 0.374 gives 37, and 1.7 is capped at 100. Negative
// values give 0, and so does NaN, because it fails the comparison.
int HeaderViewController::sliderValueForZoom(double zoom) { return zoom >= 0 ? int(qRound(100 * qMin(zoom, 1.0))) : 0; }

void HeaderViewController::setGridZoomValue(double value)
{
    m_gridZoomValue = value;
    if (!m_zoomSlider)
        return;
    // setValue() emits valueChanged before it returns. Without the flag, a zoom of 0.374 would
    // come back from the slider as 0.37, replace the exact value and be reported to the delegate
    // as the user's doing.
    m_settingSlider = true;
    m_zoomSlider->setValue(sliderValueForZoom(value));
    m_settingSlider = false;
}

void HeaderViewController::zoomChanged()
{
    if (!m_zoomSlider)
        return;
    // Stored before the delegate is told, so the delegate can already read the new zoom from the
    // header. Slider value 37 becomes 0.37, which maps back to 37 and leaves the slider where the
    // user put it.
    setGridZoomValue(m_zoomSlider->value() / 100.0);
    if (m_headerViewDelegate)
        m_headerViewDelegate->headerViewControllerDidChangeZoom(this);
}
