/*
 * Keeps the field's contents as one flat array of atoms, one for each typed character and one for
 * each token, and turns runs of characters into objects through a delegate. Caret and anchor are
 * positions between atoms, from 0 to the atom count. Input from keys, clipboard and drops changes
 * the atoms and both positions first and then calls edited, which lays the field out again and
 * emits objectValueChanged. endEditing turns the runs still left into tokens where the delegate
 * wants it, and closes the edit with editingFinished.
 */
#include "platform/widgets/TokenField.h"

#include "platform/widgets/PlainVariantData.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDataStream>
#include <QDrag>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

const QChar objectCharacter(QChar::ObjectReplacementCharacter);

// The delegate of a field that has none: every object is a token shown as its string.
const TokenFieldDelegate& defaultDelegate()
{
    static const TokenFieldDelegate delegate;
    return delegate;
}

// Keeps out control characters, such as the one an Escape key press carries as its text.
bool isTypedCharacter(QChar c)
{
    return c.isPrint() || c == QLatin1Char(' ');
}

} // namespace

TokenField::TokenField(QWidget* parent)
    : QWidget(parent)
    , m_completer(new QCompleter(this))
    , m_completionModel(new QStringListModel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_completer->setModel(m_completionModel);
    // The delegate has already chosen what fits the typed text, so the completer shows the model
    // as it is and does no matching of its own.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setWidget(this);
    // Rows of the completion list sit without gaps between them.
    if (auto* list = qobject_cast<QAbstractItemView*>(m_completer->popup()))
        list->setObjectName(QStringLiteral("tokenFieldCompletionList"));
    // One line of text per row: a long list is laid out without measuring every row.
    if (auto* list = qobject_cast<QListView*>(m_completer->popup()))
        list->setUniformItemSizes(true);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, &TokenField::acceptCompletion);
    relayout();
}

TokenField::~TokenField() = default;

void TokenField::setDelegate(TokenFieldDelegate* delegate)
{
    // Atoms already in the field keep their kind: a token stays a token even if the new delegate
    // would style its object as plain text. Only the widths are dropped and found again.
    m_delegate = delegate;
    for (const Atom& atom : m_atoms)
        atom.width = -1;
    relayout();
}

const TokenFieldDelegate& TokenField::effectiveDelegate() const
{
    return m_delegate ? *m_delegate : defaultDelegate();
}

bool TokenField::isTokenObject(const QVariant& object) const
{
    return effectiveDelegate().styleForRepresentedObject(this, object) == TokenFieldDelegate::TokenStyle::Token;
}

QString TokenField::displayString(const QVariant& object) const
{
    return effectiveDelegate().displayStringForRepresentedObject(this, object);
}

bool TokenField::tokenHasMenu(const QVariant& object) const
{
    return effectiveDelegate().hasMenuForRepresentedObject(this, object);
}

// ----- value

QVector<TokenField::Atom> TokenField::atomsForText(const QString& text) const
{
    QVector<Atom> atoms;
    atoms.reserve(text.size());
    for (QChar c : text) {
        // The object character stands for tokens inside the field; typed text never carries one.
        if (c == objectCharacter)
            continue;
        Atom atom;
        // Line breaks and tabs become spaces one for one, so the field stays on one line of
        // characters and "a\tb" still gives three atoms.
        atom.character = (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r')) ? QLatin1Char(' ') : c;
        atoms.append(atom);
    }
    return atoms;
}

QVector<TokenField::Atom> TokenField::atomsFor(const QVariantList& objects) const
{
    QVector<Atom> atoms;
    for (const QVariant& object : objects) {
        if (!isTokenObject(object)) {
            // A plain object survives only as its characters. Two of them side by side, "ab" and
            // "cd", become the single run "abcd", which objectsIn later reads back as one object.
            atoms += atomsForText(displayString(object));
            continue;
        }
        Atom atom;
        atom.isToken = true;
        atom.token = object;
        atoms.append(atom);
    }
    return atoms;
}

// Reads the atoms from first up to, but not including, last. Each token gives its own object and
// each unbroken run of characters gives one, made by the delegate from the untrimmed text: token,
// a, b, token yields three objects. A range that cuts through a run gives only the part inside it.
QVariantList TokenField::objectsIn(int first, int last) const
{
    QVariantList objects;
    int i = first;
    while (i < last) {
        if (m_atoms[i].isToken) {
            objects.append(m_atoms[i].token);
            ++i;
            continue;
        }
        int end = i;
        while (end < last && !m_atoms[end].isToken)
            ++end;
        objects.append(effectiveDelegate().representedObjectForEditingString(this, textOf(i, end)));
        i = end;
    }
    return objects;
}

QVariantList TokenField::objectValue() const
{
    return objectsIn(0, length());
}

void TokenField::setObjectValue(const QVariantList& objects)
{
    m_atoms = atomsFor(objects);
    // Both positions must be set anew, as the old ones may lie past the end of the new atoms. The
    // change comes from the program, so edited is not called and objectValueChanged is not
    // emitted.
    m_anchor = m_caret = length();
    m_completer->popup()->hide();
    relayout();
}

QString TokenField::textOf(int first, int last) const
{
    QString text;
    text.reserve(last - first);
    for (int i = first; i < last; ++i)
        text.append(m_atoms[i].isToken ? objectCharacter : m_atoms[i].character);
    return text;
}

// Finds the stretch of typed characters touching a position. With token, a, b, c, token and
// position 3, it walks back to 1 and forward to 4. Between two tokens both ends equal the
// position, which callers see as an empty run.
std::pair<int, int> TokenField::runAround(int position) const
{
    int first = position;
    while (first > 0 && !m_atoms[first - 1].isToken)
        --first;
    int last = position;
    while (last < length() && !m_atoms[last].isToken)
        ++last;
    return {first, last};
}

// Changes the atoms only. The caller must bring m_anchor and m_caret in line and then call edited,
// or they may point past the end.
void TokenField::replaceRange(int first, int last, const QVector<Atom>& atoms)
{
    if (first == last && atoms.isEmpty())
        return;
    m_atoms = m_atoms.mid(0, first) + atoms + m_atoms.mid(last);
}

// A run of typed text becomes the delegate's object; a token object replaces the run, plain text stays as typed.
bool TokenField::tokenizeRun(int first, int last)
{
    if (first >= last)
        return false;
    const QString trimmed = textOf(first, last).trimmed();
    const QVariant object = effectiveDelegate().representedObjectForEditingString(this, trimmed);
    if (!isTokenObject(object))
        return false;
    // The delegate may hand back fewer or more objects than the one offered. With none the typed
    // run is simply removed, and that still counts as a change.
    const QVector<Atom> replacement = trimmed.isEmpty() ? QVector<Atom>() : atomsFor(objectsToAdd({object}, first));
    // Positions behind the run move by the difference in length, and those inside it go to the end
    // of the replacement. If atoms 2 to 7 become one token, shift is 4: position 9 becomes 5, 7
    // becomes 3, and 4 becomes 3. The shift is negative when the replacement is longer.
    const int shift = (last - first) - int(replacement.size());
    replaceRange(first, last, replacement);
    auto adjust = [&](int& position) {
        if (position >= last)
            position -= shift;
        else if (position > first)
            position = first + int(replacement.size());
    };
    adjust(m_anchor);
    adjust(m_caret);
    return true;
}

void TokenField::endEditing()
{
    bool changed = false;
    // Backwards, so that tokenizing a run leaves the positions before it alone.
    for (int i = length(); i > 0;) {
        if (m_atoms[i - 1].isToken) {
            --i;
            continue;
        }
        const int first = runAround(i - 1).first;
        changed |= tokenizeRun(first, i);
        i = first;
    }
    m_completer->popup()->hide();
    if (changed)
        edited();
    // Tab, Return and loss of focus can each lead here for the same edit. The flag lets the first
    // call emit editingFinished and makes later ones stop, until focus or a change starts a new
    // edit. objectValueChanged has gone out by now, so listeners see the final value first.
    if (!m_editing)
        return;
    m_editing = false;
    emit editingFinished();
}

// ----- editing

void TokenField::setEditable(bool editable)
{
    m_editable = editable;
    setCursor(editable ? Qt::IBeamCursor : Qt::ArrowCursor);
    for (const Atom& atom : m_atoms)
        atom.width = -1;
    relayout();
}

// The anchor may lie behind the caret or before it; the two are clamped separately and never
// swapped, so that a later extension still grows from the anchor.
void TokenField::setSelection(int anchor, int caret)
{
    m_anchor = std::clamp(anchor, 0, length());
    m_caret = std::clamp(caret, 0, length());
    update();
}

void TokenField::selectAll()
{
    setSelection(0, length());
}

// Leaves the layout and the signal to the caller, so that replacing a selection with new text is
// reported as one change and not two. False means nothing was selected.
bool TokenField::deleteSelection()
{
    if (m_anchor == m_caret)
        return false;
    const int first = selectionStart();
    m_atoms.remove(first, selectionLength());
    m_anchor = m_caret = first;
    return true;
}

void TokenField::edited()
{
    // A change made while the field has focus starts an edit, also after Return has closed the
    // last one. Without focus, a change from the program starts none.
    m_editing = m_editing || hasFocus();
    relayout();
    emit objectValueChanged();
}

// Inserts at the caret in pieces cut at the tokenizing characters, which are not inserted
// themselves. With a comma as such a character, "ab,cd" in an empty field first inserts a and b,
// turns them into one token with the caret at 1, then adds c and d as text and leaves the caret at
// 3.
void TokenField::insertText(const QString& text)
{
    if (!m_editable)
        return;
    deleteSelection();
    const QVector<Atom> atoms = atomsForText(text);
    int start = 0;
    auto insertUpTo = [&](int end) {
        replaceRange(m_caret, m_caret, atoms.mid(start, end - start));
        m_anchor = m_caret += end - start;
    };
    for (int i = 0; i < atoms.size(); ++i) {
        if (m_tokenizingCharacters.isEmpty() || !m_tokenizingCharacters.contains(atoms[i].character))
            continue;
        insertUpTo(i);
        start = i + 1;
        // The run is looked up again for each piece, since text already before the caret belongs
        // to the new token too. Text after the caret is left out.
        tokenizeRun(runAround(m_caret).first, m_caret);
    }
    insertUpTo(int(atoms.size()));
    edited();
}

// Turns an atom position into an index into the object list, where a run of text counts once, at
// its first atom. For a, b, token, c and position 4 the count is 3; position 1, inside the first
// run, gives 1.
int TokenField::objectIndexAt(int position) const
{
    int index = 0;
    for (int i = 0; i < position; ++i)
        index += (m_atoms[i].isToken || i == 0 || m_atoms[i - 1].isToken) ? 1 : 0;
    return index;
}

QVariantList TokenField::objectsToAdd(const QVariantList& objects, int position)
{
    return m_delegate ? m_delegate->shouldAddObjects(this, objects, objectIndexAt(position)) : objects;
}

void TokenField::insertObjects(const QVariantList& objects)
{
    if (!m_editable)
        return;
    // The selection goes first, so that the index the delegate receives in objectsToAdd is counted
    // on what remains.
    deleteSelection();
    const QVector<Atom> atoms = atomsFor(objectsToAdd(objects, m_caret));
    replaceRange(m_caret, m_caret, atoms);
    m_anchor = m_caret += int(atoms.size());
    edited();
}

// The delegate may write its own formats and end the matter. Otherwise the display strings are
// joined without a separator, and the objects are added in the field's own format when one is set.
// The result has no parent: the clipboard or the drag it is given to takes it over.
QMimeData* TokenField::mimeDataForObjects(const QVariantList& objects) const
{
    auto* mime = new QMimeData;
    if (effectiveDelegate().writeRepresentedObjects(this, objects, mime))
        return mime;
    QString text;
    for (const QVariant& object : objects)
        text += displayString(object);
    mime->setText(text);
    if (!m_mimeType.isEmpty()) {
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream << objects;
        mime->setData(m_mimeType, data);
    }
    return mime;
}

// No value means the data holds no objects to use, and callers then turn to its plain text. An
// empty list is an answer of its own: nothing is inserted, and the text is not tried.
std::optional<QVariantList> TokenField::objectsFromMimeData(const QMimeData* mime) const
{
    if (!mime)
        return std::nullopt;
    if (auto objects = effectiveDelegate().readFromMimeData(this, mime))
        return objects;
    if (!m_mimeType.isEmpty() && mime->hasFormat(m_mimeType)) {
        // The check and the reader below work on this one copy, so what was checked is what is
        // read.
        const QByteArray data = mime->data(m_mimeType);
        if (!PlainVariantData::isPlainList(data))
            return std::nullopt;
        QDataStream stream(data);
        QVariantList objects;
        stream >> objects;
        if (stream.status() == QDataStream::Ok)
            return objects;
    }
    return std::nullopt;
}

void TokenField::copy() const
{
    if (m_anchor == m_caret)
        return;
    QApplication::clipboard()->setMimeData(mimeDataForObjects(objectsIn(selectionStart(), selectionStart() + selectionLength())));
}

void TokenField::cut()
{
    if (!m_editable || m_anchor == m_caret)
        return;
    copy();
    deleteSelection();
    edited();
}

void TokenField::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!m_editable || !mime)
        return;
    if (auto objects = objectsFromMimeData(mime)) {
        insertObjects(*objects);
        return;
    }
    if (mime->hasText())
        insertText(mime->text());
}

void TokenField::moveCaret(int position, bool extend)
{
    // Callers may pass a step beyond either end: Left at position 0 asks for -1 and stays at 0.
    m_caret = std::clamp(position, 0, length());
    if (!extend)
        m_anchor = m_caret;
    m_completer->popup()->hide();
    update();
}

// ----- completion

void TokenField::updateCompletions()
{
    const auto [first, last] = runAround(m_caret);
    Q_UNUSED(last);
    // Only the part of the run before the caret is offered for completion. The index beside it
    // counts tokens alone, unlike objectIndexAt, which counts runs of text as well.
    const QString substring = textOf(first, m_caret).trimmed();
    int tokenIndex = 0;
    for (int i = 0; i < first; ++i)
        tokenIndex += m_atoms[i].isToken ? 1 : 0;
    const QStringList completions = substring.isEmpty()
        ? QStringList()
        : effectiveDelegate().completionsForSubstring(this, substring, tokenIndex);
    if (completions.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_completionModel->setStringList(completions);
    m_completer->setCompletionPrefix(QString());
    // The list opens under the caret; the completer keeps it on the screen, shifted left at the right edge.
    const QRect caret = caretRect();
    m_completer->complete(QRect(caret.left(), caret.top(), 200, caret.height()));
    const int selected = effectiveDelegate().indexOfSelectedCompletion(this, substring, completions);
    // A row outside the model, such as -1, gives an invalid index. Then no completion is
    // preselected, and acceptsCompletion leaves Return and Tab to the field.
    m_completer->popup()->setCurrentIndex(m_completionModel->index(selected));
}

QString TokenField::completionSubstring() const
{
    const int first = runAround(m_caret).first;
    return textOf(first, m_caret).trimmed();
}

void TokenField::insertCompletion(const QString& completion)
{
    m_completer->popup()->hide();
    acceptCompletion(completion);
}

// Replaces what was typed before the caret and keeps the rest of the run. With one token followed
// by "an" and the caret at 3, the completion "Anna" fills 1 to 5; if it then becomes a token, the
// caret ends at 2.
void TokenField::acceptCompletion(const QString& completion)
{
    const auto [first, last] = runAround(m_caret);
    const int end = std::max(m_caret, first);
    replaceRange(first, end, atomsForText(completion));
    m_anchor = m_caret = first + int(completion.size());
    tokenizeRun(first, m_caret);
    Q_UNUSED(last);
    edited();
}

// ----- keys

bool TokenField::acceptsCompletion(const QKeyEvent* event) const
{
    const int key = event->key();
    // Without a preselected completion these keys keep their meaning in the field.
    return m_completer->popup()->isVisible() && m_completer->popup()->currentIndex().isValid()
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab);
}

void TokenField::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // While the completion list is open, the keys that accept a completion are the list's.
    if (acceptsCompletion(event)) {
        // The completer lets the field see a key first and acts on it only if the field leaves it
        // unaccepted.
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        endEditing();
        emit returnPressed();
    } else if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // QWidget::event tries to move focus on Tab before it calls this handler, so a plain Tab
        // comes here only when focus did not move. It stays ignored, so that the parent may use
        // it.
        endEditing();
        event->ignore();
        return;
    } else if (event->key() == Qt::Key_Left) {
        // Without Shift, an arrow key first collapses a selection to the edge on its side: with 2
        // to 5 selected, Left goes to 2 and Right to 5.
        moveCaret(!shift && m_anchor != m_caret ? selectionStart() : m_caret - 1, shift);
    } else if (event->key() == Qt::Key_Right) {
        moveCaret(!shift && m_anchor != m_caret ? selectionStart() + selectionLength() : m_caret + 1, shift);
    } else if (event->key() == Qt::Key_Home || event->key() == Qt::Key_Up) {
        moveCaret(0, shift);
    } else if (event->key() == Qt::Key_End || event->key() == Qt::Key_Down) {
        moveCaret(length(), shift);
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (!m_editable)
            return;
        if (!deleteSelection()) {
            // With the caret at 3, Backspace removes atom 2 and Delete removes atom 3. A token is
            // one atom, so it goes in one stroke.
            const int at = event->key() == Qt::Key_Backspace ? m_caret - 1 : m_caret;
            if (at < 0 || at >= length())
                return;
            m_atoms.remove(at);
            m_anchor = m_caret = at;
        }
        edited();
        updateCompletions();
    } else if (!event->text().isEmpty() && isTypedCharacter(event->text().at(0))
               && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (!m_editable)
            return;
        insertText(event->text());
        updateCompletions();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Must agree with keyPressEvent: a key the field edits with but does not claim here would go to a
// shortcut bound to it instead.
bool TokenField::handlesKey(const QKeyEvent* event) const
{
    static const QKeySequence::StandardKey editing[] = {QKeySequence::SelectAll, QKeySequence::Copy,
                                                        QKeySequence::Cut, QKeySequence::Paste};
    for (QKeySequence::StandardKey sequence : editing)
        if (event->matches(sequence))
            return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    default:
        return !event->text().isEmpty() && isTypedCharacter(event->text().at(0))
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
}

bool TokenField::event(QEvent* event)
{
    // Keys the field edits with are its own, not a window shortcut's (Delete must delete the token, not photos).
    if (event->type() == QEvent::ShortcutOverride && handlesKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    // Tab ends the edit before focus moves on.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Asked here as well as in keyPressEvent, because endEditing below would hide the list and
        // tokenize the half-typed text before Tab could accept the completion.
        if (acceptsCompletion(key)) {
            key->ignore();
            return false;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            endEditing();
    }
    return QWidget::event(event);
}

void TokenField::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_editing = m_editable;
    // A mouse press places the caret itself right after this, and a return from a popup must find
    // the selection as it was. For other reasons, such as Tab, the caret goes to the end.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::MouseFocusReason)
        m_anchor = m_caret = length();
    update();
}

void TokenField::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Losing focus to the completion list or a token's menu is not the end of the edit.
    if (event->reason() != Qt::PopupFocusReason)
        endEditing();
    update();
}

// ----- mouse and drag

void TokenField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Comes before the caret is placed. The mouse reason keeps focusInEvent from sending the caret
    // to the end.
    setFocus(Qt::MouseFocusReason);
    m_pressPoint = event->pos();
    const int position = positionAt(event->pos());
    const QRectF token = tokenRect(position);
    if (token.contains(event->pos())) {
        // Decided before the selection changes, so a token must already be selected when it is
        // pressed to be dragged. Pressing one that is not selected only selects it.
        m_pressOnSelectedToken = position >= selectionStart() && position < selectionStart() + selectionLength();
        if (!m_pressOnSelectedToken)
            setSelection(position, position + 1);
        if (tokenHasMenu(m_atoms[position].token) && event->pos().x() >= token.right() - menuArrowWidth - 2)
            popUpTokenMenu(position);
        return;
    }
    m_pressOnSelectedToken = false;
    moveCaret(boundaryAt(event->pos()), event->modifiers() & Qt::ShiftModifier);
}

void TokenField::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_pressOnSelectedToken && (event->pos() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before exec, which runs its own event loop until the drop, so that moves
        // arriving meanwhile cannot start a second drag.
        m_pressOnSelectedToken = false;
        auto* drag = new QDrag(this);
        const int first = selectionStart();
        const int last = first + selectionLength();
        drag->setMimeData(mimeDataForObjects(objectsIn(first, last)));
        const Qt::DropAction action = drag->exec(m_editable ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction);
        // A move within this field has been completed by dropEvent, which removed the originals;
        // doing it here too would delete other atoms. For a move elsewhere the range is set again,
        // as the selection may have changed during exec.
        if (action == Qt::MoveAction && drag->target() != this && m_editable) {
            m_anchor = first;
            m_caret = std::min(last, length());
            deleteSelection();
            edited();
        }
        return;
    }
    if (!m_pressOnSelectedToken)
        moveCaret(boundaryAt(event->pos()), true);
}

void TokenField::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressOnSelectedToken = false;
    QWidget::mouseReleaseEvent(event);
}

void TokenField::popUpTokenMenu(int position)
{
    m_menuTokenPosition = position;
    // With no delegate set m_delegate is null, so this relies on the default delegate answering
    // that there is no menu.
    QMenu* menu = effectiveDelegate().hasMenuForRepresentedObject(this, m_atoms[position].token)
        ? m_delegate->menuForRepresentedObject(this, m_atoms[position].token)
        : nullptr;
    m_menuTokenPosition = -1;
    if (!menu)
        return;
    const QRectF rect = tokenRect(position);
    // popup returns at once and the menu is not deleted here, so the delegate's menu has to
    // outlive this call.
    menu->popup(mapToGlobal(QPoint(int(rect.left()), int(rect.bottom()) + 2)));
}

void TokenField::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_editable && (objectsFromMimeData(event->mimeData()) || event->mimeData()->hasText()))
        event->acceptProposedAction();
}

namespace {

QPointF dropPoint(const QDropEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position();
#else
    return event->posF();
#endif
}

} // namespace

void TokenField::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_editable)
        return;
    const QPointF point = dropPoint(event);
    m_caret = m_anchor == m_caret ? boundaryAt(point) : m_caret;
    event->acceptProposedAction();
    update();
}

void TokenField::dropEvent(QDropEvent* event)
{
    if (!m_editable)
        return;
    const QPointF point = dropPoint(event);
    int at = boundaryAt(point);
    const std::optional<QVariantList> objects = objectsFromMimeData(event->mimeData());
    // Tokens dropped within their own field move: the originals go and the drop point shifts past them.
    if (event->source() == this && event->dropAction() == Qt::MoveAction && m_anchor != m_caret) {
        const int first = selectionStart();
        const int last = first + selectionLength();
        // Dropping a selection strictly inside itself would move nothing. Its two edges are
        // allowed and put the tokens back where they were.
        if (at > first && at < last) {
            event->ignore();
            return;
        }
        deleteSelection();
        if (at >= last)
            at -= last - first;
    }
    // Collapsing the selection first matters for drops from elsewhere: the insert methods delete
    // what is selected, and a drop is meant to add at its point.
    m_anchor = m_caret = std::clamp(at, 0, length());
    if (objects)
        insertObjects(*objects);
    else
        insertText(event->mimeData()->text());
    event->acceptProposedAction();
}

void TokenField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Metrics and widths belong to the old font or style, so both are dropped before relayout
        // measures again.
        m_metrics.reset();
        for (const Atom& atom : m_atoms)
            atom.width = -1;
        relayout();
    }
    QWidget::changeEvent(event);
}
