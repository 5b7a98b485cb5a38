#pragma once

#include "keywords/palettes/KeywordPalette.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <set>

class ReorderListWidget;

// The keyword table of the palettes editor: the keywords of the one selected palette (add an empty row and type it,
// remove the first selected, reorder by dragging). Each keyword is typed with completion from the library's
// keyword titles; a keyword emptied while typing is dropped as the edit ends. Every change replaces the palette's
// keyword list at once.
class KeywordPaletteTableController : public QObject {
    Q_OBJECT
public:
    explicit KeywordPaletteTableController(ReorderListWidget* tableView, QObject* parent = nullptr);

    // Loads the completion candidates once (the library's titles).
    void prepareTable();
    const QStringList& knownKeywordTitles() const { return m_knownKeywordTitles; }
    // The palette whose keywords are shown; none when not exactly one palette is selected.
    void setPalette(const KeywordPalettePtr& palette);
    const KeywordPalettePtr& palette() const { return m_palette; }

    void add();
    void remove();
    void rowsDropped(const std::set<int>& rows, int dropRow);
    ReorderListWidget* tableView() const;

private:
    void reload();
    void commit(int row, const QString& text);
    void selectRowAndEdit(int row);

    QPointer<ReorderListWidget> m_tableView;
    KeywordPalettePtr m_palette;
    QStringList m_knownKeywordTitles;
    bool m_reloading = false;
};
