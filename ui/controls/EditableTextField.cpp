#include "ui/controls/EditableTextField.h"

#include <QKeyEvent>

EditableTextField::EditableTextField(QWidget* parent)
    : QLineEdit(parent)
{
}

void EditableTextField::focusInEvent(QFocusEvent* event)
{
    m_valueBeforeEditing = text();
    QLineEdit::focusInEvent(event);
}

void EditableTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The old value is back before focus leaves, so whoever listens for the end of the edit sees no change.
    setText(m_valueBeforeEditing);
    clearFocus();
    event->accept();
}

SelectableTextField::SelectableTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setFrame(false);
}

void SelectableTextField::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}
