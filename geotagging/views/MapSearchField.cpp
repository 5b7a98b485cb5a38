/*
 * Routes a line edit's focus and key events to an optional delegate. Keys reach the line edit only
 * when the delegate declines them, so a Return it handles emits no returnPressed and therefore no
 * editingEnded.
 */
#include "geotagging/views/MapSearchField.h"

#include <QFocusEvent>
#include <QKeyEvent>

MapSearchField::MapSearchField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("searchField"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::returnPressed, this, &MapSearchField::editingEnded);
}

void MapSearchField::selectText()
{
    selectAll();
    if (m_delegate)
        m_delegate->textFieldDidSelectText(this);
}

void MapSearchField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_delegate)
        m_delegate->textFieldDidBecomeFirstResponder(this);
    // Tabbing into the field selects its text, as selecting it by command does.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectText();
}

// Asks the window for its focus widget because hasFocus() turns false once another window is
// active.
bool MapSearchField::isFirstResponder() const { return window() && window()->focusWidget() == this; }

void MapSearchField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit editingEnded();
}

void MapSearchField::keyPressEvent(QKeyEvent* event)
{
    QByteArray command;
    // Keypad keys carry KeypadModifier, so it counts as unmodified here; Shift+Up, by contrast,
    // goes straight to the line edit.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Up:
            command = "moveUp:";
            break;
        case Qt::Key_Down:
            command = "moveDown:";
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            command = "insertNewline:";
            break;
        default:
            break;
        }
    }
    // Without a delegate, or when it returns false, the key falls through to ordinary editing.
    if (!command.isEmpty() && m_delegate && m_delegate->doCommandBySelector(this, command)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
