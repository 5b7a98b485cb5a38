/*
 * Each edit by the user goes through parse: a whole number or an empty field becomes
 * m_acceptedText and is emitted, while other text only switches the field to its refused look.
 * When editing finishes or the focus leaves, restoreAccepted puts m_acceptedText back. Text set by
 * the program skips parse and is accepted as it stands.
 */
#include "ui/controls/WholeNumberField.h"

#include <QLocale>

WholeNumberField::WholeNumberField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &WholeNumberField::textWasEdited);
    connect(this, &QLineEdit::editingFinished, this, &WholeNumberField::restoreAccepted);
}

std::optional<qint64> WholeNumberField::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QLocale locale;
    bool ok = false;
    const qint64 value = locale.toLongLong(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    // Group separators only where the locale puts them ("1.000" in German, never "1.5").
    if (trimmed.contains(locale.groupSeparator()) && trimmed != locale.toString(value))
        return std::nullopt;
    return value;
}

void WholeNumberField::setValue(const std::optional<qint64>& value)
{
    setAcceptedText(value ? QLocale().toString(*value) : QString());
}

void WholeNumberField::setAcceptedText(const QString& text)
{
    m_acceptedText = text;
    // setText does not emit textEdited, so a value set by the program is not reported as the
    // user's.
    setText(text);
    setAcceptable(true);
}

void WholeNumberField::textWasEdited(const QString& text)
{
    const std::optional<qint64> value = parse(text);
    // Text such as "12a" stops below and leaves m_acceptedText alone, so there is still something
    // to go back to.
    const bool acceptable = value || text.trimmed().isEmpty();
    setAcceptable(acceptable);
    if (!acceptable)
        return;
    m_acceptedText = text;
    emit valueEdited(value);
}

void WholeNumberField::setAcceptable(bool acceptable)
{
    if (acceptable == m_acceptable)
        return;
    m_acceptable = acceptable;
    // The style's own frame for a field whose text is refused, in the palette's warning colour.
    setStyleSheet(acceptable ? QString() : QStringLiteral("QLineEdit { color: #c00000; border: 1px solid #c00000; }"));
    setToolTip(acceptable ? QString() : tr("Only whole numbers", "Whole number field: refused text"));
}

void WholeNumberField::restoreAccepted()
{
    if (m_acceptable)
        return;
    setText(m_acceptedText);
    setAcceptable(true);
}

void WholeNumberField::focusOutEvent(QFocusEvent* event)
{
    // Comes before the base class, which may emit editingFinished here, so that listeners find the
    // accepted text in place.
    restoreAccepted();
    QLineEdit::focusOutEvent(event);
}
