/*
 * Turns typed text into keyword requests for the pane. Focus arriving in the field loads the
 * completion titles, and Return runs submit(), which splits the text, emits the result and then
 * schedules the clearing and the refocusing. m_enabled keeps a disabled item from emitting.
 */
#include "keywords/views/pane/KeywordPaletteTextFieldViewItem.h"

#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/views/pane/KeywordPaletteRules.h"
#include "ui/controls/KeywordTextField.h"
#include "platform/core/Dispatch.h"

#include <QEvent>

KeywordPaletteTextFieldViewItem::KeywordPaletteTextFieldViewItem(QWidget* parent)
    : QWidget(parent), m_field(new KeywordTextField(this))
{
    setObjectName(QStringLiteral("KeywordPaletteTextFieldViewItem"));
    m_field->setObjectName(QStringLiteral("keywordTextField"));
    m_field->setCompletesCommaSeparatedPieces(true);
    m_field->setPreselection(KeywordTextField::Preselection::First);
    m_field->setPlaceholderText(tr("Add Keywords", "Keyword palette: text field placeholder"));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &KeywordPaletteTextFieldViewItem::submit);
}

void KeywordPaletteTextFieldViewItem::setItemEnabled(bool enabled)
{
    m_enabled = enabled;
    m_field->setEnabled(enabled);
}

void KeywordPaletteTextFieldViewItem::resizeEvent(QResizeEvent*)
{
    const int height = m_field->sizeHint().height();
    // The field spans the full width and is centred vertically at its own hinted height: an item
    // 38 high with a hint of 22 puts it at y 8.
    m_field->setGeometry(0, (this->height() - height) / 2, width(), height);
}

bool KeywordPaletteTextFieldViewItem::eventFilter(QObject* watched, QEvent* event)
{
    // The completion candidates are read once as editing begins; titles added meanwhile come the next time.
    if (watched == m_field && event->type() == QEvent::FocusIn)
        m_field->setCompletions(KeywordPaletteManager::shared().knownKeywordTitles());
    // The event is only observed; passing it on lets the field still take the focus.
    return QWidget::eventFilter(watched, event);
}

void KeywordPaletteTextFieldViewItem::submit()
{
    const QStringList titles = KeywordPaletteRules::splitTypedKeywords(m_field->text());
    // returnPressed carries no modifiers, so they are asked from the field.
    const bool remove = m_field->returnModifiers().testFlag(Qt::ShiftModifier);
    if (m_enabled)
        emit addKeywordAction(titles, remove);
    // Also after an entry that changed nothing: the field empties and is ready again.
    QPointer<KeywordPaletteTextFieldViewItem> self(this);
    // Both steps may run after the item is destroyed; self then reads null and they do nothing.
    Dispatch::runOnMain([self] {
        if (!self)
            return;
        self->m_field->clear();
        Dispatch::runAfter(kRefocusDelayMs, [self] {
            if (self && self->m_field->window() && self->m_field->isVisible())
                self->m_field->setFocus(Qt::OtherFocusReason);
        });
    });
}
