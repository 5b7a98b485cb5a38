#pragma once

#include "platform/widgets/TokenFieldDelegate.h"

#include <QFontMetricsF>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <cstdlib>
#include <optional>

class QCompleter;
class QMimeData;
class QStringListModel;

// A field of rounded tokens with literal text between them. Its value is a list of represented objects: tokens are
// the objects the delegate styles as tokens, and runs of literal text become objects through the delegate when they
// are tokenized (a tokenizing character is typed, or editing ends). Positions count one per token and one per
// character, as a caret moves through them.
class TokenField : public QWidget {
    Q_OBJECT
public:
    explicit TokenField(QWidget* parent = nullptr);
    ~TokenField() override;

    void setDelegate(TokenFieldDelegate* delegate);
    TokenFieldDelegate* delegate() const { return m_delegate; }

    QVariantList objectValue() const;
    // Replaces the whole value; the caret goes to the end and nothing is tokenized or announced.
    void setObjectValue(const QVariantList& objects);

    // Characters that end a token while typing; empty: typed text stays literal until editing ends.
    void setTokenizingCharacters(const QString& characters) { m_tokenizingCharacters = characters; }
    QString tokenizingCharacters() const { return m_tokenizingCharacters; }

    // The MIME type under which copied and dragged objects are written and from which they are read back.
    void setMimeType(const QString& type) { m_mimeType = type; }
    QString mimeType() const { return m_mimeType; }

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    // Caret and selection in positions; the selection runs from the anchor to the caret.
    int length() const { return int(m_atoms.size()); }
    int caretPosition() const { return m_caret; }
    int selectionStart() const { return std::min(m_anchor, m_caret); }
    int selectionLength() const { return std::abs(m_caret - m_anchor); }
    void setSelection(int anchor, int caret);
    void selectAll();

    // Editing commands, also reached by their keys.
    void copy() const;
    void cut();
    void paste();
    void insertObjects(const QVariantList& objects);
    void insertText(const QString& text);
    // Tokenizes every run of typed text and, when editing was going on, announces its end.
    void endEditing();
    // The typed text before the caret that a completion would replace (empty: nothing to complete), and taking
    // one completion for it as a token.
    QString completionSubstring() const;
    void insertCompletion(const QString& completion);
    bool isEditing() const { return m_editing; }

    // Writes objects as this field would copy them; reads them back, or the plain text as literal text.
    QMimeData* mimeDataForObjects(const QVariantList& objects) const;
    std::optional<QVariantList> objectsFromMimeData(const QMimeData* mime) const;

    // The fill and text colours of one token as drawn; subclasses colour tokens their own way.
    virtual QColor tokenFillColor(const QVariant& object, bool selected) const;
    virtual QColor tokenTextColor(const QVariant& object, bool selected) const;
    static QColor defaultTokenColor();
    // How a faded token (one that only some of the items carry) shows a fill colour.
    static QColor fadedTokenColor(const QColor& color);

    QRectF tokenRect(int position) const;
    // The position of the token whose menu is being asked for, so a delegate can tell equal tokens apart; -1 else.
    int menuTokenPosition() const { return m_menuTokenPosition; }
    QRect caretRect() const;
    QCompleter* completer() const { return m_completer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // The value changed by editing (typing, deleting, pasting, dropping, tokenizing).
    void objectValueChanged();
    void editingFinished();
    void returnPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Atom {
        QVariant token; // set for a token
        QChar character; // for literal text
        bool isToken = false;
        mutable qreal width = -1; // cached drawn width
    };
    struct Layout {
        QVector<qreal> x;      // left edge of each position, and one past the last
        QVector<int> line;     // line of each position, and one past the last
        int lineCount = 1;
        qreal lineHeight = 0;
        qreal width = 0;
    };

    const TokenFieldDelegate& effectiveDelegate() const;
    bool isTokenObject(const QVariant& object) const;
    QString displayString(const QVariant& object) const;
    qreal atomWidth(const Atom& atom) const;
    const QFontMetricsF& fontMetricsF() const;
    bool tokenHasMenu(const QVariant& object) const;
    Layout computeLayout(qreal width) const;
    void relayout();
    int positionAt(const QPointF& point) const;
    // The position boundary nearest to the point: where a click puts the caret.
    int boundaryAt(const QPointF& point) const;
    QPointF positionPoint(int position) const;

    // Range of the literal run around a position: [first, last).
    std::pair<int, int> runAround(int position) const;
    QString textOf(int first, int last) const;
    void replaceRange(int first, int last, const QVector<Atom>& atoms);
    QVector<Atom> atomsFor(const QVariantList& objects) const;
    QVector<Atom> atomsForText(const QString& text) const;
    bool tokenizeRun(int first, int last);
    // Objects before a position (a token, or a run of text, each count one), and the delegate's say on objects
    // about to be inserted there.
    int objectIndexAt(int position) const;
    QVariantList objectsToAdd(const QVariantList& objects, int position);
    bool deleteSelection();
    void moveCaret(int position, bool extend);
    void edited();
    void updateCompletions();
    void acceptCompletion(const QString& completion);
    bool acceptsCompletion(const QKeyEvent* event) const;
    // Keys the field takes itself, before the window's shortcuts.
    bool handlesKey(const QKeyEvent* event) const;
    QVariantList objectsIn(int first, int last) const;
    void popUpTokenMenu(int position);

    static constexpr qreal margin = 4;
    static constexpr qreal tokenPadding = 7;
    static constexpr qreal menuArrowWidth = 11;
    static constexpr qreal tokenGap = 2;

    TokenFieldDelegate* m_delegate = nullptr;
    QVector<Atom> m_atoms;
    QString m_tokenizingCharacters = QStringLiteral(",");
    QString m_mimeType;
    bool m_editable = true;
    bool m_editing = false;
    int m_anchor = 0;
    int m_caret = 0;
    Layout m_layout;
    mutable std::optional<QFontMetricsF> m_metrics;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_completionModel = nullptr;
    QPoint m_pressPoint;
    bool m_pressOnSelectedToken = false;
    int m_menuTokenPosition = -1;
};
