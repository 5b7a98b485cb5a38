#pragma once

#include <QWidget>

// The content of the palette pane's scroll area: its items sit where the palette layout put them, and it is
// always exactly as large as that layout's content.
class KeywordPaletteCollectionView : public QWidget {
    Q_OBJECT
public:
    explicit KeywordPaletteCollectionView(QWidget* parent = nullptr);
};
