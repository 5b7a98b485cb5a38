/*
 * Reduces names and queries to one comparable form; both sides must pass through fold to match.
 */
#include "platform/maps/places/TextFolding.h"

namespace Places {

QString fold(const QString& text)
{
    // Splits é into e and a separate mark, which the loop can then drop.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        folded.append(c);
    }
    return folded.toCaseFolded();
}

} // namespace Places
