#pragma once

#include <QElapsedTimer>
#include <QString>

class PhotoGridCollectionView;
class QKeyEvent;

// What keys do in the grid: Space shows the selected photo alone, Delete and Backspace remove or delete, the
// keyword hot keys and unused characters go up to the window, Home, End and the page keys scroll without changing
// the selection, and typed characters select by title.
class PhotoGridKeyInput {
public:
    explicit PhotoGridKeyInput(PhotoGridCollectionView& view);

    // False: the item view's own handling follows.
    bool keyPress(QKeyEvent* event);
    // Keys typed in quick succession extend one search by title prefix.
    void keyboardSearch(const QString& search);

private:
    PhotoGridCollectionView& m_view;
    QElapsedTimer m_sinceTypedKey;
    QString m_typed;
};
