#include "ui/tokenfield/QVTokenField.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>

QVTokenField::QVTokenField(QWidget* parent)
    : TokenField(parent)
{
    setObjectName(QStringLiteral("QVTokenField"));
}

QVTokenFieldDelegate* QVTokenField::qvDelegate() const
{
    return dynamic_cast<QVTokenFieldDelegate*>(delegate());
}

QVTokenFieldAttachmentCell QVTokenField::setUpTokenAttachmentCell(const QVariant& object) const
{
    QVTokenFieldAttachmentCell cell;
    const QVTokenFieldDelegate* owner = qvDelegate();
    cell.tokenColor = (owner ? owner->tokenColorForRepresentedObject(this, object) : std::nullopt)
                          .value_or(TokenField::defaultTokenColor());
    cell.faded = owner && owner->drawFadedTokenForRepresentedObject(this, object);
    return cell;
}

QColor QVTokenField::tokenFillColor(const QVariant& object, bool selected) const
{
    return setUpTokenAttachmentCell(object).tokenForegroundColor(selected);
}

QColor QVTokenField::tokenTextColor(const QVariant& object, bool selected) const
{
    return setUpTokenAttachmentCell(object).textColor(selected);
}

bool QVTokenField::event(QEvent* event)
{
    // The delegate may take Tab over (to accept a completion) before the field ends the edit and moves focus on.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QVTokenFieldDelegate* owner = qvDelegate();
        if (owner && key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::KeypadModifier)) {
            if (owner->doCommand(this, QVTokenFieldDelegate::Command::InsertTab)) {
                key->accept();
                return true;
            }
            // Not taken: Tab keeps its ordinary meaning, also while the completion list is open.
            completer()->popup()->hide();
        }
    }
    return TokenField::event(event);
}

void QVTokenField::focusInEvent(QFocusEvent* event)
{
    TokenField::focusInEvent(event);
    // Coming back from the completion list keeps the caret where typing left it.
    if (event->reason() != Qt::PopupFocusReason)
        setSelection(length(), length());
}
