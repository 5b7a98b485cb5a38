#pragma once

#include "keywords/views/pane/KeywordPaletteRules.h"

#include <QPushButton>

#include <optional>

class QKeyEvent;

// A keyword button of the palette pane: the accent colour when the selected photos all (on) or partly (mixed)
// carry its keyword, a "-" at its left edge when mixed, and its shortcut right-aligned while the modifier is held.
// Its key equivalent answers with the normal modifiers and, failing that, with the alternate ones.
class KeywordPaletteButton : public QPushButton {
    Q_OBJECT
public:
    explicit KeywordPaletteButton(QWidget* parent = nullptr);

    KeywordState keywordState() const { return m_keywordState; }
    void setKeywordState(KeywordState state);

    const std::optional<QString>& keyboardShortcutString() const { return m_keyboardShortcutString; }
    void setKeyboardShortcutString(const std::optional<QString>& text);

    // Empty: no key equivalent.
    const QString& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key) { m_keyEquivalent = key; }
    Qt::KeyboardModifiers keyEquivalentModifierMask() const { return m_mask; }
    void setKeyEquivalentModifierMask(Qt::KeyboardModifiers mask) { m_mask = mask; }
    Qt::KeyboardModifiers alternateKeyEquivalentModifierMask() const { return m_alternateMask; }
    void setAlternateKeyEquivalentModifierMask(Qt::KeyboardModifiers mask) { m_alternateMask = mask; }

    // Clicks the button when the key press is its key equivalent with either mask; true when it did. While the
    // click's action runs isPerformingKeyEquivalent() is true.
    bool performKeyEquivalent(const QKeyEvent& event);
    bool isPerformingKeyEquivalent() const { return m_isPerformingKeyEquivalent; }
    // The modifiers held when the button was last pressed, by the mouse or by its key equivalent.
    Qt::KeyboardModifiers activationModifiers() const { return m_activationModifiers; }

    // Where the last paint put the title, the shortcut and the dash (empty when not drawn), for the look tests.
    QRect titleRect() const { return m_titleRect; }
    QRect shortcutRect() const { return m_shortcutRect; }
    QRect dashRect() const { return m_dashRect; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool matches(const QKeyEvent& event, Qt::KeyboardModifiers mask) const;

    KeywordState m_keywordState = KeywordState::Off;
    std::optional<QString> m_keyboardShortcutString;
    QString m_keyEquivalent;
    Qt::KeyboardModifiers m_mask;
    Qt::KeyboardModifiers m_alternateMask;
    bool m_isPerformingKeyEquivalent = false;
    Qt::KeyboardModifiers m_activationModifiers;
    QRect m_titleRect;
    QRect m_shortcutRect;
    QRect m_dashRect;
};
