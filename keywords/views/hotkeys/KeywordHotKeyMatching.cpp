#include "keywords/views/hotkeys/KeywordHotKeyMatching.h"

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

namespace {

// Keys that on the other platform carry the numeric-pad or function-key flag, so never a hot key.
bool isFunctionKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Help:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F35;
    }
}

} // namespace

PHKeywordPtr keywordForKey(const ShortcutTable& table, const KeyPress& press)
{
    const Qt::KeyboardModifiers flags = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
        | Qt::MetaModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier;
    if (press.modifiers & flags || isFunctionKey(press.key) || press.text.isEmpty())
        return nullptr;
    // The first Unicode scalar only: a shortcut of a letter with a combining mark is kept but never typed alone.
    const QString first = press.text.at(0).isHighSurrogate() && press.text.size() > 1 ? press.text.left(2)
                                                                                       : press.text.left(1);
    return table.value(first);
}

} // namespace KeywordHotKeyMatching
