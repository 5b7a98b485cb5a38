/*
 * Reduces text to a comparable form and matches wildcard patterns against it. likeMatches sends
 * pattern and text through foldForComparison with the same options, so the scan that follows can
 * compare characters for plain equality. Pure ASCII takes a short cut past normalisation, which
 * would leave it unchanged.
 */
#include "platform/photos/internal/TextFolding.h"

namespace PhotosInternal {

namespace {

bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QString stripMarks(const QString& text)
{
    // Form KD also splits compatibility characters, so the single ligature "fi" becomes f and i.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        stripped.append(c);
    }
    return stripped;
}

} // namespace

QString foldForComparison(const QString& text, int options)
{
    if (isPlainAscii(text))
        return (options & FoldCase) ? text.toCaseFolded() : text;
    QString folded = (options & FoldDiacritics) ? stripMarks(text) : text.normalized(QString::NormalizationForm_D);
    if (options & FoldCase)
        folded = folded.toCaseFolded();
    // Composing again joins a kept accent to its letter where a composed form exists, so '?' takes
    // é as one character, not two.
    return folded.normalized(QString::NormalizationForm_C);
}

bool likeMatches(const QString& pattern, const QString& text, int options)
{
    const QString p = foldForComparison(pattern, options);
    const QString t = foldForComparison(text, options);
    // Iterative wildcard match with one backtracking point for the last '*'.
    int pi = 0, ti = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == QLatin1Char('?') || (p[pi] != QLatin1Char('*') && p[pi] == t[ti]))) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == QLatin1Char('*')) {
            // The star first takes nothing, and one character more after each later mismatch. For
            // "*ab" and "aab", 'b' fails on the second 'a', so matching restarts at mark 1 and
            // succeeds.
            star = pi++;
            mark = ti;
        } else if (star >= 0) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == QLatin1Char('*'))
        ++pi;
    return pi == p.size();
}

} // namespace PhotosInternal
