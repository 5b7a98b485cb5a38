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
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_typedText = text;
        if (m_pieces)
            completePiece(text);
    });
}

void KeywordTextField::setCompletesCommaSeparatedPieces(bool pieces)
{
    if (m_pieces || !pieces)
        return;
    m_pieces = true;
    // The line edit's own completion would replace every piece: the pieces get a completer the field drives itself.
    const QStringList completions = static_cast<QStringListModel*>(m_completer->model())->stringList();
    setCompleter(nullptr);
    m_completer = new QCompleter(this);
    m_completer->setModel(new QStringListModel(completions, m_completer));
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWidget(this);
    m_completer->popup()->installEventFilter(this);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& completion) { setText(withCompletion(completion)); });
}

QString KeywordTextField::withCompletion(const QString& completion) const
{
    // What stands before the piece being typed stays as typed.
    int start = int(text().lastIndexOf(QLatin1Char(','))) + 1;
    while (start < text().size() && (text().at(start) == QLatin1Char(' ') || text().at(start) == QLatin1Char('\t')))
        ++start;
    return text().left(start) + completion;
}

void KeywordTextField::completePiece(const QString& text)
{
    const bool deleted = m_deletedBackward;
    m_deletedBackward = false;
    int start = int(text.lastIndexOf(QLatin1Char(','))) + 1;
    while (start < text.size() && (text.at(start) == QLatin1Char(' ') || text.at(start) == QLatin1Char('\t')))
        ++start;
    const QString piece = text.mid(start);
    if (deleted || piece.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->setCompletionPrefix(piece);
    if (m_completer->completionCount() == 0) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->complete();
    m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
}

void KeywordTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_returnModifiers = event->modifiers();
    m_deletedBackward = event->key() == Qt::Key_Backspace;
    QLineEdit::keyPressEvent(event);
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
    if (m_pieces && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Up
        && key->key() != Qt::Key_Down && key->key() != Qt::Key_Escape) {
        // Typing goes on in the field while the list shows; the list follows the piece.
        keyPressEvent(key);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const QModelIndex current = popup->currentIndex();
    popup->hide();
    if (current.isValid()) {
        const QString completion = current.data(m_completer->completionRole()).toString();
        setText(m_pieces ? withCompletion(completion) : completion);
    }
    // Return once more, now that the list is closed: the field ends its edit and sends its action.
    QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
    QLineEdit::event(&again);
    return true;
}
