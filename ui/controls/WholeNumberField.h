#pragma once

#include <QLineEdit>

#include <optional>

// A field for a whole number written as the user's locale writes it (its digits, minus sign and, where it groups
// thousands, correctly placed group separators). Anything else ("1,5" or "1.5" where neither is a whole number) is
// refused visibly: the field shows it as invalid, says why in its tool tip and reports no value; when the edit ends
// the last accepted value comes back.
class WholeNumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit WholeNumberField(QWidget* parent = nullptr);

    // The number the text stands for; none for an empty field or text that is no whole number.
    static std::optional<qint64> parse(const QString& text);

    // Shows the value as the locale writes it (none: an empty field) and takes it as the last accepted one.
    void setValue(const std::optional<qint64>& value);
    // Shows a text the program wrote (a number formatter's) and takes it as the last accepted one.
    void setAcceptedText(const QString& text);
    bool isAcceptable() const { return m_acceptable; }

signals:
    // The user typed a whole number, or emptied the field (none).
    void valueEdited(const std::optional<qint64>& value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void textWasEdited(const QString& text);
    void setAcceptable(bool acceptable);
    void restoreAccepted();

    QString m_acceptedText;
    bool m_acceptable = true;
};
