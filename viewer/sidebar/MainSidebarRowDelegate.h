#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

// Paints the sidebar's rows without a widget per row: group rows as small headings, collection rows as an icon and
// a title. The icon is the symbol of the collection's kind, or for albums a rounded square of the album's key
// photo (from the key-photo source; the default album symbol until it has one). Editing a title uses a line edit.
class MainSidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The key photo of the album at the index, cropped to a square of the given size; null while none is ready.
    using KeyPhotoSource = std::function<QPixmap(const QModelIndex& index, const QSize& size)>;

    explicit MainSidebarRowDelegate(QObject* parent = nullptr);

    void setKeyPhotoSource(KeyPhotoSource source) { m_keyPhotoSource = std::move(source); }

    static constexpr int kIconSize = 18;
    static constexpr qreal kIconCornerRadius = 4.0;
    // The rectangle of a row's icon, for painting and for the tests.
    static QRect iconRect(const QRect& rowRect);
    static QRect textRect(const QRect& rowRect);
    // The bundled symbol image, rendered once per symbol and size.
    QPixmap symbolPixmap(const QString& name, const QSize& size, qreal devicePixelRatio) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    KeyPhotoSource m_keyPhotoSource;
    mutable QHash<QString, QPixmap> m_symbols;
};
