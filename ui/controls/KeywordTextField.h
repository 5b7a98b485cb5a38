#pragma once

#include <QLineEdit>

class QCompleter;

// A field for typing keywords with a completion list, the one completion control of the palette pane's entry and
// the palettes editor's keyword cells. The list offers the known titles, in their order, that begin with what is
// typed (letter case ignored), as soon as it is typed (not after a backward delete). Return on a completion
// inserts it and ends the edit at once; the right arrow closes the list and keeps the typed text; a completion
// clicked in the list is inserted and the edit goes on. In the comma-separated form each piece completes on its
// own: the list follows the piece after the last comma, and a completion replaces only that piece.
class KeywordTextField : public QLineEdit {
    Q_OBJECT
public:
    // Which completion the list selects as it opens, so that Return takes it.
    enum class Preselection {
        First,               // the first one
        FirstWhenCaseMatches // the first one when it begins with the typed text letter for letter; else none
    };

    explicit KeywordTextField(QWidget* parent = nullptr);

    void setCompletions(const QStringList& completions);
    QCompleter* keywordCompleter() const { return m_completer; }

    void setPreselection(Preselection preselection) { m_preselection = preselection; }
    Preselection preselection() const { return m_preselection; }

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
    // Where the piece being typed starts: after the last comma and the blanks that follow it, or at 0.
    int pieceStart(const QString& text) const;
    QString withCompletion(const QString& completion) const;

    QCompleter* m_completer;
    QString m_typedText;
    Preselection m_preselection = Preselection::FirstWhenCaseMatches;
    bool m_pieces = false;
    bool m_deletedBackward = false;
    Qt::KeyboardModifiers m_returnModifiers;
};
