/*
 * Picks free titles and judges typed shortcuts and titles, working from the arguments alone, with
 * the library lookup passed in as a callback.
 */
#include "keywords/views/window/KeywordWindowRules.h"

#include <QTextBoundaryFinder>

namespace KeywordWindowRules {

QString firstFreeTitle(const QString& base, const std::function<bool(const QString&)>& isTaken)
{
    if (!isTaken(base))
        return base;
    // Ends only when isTaken answers false.
    for (int counter = 1;; ++counter) {
        const QString candidate = base + QLatin1Char('-') + QString::number(counter);
        if (!isTaken(candidate))
            return candidate;
    }
}

std::optional<QString> shortcutFromTyped(const QString& typed)
{
    if (typed.isEmpty() || typed == QStringLiteral(" "))
        return std::nullopt;
    // The first grapheme has to end where the text ends: "e" with a combining accent is two units
    // and is kept, "ab" has its boundary at 1 and gives none.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, typed);
    if (finder.toNextBoundary() != typed.size())
        return std::nullopt;
    return typed;
}

bool isBlankTitle(const QString& title) { return title.trimmed().isEmpty(); }

} // namespace KeywordWindowRules
