#pragma once

#include "keywords/views/pane/KeywordPaletteRules.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class KeywordPaletteButton;

// One keyword of the shown palette: its button, the key equivalent of its position (the first eight) and the
// state the selected photos give it. A click (or the key equivalent) asks the pane to add the keyword, with Shift
// held to remove it.
class KeywordPaletteKeywordViewItem : public QWidget {
    Q_OBJECT
public:
    explicit KeywordPaletteKeywordViewItem(QWidget* parent = nullptr);

    KeywordPaletteButton* keywordButton() const { return m_button; }

    const std::optional<int>& indexPath() const { return m_index; }
    // Sets the key equivalent: "1" to "8" for the first eight items, none from the ninth on or without an index.
    void setIndexPath(const std::optional<int>& item);
    const std::optional<QString>& keyword() const { return m_keyword; }
    // The button takes it as its title.
    void setKeyword(const std::optional<QString>& keyword);
    void setItemEnabled(bool enabled);
    KeywordState keywordState() const;
    void setKeywordState(KeywordState state);
    // The modifiers held now: the button shows its shortcut while its own modifier is among them.
    void showShortcutForModifiers(Qt::KeyboardModifiers modifiers);

signals:
    // The button was pressed; `remove` when Shift was held, `byKeyEquivalent` when its key equivalent pressed it.
    void toggleKeywordAction(const QString& keyword, bool remove, bool byKeyEquivalent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KeywordPaletteButton* m_button;
    std::optional<int> m_index;
    std::optional<QString> m_keyword;
};
