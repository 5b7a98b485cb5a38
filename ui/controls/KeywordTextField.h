#pragma once

#include <QLineEdit>

class QCompleter;

// A field for typing keywords with a completion list. Return on a completion inserts it and ends the edit at once;
// the right arrow closes the list and keeps the typed text; a completion clicked in the list is inserted and the
// edit goes on.
class KeywordTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit KeywordTextField(QWidget* parent = nullptr);

    void setCompletions(const QStringList& completions);
    QCompleter* keywordCompleter() const { return m_completer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCompleter* m_completer;
    QString m_typedText;
};
