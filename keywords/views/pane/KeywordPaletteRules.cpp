/*
 * Holds the pane's decisions as functions without shared mutable state: keyword states from counts
 * or uses, splitting and completing typed text, stepping through palettes, and translating between
 * item positions, digits and shortcut texts. Typed text is handled by the same blank rule in
 * splitTypedKeywords and lastSegment, and replaceLastSegment builds on the latter's start index.
 */
#include "keywords/views/pane/KeywordPaletteRules.h"

#include <QKeySequence>

namespace KeywordPaletteRules {

KeywordState keywordState(std::optional<qsizetype> count, qsizetype selectedCount)
{
    // Tested before the comparison, so a count of 0 with no photos selected is off rather than on.
    if (!count || *count == 0)
        return KeywordState::Off;
    return *count == selectedCount ? KeywordState::On : KeywordState::Mixed;
}

KeywordState keywordState(const QHash<QString, qsizetype>& counts, const QString& title, qsizetype selectedCount)
{
    const auto found = counts.constFind(title);
    return keywordState(found == counts.constEnd() ? std::nullopt : std::optional<qsizetype>(*found), selectedCount);
}

KeywordState keywordState(const QHash<QString, bool>& uses, const QString& title)
{
    const auto found = uses.constFind(title);
    if (found == uses.constEnd())
        return KeywordState::Off;
    // A title that is present with false is carried by some photos but not all; absence alone
    // means off.
    return *found ? KeywordState::On : KeywordState::Mixed;
}

namespace {

// Narrower than QChar::isSpace, so line breaks survive the trimming.
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString trimBlanks(const QString& text)
{
    int first = 0;
    int last = int(text.size());
    while (first < last && isBlank(text.at(first)))
        ++first;
    while (last > first && isBlank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

} // namespace

QStringList splitTypedKeywords(const QString& text)
{
    QStringList titles;
    // "sky, ,red barn " gives "sky" and "red barn": blanks inside a piece stay, and the middle
    // piece is dropped.
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString trimmed = trimBlanks(piece);
        if (!trimmed.isEmpty())
            titles.append(trimmed);
    }
    return titles;
}

Segment lastSegment(const QString& text)
{
    // Without a comma lastIndexOf gives -1, so the segment starts at 0. In "sky, tr" the comma is
    // at 3, the blank at 4 is skipped, and the result is start 5 with "tr".
    int start = int(text.lastIndexOf(QLatin1Char(','))) + 1;
    while (start < text.size() && isBlank(text.at(start)))
        ++start;
    return {start, text.mid(start)};
}

QString replaceLastSegment(const QString& text, const QString& completion)
{
    // Completing "sky, tr" with "tree" keeps the first five characters and gives "sky, tree".
    return text.left(lastSegment(text).start) + completion;
}

QStringList completions(const QStringList& known, const QString& partial)
{
    QStringList found;
    for (const QString& title : known)
        if (title.startsWith(partial, Qt::CaseInsensitive))
            found.append(title);
    return found;
}

std::optional<int> cycledPaletteIndex(int selected, int count, bool forward)
{
    if (count <= 0)
        return std::nullopt;
    // Adding count before stepping back avoids a negative remainder: from 0 of 3 it gives 2.
    // Stepping forward from 2 wraps to 0, and from -1 (nothing chosen) it starts at 0.
    return forward ? (selected + 1) % count : (selected + count - 1) % count;
}

std::optional<QString> keyEquivalentForItem(int item)
{
    if (item < 0 || item > 7)
        return std::nullopt;
    return QString::number(item + 1);
}

QString shortcutString(Qt::KeyboardModifiers modifiers, const QString& key)
{
    // The desktop names for what the other platform draws as Command, Option, Control and Shift, in that order.
    static const std::pair<Qt::KeyboardModifier, int> order[] = {
        {Qt::ControlModifier, Qt::CTRL}, {Qt::MetaModifier, Qt::META}, {Qt::AltModifier, Qt::ALT},
        {Qt::ShiftModifier, Qt::SHIFT}};
    QString text;
    // Each modifier is rendered on its own, so the array fixes the order. The native text of Alt
    // on the desktop already ends in "+", which is why the key is simply appended.
    for (const auto& [modifier, code] : order)
        if (modifiers & modifier)
            text += QKeySequence(code).toString(QKeySequence::NativeText);
    return text + key;
}

std::optional<QString> digitOfKey(int key)
{
    // Qt numbers the digit keys consecutively, so the offset from Key_0 is the digit itself.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(char16_t(u'0' + (key - Qt::Key_0))));
    // Needed for the alternate mask: Alt+Shift+1 can arrive as Key_Exclam. Symbols outside this
    // table give no digit, so no button matches them.
    static const QHash<int, QString> shifted = {
        {Qt::Key_Exclam, QStringLiteral("1")},     {Qt::Key_At, QStringLiteral("2")},
        {Qt::Key_NumberSign, QStringLiteral("3")}, {Qt::Key_Dollar, QStringLiteral("4")},
        {Qt::Key_Percent, QStringLiteral("5")},    {Qt::Key_AsciiCircum, QStringLiteral("6")},
        {Qt::Key_Ampersand, QStringLiteral("7")},  {Qt::Key_Asterisk, QStringLiteral("8")},
        {Qt::Key_ParenLeft, QStringLiteral("9")},  {Qt::Key_ParenRight, QStringLiteral("0")}};
    const auto found = shifted.constFind(key);
    return found == shifted.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

} // namespace KeywordPaletteRules
