#include "ui/controls/KeywordTextField.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

KeywordTextField::KeywordTextField(QWidget* parent)
    : QLineEdit(parent)
    , m_completer(new QCompleter(this))
{
    m_completer->setModel(new QStringListModel(m_completer));
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(m_completer);
    // Seen before the completer's own filter, which hands Return to the field before completing.
    m_completer->popup()->installEventFilter(this);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { m_typedText = text; });
}

void KeywordTextField::setCompletions(const QStringList& completions)
{
    static_cast<QStringListModel*>(m_completer->model())->setStringList(completions);
}

bool KeywordTextField::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* popup = m_completer->popup();
    if (watched != popup || event->type() != QEvent::KeyPress || !popup->isVisible())
        return QLineEdit::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Right) {
        popup->hide();
        setText(m_typedText);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const QModelIndex current = popup->currentIndex();
    popup->hide();
    if (current.isValid())
        setText(current.data(m_completer->completionRole()).toString());
    // Return once more, now that the list is closed: the field ends its edit and sends its action.
    QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
    QLineEdit::event(&again);
    return true;
}
