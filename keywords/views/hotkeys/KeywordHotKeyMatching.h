#pragma once

#include "platform/photos/PHKeyword.h"

#include <QHash>
#include <QString>

#include <Qt>

#include <functional>
#include <vector>

// The rules of the keyword hot keys, free of events and library so they can be checked case by case.
namespace KeywordHotKeyMatching {

// Shortcut character → keyword: keywords in fetch order, each with a shortcut of exactly one user-perceived
// character; the first keyword wins a shortcut several share.
using ShortcutTable = QHash<QString, PHKeywordPtr>;
ShortcutTable buildShortcutTable(const std::vector<PHKeywordPtr>& keywords);

bool isSingleGrapheme(const QString& text);

// What a key press is made of, as far as the hot keys care.
struct KeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // Caps Lock is a modifier of the keyboard, not of the event: asked only for a key that would otherwise match.
    std::function<bool()> capsLockIsOn;
};
// The keyword a plain key press stands for: no modifier at all (Shift, Ctrl, Alt, Meta, keypad, Caps Lock), not an
// arrow, page or function key, and the table's entry for the first Unicode character the key typed, compared
// exactly.
PHKeywordPtr keywordForKey(const ShortcutTable& table, const KeyPress& press);

} // namespace KeywordHotKeyMatching
