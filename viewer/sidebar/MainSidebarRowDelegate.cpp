/*
 * Draws header and collection rows: the style's item background, then an elided title, with an
 * icon before it on collection rows. The row kind read from the model chooses the layout. iconRect
 * and textRect hold the geometry that painting and the title editor share, so the editor opens
 * over the painted title. Symbols come from a cache of rendered pixmaps, while key photos are
 * asked for again at each paint of a row without a symbol.
 */
#include "viewer/sidebar/MainSidebarRowDelegate.h"

#include "viewer/sidebar/MainSidebarModel.h"

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kRowHeight = 26;
constexpr int kPrivacyRowHeight = 150;
constexpr int kIconMargin = 4;
constexpr int kTextGap = 6;
const QString kDefaultAlbumSymbol = QStringLiteral("photo");

MainSidebarModel::RowKind rowKind(const QModelIndex& index)
{
    return MainSidebarModel::RowKind(index.data(MainSidebarModel::RowKindRole).toInt());
}

} // namespace

MainSidebarRowDelegate::MainSidebarRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// Centres the icon vertically: in a row at (0, 0) of 200 by 26 pixels it sits at left 4, top (26 -
// 18) / 2 = 4.
QRect MainSidebarRowDelegate::iconRect(const QRect& rowRect)
{
    return QRect(rowRect.left() + kIconMargin, rowRect.top() + (rowRect.height() - kIconSize) / 2, kIconSize, kIconSize);
}

QRect MainSidebarRowDelegate::textRect(const QRect& rowRect)
{
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. For the same 200 pixel
    // row the icon ends at 21, the text starts at 28 and is 199 - 28 - 4 = 167 wide. A row too
    // narrow for text gets width 0, not a negative one.
    const int left = iconRect(rowRect).right() + 1 + kTextGap;
    return QRect(left, rowRect.top(), qMax(0, rowRect.right() - left - kIconMargin), rowRect.height());
}

QPixmap MainSidebarRowDelegate::symbolPixmap(const QString& name, const QSize& size, qreal devicePixelRatio) const
{
    QHash<QString, QPixmap>& cache = m_symbols;
    // The pixel ratio is part of the key, so screens of different density keep separate entries,
    // such as photo@18x18@2 beside photo@18x18@1. Entries are not evicted here.
    const QString key = QStringLiteral("%1@%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(devicePixelRatio);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QPixmap pixmap = QIcon(QStringLiteral(":/icons/%1.svg").arg(name)).pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

void MainSidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = rowKind(index);
    if (kind == MainSidebarModel::RowKind::Privacy)
        return; // the placeholder row shows its own widget
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // The style draws only the background and selection; the text and icon are painted below.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (kind == MainSidebarModel::RowKind::Header) {
        QFont font = opt.font;
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 0.9);
        painter->setFont(font);
        painter->setPen(opt.palette.color(group, QPalette::PlaceholderText));
        const QRect text = opt.rect.adjusted(kIconMargin, 0, -kIconMargin, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, text.width()));
        // This early return needs its own restore to balance the save above.
        painter->restore();
        return;
    }

    const QRect icon = iconRect(opt.rect);
    const QString symbol = index.data(MainSidebarModel::SymbolRole).toString();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap keyPhoto;
    // The source is asked only for rows without a symbol. A null answer falls through to the
    // default album symbol.
    if (symbol.isEmpty() && m_keyPhotoSource)
        keyPhoto = m_keyPhotoSource(index, icon.size());
    if (!keyPhoto.isNull()) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(icon), kIconCornerRadius, kIconCornerRadius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip rounds the photo's corners and is lifted again before the title is drawn.
        painter->setClipPath(rounded);
        painter->drawPixmap(icon, keyPhoto);
        painter->setClipping(false);
    } else {
        painter->drawPixmap(icon, symbolPixmap(symbol.isEmpty() ? kDefaultAlbumSymbol : symbol, icon.size(), ratio));
    }

    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect text = textRect(opt.rect);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, text.width()));
    painter->restore();
}

QSize MainSidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int height = rowKind(index) == MainSidebarModel::RowKind::Privacy ? kPrivacyRowHeight : kRowHeight;
    // A large font can outgrow the fixed height: a font height of 20 gives 28 pixels in place of
    // 26.
    return QSize(option.rect.width(), qMax(height, option.fontMetrics.height() + 8));
}

QWidget* MainSidebarRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("MainSidebarTitleEditor"));
    editor->setFrame(true);
    return editor;
}

void MainSidebarRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const
{
    // Starts two pixels left of the painted title and leaves two pixels free above and below.
    editor->setGeometry(textRect(option.rect).adjusted(-2, 2, 0, -2));
}
