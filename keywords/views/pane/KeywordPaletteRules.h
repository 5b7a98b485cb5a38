#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <Qt>

#include <optional>

// What a keyword button shows for the selected photos: all carry the keyword (on), none (off), some (mixed).
enum class KeywordState { On = 0, Off = 1, Mixed = 2 };

// The small rules of the palette pane, free of widgets so they can be checked case by case.
namespace KeywordPaletteRules {

// The state of a button whose title `count` of `selectedCount` photos carry (0 or absent: off).
KeywordState keywordState(std::optional<qsizetype> count, qsizetype selectedCount);
KeywordState keywordState(const QHash<QString, qsizetype>& counts, const QString& title, qsizetype selectedCount);
// The state of a button from the titles some selected photos carry, each with whether every photo carries it.
KeywordState keywordState(const QHash<QString, bool>& uses, const QString& title);

// Typed entry: split at every ",", spaces and tabs trimmed from each piece (line breaks kept), empty pieces
// dropped; order kept, duplicates kept.
QStringList splitTypedKeywords(const QString& text);

// The piece being typed: the text after the last comma, without its leading spaces and tabs, and where it starts.
struct Segment {
    int start = 0;
    QString text;
};
Segment lastSegment(const QString& text);
// The field's text with its last piece replaced by `completion` (what stood before it kept as typed).
QString replaceLastSegment(const QString& text, const QString& completion);

// The known titles that begin with `partial` ignoring case, in their order.
QStringList completions(const QStringList& known, const QString& partial);

// The palette shown after the previous (forward false) or next one, wrapping; none when there are no palettes.
std::optional<int> cycledPaletteIndex(int selected, int count, bool forward);

// The modifiers of the palette's own keys: the keyword buttons' digits and the palette switching. The desktop's
// Ctrl belongs to the menus' commands (Ctrl+1 rates a photo, Ctrl+, opens the preferences), so the pane takes Alt.
inline constexpr Qt::KeyboardModifiers kKeyEquivalentModifiers = Qt::AltModifier;
inline constexpr Qt::KeyboardModifiers kAlternateKeyEquivalentModifiers = Qt::AltModifier | Qt::ShiftModifier;

// The key equivalent of the keyword button at `item`: "1" to "8" for the first eight, none after.
std::optional<QString> keyEquivalentForItem(int item);

// The text a button draws while its modifiers are held: the modifier names in the desktop's order, then the key
// ("Alt+1", "Alt+Shift+1").
QString shortcutString(Qt::KeyboardModifiers modifiers, const QString& key);

// The digit a key press stands for, also when Shift turned it into its symbol on a US layout ("!" is "1").
std::optional<QString> digitOfKey(int key);

} // namespace KeywordPaletteRules
