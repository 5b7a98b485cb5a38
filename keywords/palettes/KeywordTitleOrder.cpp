#include "keywords/palettes/KeywordTitleOrder.h"

#include <QVector>

#include <algorithm>

namespace KeywordTitleOrder {

bool less(const QString& a, const QString& b)
{
    const QString left = a.normalized(QString::NormalizationForm_C);
    const QString right = b.normalized(QString::NormalizationForm_C);
    // UTF-16 units order surrogates before U+E000…U+FFFF; code points do not.
    const QVector<uint> leftPoints = left.toUcs4();
    const QVector<uint> rightPoints = right.toUcs4();
    return std::lexicographical_compare(leftPoints.cbegin(), leftPoints.cend(), rightPoints.cbegin(),
                                        rightPoints.cend());
}

} // namespace KeywordTitleOrder
