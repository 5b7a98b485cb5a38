/*
 * Binds one keyword and its position to a button and reports presses as toggleKeywordAction. The
 * position decides the key equivalent, which in turn decides whether showShortcutForModifiers has
 * anything to show. The state is kept in the button alone, and the button fills the whole item.
 */
#include "keywords/views/pane/KeywordPaletteKeywordViewItem.h"

#include "keywords/views/pane/KeywordPaletteButton.h"


KeywordPaletteKeywordViewItem::KeywordPaletteKeywordViewItem(QWidget* parent)
    : QWidget(parent), m_button(new KeywordPaletteButton(this))
{
    setObjectName(QStringLiteral("KeywordPaletteKeywordViewItem"));
    connect(m_button, &QPushButton::clicked, this, [this] {
        // An item without a keyword stays silent when pressed.
        if (!m_keyword)
            return;
        // Read from the button's stored modifiers, which cover a click by mouse and one by key
        // equivalent alike.
        const bool remove = m_button->activationModifiers().testFlag(Qt::ShiftModifier);
        emit toggleKeywordAction(*m_keyword, remove, m_button->isPerformingKeyEquivalent());
    });
}

void KeywordPaletteKeywordViewItem::setIndexPath(const std::optional<int>& item)
{
    m_index = item;
    const std::optional<QString> key = item ? KeywordPaletteRules::keyEquivalentForItem(*item) : std::nullopt;
    // An empty key makes performKeyEquivalent refuse, so items from the ninth on do not answer to
    // digits.
    m_button->setKeyEquivalent(key.value_or(QString()));
    m_button->setKeyEquivalentModifierMask(key ? KeywordPaletteRules::kKeyEquivalentModifiers : Qt::NoModifier);
    m_button->setAlternateKeyEquivalentModifierMask(key ? KeywordPaletteRules::kAlternateKeyEquivalentModifiers
                                                        : Qt::NoModifier);
    // Otherwise the shortcut of the former position would stay drawn.
    if (!key)
        m_button->setKeyboardShortcutString(std::nullopt);
}

void KeywordPaletteKeywordViewItem::setKeyword(const std::optional<QString>& keyword)
{
    m_keyword = keyword;
    m_button->setText(keyword.value_or(QString()));
    m_button->setToolTip(keyword.value_or(QString()));
}

void KeywordPaletteKeywordViewItem::setItemEnabled(bool enabled)
{
    m_button->setEnabled(enabled);
    if (!enabled)
        m_button->setKeyboardShortcutString(std::nullopt);
}

KeywordState KeywordPaletteKeywordViewItem::keywordState() const { return m_button->keywordState(); }

void KeywordPaletteKeywordViewItem::setKeywordState(KeywordState state) { m_button->setKeywordState(state); }

void KeywordPaletteKeywordViewItem::showShortcutForModifiers(Qt::KeyboardModifiers modifiers)
{
    // Cleared first, so the early return below leaves no shortcut behind.
    m_button->setKeyboardShortcutString(std::nullopt);
    const QString& key = m_button->keyEquivalent();
    if (key.isEmpty() || !m_button->isEnabled() || !(modifiers & KeywordPaletteRules::kKeyEquivalentModifiers))
        return;
    Qt::KeyboardModifiers shown = m_button->keyEquivalentModifierMask();
    // Shift only extends a shortcut that Alt has already brought up; Shift alone fails the test
    // above.
    if (modifiers & Qt::ShiftModifier)
        shown |= Qt::ShiftModifier;
    m_button->setKeyboardShortcutString(KeywordPaletteRules::shortcutString(shown, key));
}

void KeywordPaletteKeywordViewItem::resizeEvent(QResizeEvent*)
{
    m_button->setGeometry(rect());
}
