#pragma once

#include <QLineEdit>

class QCompleter;

// A field for typing keywords with a completion list. Return on a completion inserts it and ends the edit at once;
// the right arrow closes the list and keeps the typed text; a completion clicked in the list is inserted and the
// edit goes on. In the comma-separated form each piece completes on its own: the list offers the completions of
// the piece after the last comma, as soon as it is typed (not after a backward delete), and a completion replaces
// only that piece.
class KeywordTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit KeywordTextField(QWidget* parent = nullptr);

    void setCompletions(const QStringList& completions);
    QCompleter* keywordCompleter() const { return m_completer; }

    // Turns the comma-separated form on (once on, it stays).
    void setCompletesCommaSeparatedPieces(bool pieces);
    bool completesCommaSeparatedPieces() const { return m_pieces; }
    // The modifiers held with the last Return or Enter (Shift+Return asks for the opposite of Return).
    Qt::KeyboardModifiers returnModifiers() const { return m_returnModifiers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void completePiece(const QString& text);
    QString withCompletion(const QString& completion) const;

    QCompleter* m_completer;
    QString m_typedText;
    bool m_pieces = false;
    bool m_deletedBackward = false;
    Qt::KeyboardModifiers m_returnModifiers;
};
