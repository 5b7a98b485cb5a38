#include "keywords/views/hotkeys/KeywordHotKeyMatching.h"

#include "platform/actions/KeyFlags.h"

#include <QTextBoundaryFinder>

namespace KeywordHotKeyMatching {

bool isSingleGrapheme(const QString& text)
{
    if (text.isEmpty())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    return finder.toNextBoundary() == text.size();
}

ShortcutTable buildShortcutTable(const std::vector<PHKeywordPtr>& keywords)
{
    ShortcutTable table;
    for (const PHKeywordPtr& keyword : keywords) {
        const std::optional<QString> shortcut = keyword ? keyword->shortcut() : std::nullopt;
        if (!shortcut || !isSingleGrapheme(*shortcut) || table.contains(*shortcut))
            continue;
        table.insert(*shortcut, keyword);
    }
    return table;
}

PHKeywordPtr keywordForKey(const ShortcutTable& table, const KeyPress& press)
{
    // A key typed on another keyboard group is not the shortcut's character either.
    if (press.modifiers & (KeyFlags::kModifiers | Qt::GroupSwitchModifier) || KeyFlags::carriesFunctionFlag(press.key)
        || press.text.isEmpty())
        return nullptr;
    // The first Unicode scalar only: a shortcut of a letter with a combining mark is kept but never typed alone.
    const QString first = press.text.at(0).isHighSurrogate() && press.text.size() > 1 ? press.text.left(2)
                                                                                       : press.text.left(1);
    PHKeywordPtr keyword = table.value(first);
    if (keyword && press.capsLockIsOn && press.capsLockIsOn())
        return nullptr;
    return keyword;
}

} // namespace KeywordHotKeyMatching
