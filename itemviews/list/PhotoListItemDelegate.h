#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <map>
#include <optional>
#include <tuple>

class PhotoListThumbnails;

// Paints the cells of the list, one column kind each: the thumbnail (cropped to fill, rounded corners, a
// placeholder when the photo has no image), the favourite heart and rating stars as the grid draws them, the
// keywords, the place names one per line and the location badge; title and date as plain text. A click on the
// heart or a star asks for the edit (when the collection accepts attribute edits). Nothing is read from the
// library here: values come from the model's cache, images from the row thumbnails.
class PhotoListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;
    static constexpr int kThumbnailInset = 4;
    static constexpr double kThumbnailCornerRadius = 4;
    static constexpr int kHeartSide = 16;
    static constexpr int kStarSide = 14;
    static constexpr int kStars = 5;

    explicit PhotoListItemDelegate(QObject* parent = nullptr);

    void setThumbnails(PhotoListThumbnails* thumbnails) { m_thumbnails = thumbnails; }
    void setAcceptsAssetAttributes(bool accepts) { m_acceptsAssetAttributes = accepts; }
    bool acceptsAssetAttributes() const { return m_acceptsAssetAttributes; }

    // Where the rating cell draws its heart and its stars (1 to 5), in the cell's coordinates.
    static QRect heartRect(const QRect& cell);
    static QRect starRect(const QRect& cell, int star);
    // The picture area of a thumbnail cell.
    static QRect thumbnailRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void favoriteClicked(int row);
    void ratingClicked(int row, int rating);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintThumbnail(QPainter& painter, const QRect& cell, const QModelIndex& index) const;
    void paintRating(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintLines(QPainter& painter, const QStyleOptionViewItem& option, const QString& text) const;
    void paintLocationBadge(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Draws a cell's shapes once per look (the key) and size into a pixmap, and copies that pixmap after.
    using LookKey = std::tuple<int, int, QRgb, int, int, qreal>;
    void paintCached(QPainter& painter, const QRect& cell, LookKey key,
                     const std::function<void(QPainter&, const QRect&)>& draw) const;

    PhotoListThumbnails* m_thumbnails = nullptr;
    mutable std::map<LookKey, QPixmap> m_looks;
    bool m_acceptsAssetAttributes = true;
};
