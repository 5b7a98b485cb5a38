#pragma once

#include "itemviews/grid/PhotoGridCellGeometry.h"
#include "itemviews/grid/PhotoGridTextField.h"

#include <QAbstractItemDelegate>
#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QStaticText>

#include <memory>

class PhotoGridThumbnails;

// Paints one grid cell: the selection frame, the thumbnail (or a placeholder when the photo has no image), the video
// and location badges, the favourite button and the rating stars, and the title on up to two lines. Nothing is
// read from the library here: the row's values come from the model's cache and the image from the thumbnails.
class PhotoGridItemDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    explicit PhotoGridItemDelegate(QObject* parent = nullptr);

    void setThumbnails(PhotoGridThumbnails* thumbnails) { m_thumbnails = thumbnails; }
    // Whether the shown collection lets the user change favourites and ratings.
    void setAcceptsAssetAttributes(bool accepts) { m_acceptsAssetAttributes = accepts; }
    bool acceptsAssetAttributes() const { return m_acceptsAssetAttributes; }
    // Whether titles are shown (collections that cannot provide clean titles show none).
    void setShowsTitles(bool shows) { m_showsTitles = shows; }
    void setTitleFont(const QFont& font);

    struct Cell {
        QRectF frame;        // in the painter's coordinates
        bool selected = false;
        bool hovered = false; // the empty heart and stars show only on a hovered or selected cell
    };
    void paintCell(QPainter& painter, const Cell& cell, const QModelIndex& index) const;
    // Where the parts of the row's cell sit, in the cell's coordinates: what is painted is what a click hits.
    PhotoGridCellGeometry::Parts cellParts(const QModelIndex& index, QSizeF cellSize) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    enum class Badge { Video, Location, HeartEmpty, HeartFull, StarEmpty, StarFull, Placeholder };
    const QPixmap& badge(Badge kind, double side, double devicePixelRatio) const;
    const QStaticText& staticLine(const QString& line) const;
    void paintTitle(QPainter& painter, const QRectF& rect, const QString& title) const;

    PhotoGridThumbnails* m_thumbnails = nullptr;
    bool m_acceptsAssetAttributes = true;
    bool m_showsTitles = true;
    std::unique_ptr<PhotoGridTextField> m_titleField;
    mutable QCache<QString, QStaticText> m_lines;
    mutable QHash<quint64, QPixmap> m_badges;
};
