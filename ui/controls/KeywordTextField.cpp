#include "ui/controls/KeywordTextField.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

KeywordTextField::KeywordTextField(QWidget* parent)
    : QLineEdit(parent)
    , m_completer(new QCompleter(this))
{
    // The field drives its completer itself (the line edit's own completion neither selects a first completion nor
    // completes one piece of several).
    m_completer->setModel(new QStringListModel(m_completer));
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWidget(this);
    // Seen before the completer's own filter, which hands Return to the field before completing.
    m_completer->popup()->installEventFilter(this);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& completion) { setText(withCompletion(completion)); });
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_typedText = text;
        completePiece(text);
    });
}

void KeywordTextField::setCompletesCommaSeparatedPieces(bool pieces)
{
    if (pieces)
        m_pieces = true;
}

int KeywordTextField::pieceStart(const QString& text) const
{
    if (!m_pieces)
        return 0;
    int start = int(text.lastIndexOf(QLatin1Char(','))) + 1;
    while (start < text.size() && (text.at(start) == QLatin1Char(' ') || text.at(start) == QLatin1Char('\t')))
        ++start;
    return start;
}

QString KeywordTextField::withCompletion(const QString& completion) const
{
    // What stands before the piece being typed stays as typed.
    return text().left(pieceStart(text())) + completion;
}

void KeywordTextField::completePiece(const QString& text)
{
    const bool deleted = m_deletedBackward;
    m_deletedBackward = false;
    const QString piece = text.mid(pieceStart(text));
    QAbstractItemView* popup = m_completer->popup();
    if (deleted || piece.isEmpty()) {
        popup->hide();
        return;
    }
    m_completer->setCompletionPrefix(piece);
    if (m_completer->completionCount() == 0) {
        popup->hide();
        return;
    }
    m_completer->complete();
    const QModelIndex first = m_completer->completionModel()->index(0, 0);
    const bool select = m_preselection == Preselection::First
        || first.data(m_completer->completionRole()).toString().startsWith(piece, Qt::CaseSensitive);
    if (select) {
        popup->setCurrentIndex(first);
    } else {
        popup->selectionModel()->clear();
        popup->setCurrentIndex(QModelIndex());
    }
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
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Up
        && key->key() != Qt::Key_Down && key->key() != Qt::Key_Escape) {
        // Typing goes on in the field while the list shows; the list follows the piece.
        keyPressEvent(key);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const QModelIndex current = popup->currentIndex();
    popup->hide();
    if (current.isValid())
        setText(withCompletion(current.data(m_completer->completionRole()).toString()));
    // Return once more, now that the list is closed: the field ends its edit and sends its action, and whoever
    // watches the field's keys (a table's cell editing) sees it too.
    QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
    QApplication::sendEvent(this, &again);
    return true;
}
