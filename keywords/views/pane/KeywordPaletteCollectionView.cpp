/*
 * Gives the plain container widget its object name.
 */
#include "keywords/views/pane/KeywordPaletteCollectionView.h"

KeywordPaletteCollectionView::KeywordPaletteCollectionView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("collectionView"));
}
