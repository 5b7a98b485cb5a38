#include "ui/controls/EditableTextField.h"

#include <QKeyEvent>

EditableTextField::EditableTextField(QWidget* parent)
    : QLineEdit(parent)
{
    // The user's change is announced as edited before it is announced as changed.
    connect(this, &QLineEdit::textEdited, this, [this] { m_editing = true; });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_editing)
            m_valueBeforeEditing = text;
    });
    connect(this, &QLineEdit::editingFinished, this, &EditableTextField::endEdit);
}

void EditableTextField::endEdit()
{
    m_editing = false;
    m_valueBeforeEditing = text();
}

void EditableTextField::focusInEvent(QFocusEvent* event)
{
    if (!m_editing)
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
    m_editing = false;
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
    // Copying and selecting are commands, not typing: they act on the field as they would from a menu.
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
        return;
    }
    event->ignore();
}
