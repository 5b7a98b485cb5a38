#pragma once

#include "keywords/palettes/KeywordPalette.h"

#include <QPointer>
#include <QWidget>

class ActionButton;
class QComboBox;

// The palette pop-up of the palette pane: lists the stored palettes by name, switches the pane to the chosen one
// (also Alt+"," for the previous and Alt+"." for the next, wrapping) and opens the palettes editor as a sheet.
class KeywordPaletteMenuViewItem : public QWidget {
    Q_OBJECT
public:
    explicit KeywordPaletteMenuViewItem(QWidget* parent = nullptr);
    ~KeywordPaletteMenuViewItem() override;

    QComboBox* menuButton() const { return m_menuButton; }
    ActionButton* manageButton() const { return m_manageButton; }

    // The palettes as the store has them now.
    void reloadPalettes();
    const KeywordPaletteList& palettes() const { return m_palettes; }
    const KeywordPalettePtr& keywordPalette() const { return m_keywordPalette; }
    // Shows the pane's palette in the pop-up (nothing chosen when it is not among the stored ones).
    void setKeywordPalette(const KeywordPalettePtr& palette);

    // Opens the palettes editor with this item's palette shown first.
    void managePalettes();

signals:
    // The user chose a palette (with the pop-up, its keys, or in the editor that just closed).
    void paletteChosen(const KeywordPalettePtr& palette);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectPalette(int index);
    // After the editor closed: the pop-up lists the stored palettes again and shows the one the editor had chosen.
    void editorDidClose(const KeywordPalettePtr& chosen);

    QComboBox* m_menuButton;
    ActionButton* m_manageButton;
    KeywordPaletteList m_palettes;
    KeywordPalettePtr m_keywordPalette;
};
