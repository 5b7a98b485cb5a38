/*
 * Turns mouse events over the grid into favourite and rating clicks, hover repaints, a rubber band
 * and double-click signals. A press settles what the gesture is, and the matching move and release
 * go by that, so a press on the heart or a star is kept from the item view until the button is up.
 * Vertical positions pass through contentY before they meet layout frames or the band, which keeps
 * both right while the grid is scrolled.
 */
#include "itemviews/grid/PhotoGridPointerInput.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCellGeometry.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"
#include "itemviews/grid/PhotoGridItemDelegate.h"

#include <QMouseEvent>

namespace G = PhotoGridCellGeometry;

PhotoGridPointerInput::PhotoGridPointerInput(PhotoGridCollectionView& view) : m_view(view) { }

bool PhotoGridPointerInput::press(QMouseEvent* event)
{
    m_press = Press::None;
    if (m_view.gridLayout() && m_view.itemModel() && event->button() == Qt::LeftButton) {
        const QPointF content(event->pos().x(), m_view.contentY(event->pos().y()));
        if (const std::optional<int> row = m_view.gridLayout()->indexAt(content)) {
            const QModelIndex index = m_view.itemModel()->index(*row);
            const QRectF frame = m_view.gridLayout()->itemFrame(*row);
            const G::Parts parts = m_view.gridDelegate()->cellParts(index, frame.size());
            // The parts are relative to the cell: a click at content (130, 250) in a frame
            // starting at (100, 200) is tested at (30, 50).
            const QPointF local = content - frame.topLeft();
            switch (G::hitTest(parts, local, false, QImage())) {
            case G::Hit::FavoriteButton:
                m_press = Press::Control;
                emit m_view.favoriteClicked(*row);
                event->accept();
                return false;
            case G::Hit::RatingIndicator:
                // When no star lies at this position, the press goes on below as an ordinary press
                // on the item.
                if (const std::optional<int> star = G::starAt(parts, local.x())) {
                    m_press = Press::Control;
                    // Clicking the star of the rating the photo has takes the rating away.
                    const int rating = index.data(AssetCollectionItemModel::StarRatingRole).toInt();
                    // With a rating of 3, star 3 sends 0 and star 4 sends 4.
                    emit m_view.ratingClicked(*row, *star == rating ? 0 : *star);
                    event->accept();
                    return false;
                }
                break;
            default: break;
            }
        }
    }
    const QModelIndex pressed = m_view.indexAt(event->pos());
    // Only a left press outside the items starts a band. The rectangle stays empty until the first
    // move.
    if (!pressed.isValid() && event->button() == Qt::LeftButton) {
        m_rubberBandOrigin = QPoint(event->pos().x(), m_view.contentY(event->pos().y()));
        m_rubberBand = QRect();
    }
    m_press = pressed.isValid() ? Press::Item : Press::None;
    return true;
}

bool PhotoGridPointerInput::move(QMouseEvent* event)
{
    // The view was not given this press, so a move passed on to it would have no press to belong
    // to.
    if (m_press == Press::Control)
        return false;
    // Hover follows the pointer only while no button is held, so a drag leaves the hovered row as
    // it was.
    if (event->buttons() == Qt::NoButton && m_view.gridLayout()) {
        const std::optional<int> row =
            m_view.gridLayout()->indexAt(QPointF(event->pos().x(), m_view.contentY(event->pos().y())));
        const int hovered = row.value_or(-1);
        if (hovered != m_hoveredRow) {
            // The row losing the hover is repainted too, or its empty heart and stars would stay
            // on screen.
            if (m_view.itemModel() && m_hoveredRow >= 0)
                m_view.viewport()->update(m_view.visualRect(m_view.itemModel()->index(m_hoveredRow)));
            m_hoveredRow = hovered;
            if (m_view.itemModel() && hovered >= 0)
                m_view.viewport()->update(m_view.visualRect(m_view.itemModel()->index(hovered)));
        }
    }
    if (m_rubberBandOrigin && (event->buttons() & Qt::LeftButton)) {
        // Normalized, so dragging up or to the left of the origin still gives a positive width and
        // height.
        m_rubberBand =
            QRect(*m_rubberBandOrigin, QPoint(event->pos().x(), m_view.contentY(event->pos().y()))).normalized();
        m_view.viewport()->update();
    }
    return true;
}

bool PhotoGridPointerInput::release(QMouseEvent*)
{
    // Read before the reset, since the result depends on how the gesture began.
    const bool wasControl = m_press == Press::Control;
    m_press = Press::None;
    if (m_rubberBandOrigin) {
        m_rubberBandOrigin.reset();
        m_rubberBand = QRect();
        m_view.viewport()->update();
    }
    return !wasControl;
}

void PhotoGridPointerInput::doubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = m_view.indexAt(event->pos());
    if (!index.isValid()) {
        emit m_view.doubleClicked(QModelIndex());
        emit m_view.photoDoubleClicked(-1);
        return;
    }
    // A photo already selected keeps the whole selection; an unselected one becomes the only
    // selected photo.
    if (m_view.selectionModel() && !m_view.selectionModel()->isSelected(index))
        m_view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    emit m_view.photoDoubleClicked(index.row());
}

void PhotoGridPointerInput::leave()
{
    if (m_hoveredRow >= 0 && m_view.itemModel())
        m_view.viewport()->update(m_view.visualRect(m_view.itemModel()->index(m_hoveredRow)));
    m_hoveredRow = -1;
}
