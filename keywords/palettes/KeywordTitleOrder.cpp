#include "keywords/palettes/KeywordTitleOrder.h"

#include <QVector>

#include <algorithm>
#include <numeric>
#include <vector>

namespace KeywordTitleOrder {

namespace {

// Below U+0300 nothing composes or decomposes and there are no surrogates, so such a text is its own normal form
// and its UTF-16 units are its code points.
bool isPlain(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; });
}

QVector<uint> key(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

bool less(const QString& a, const QString& b)
{
    if (isPlain(a) && isPlain(b))
        return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                                            [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
    // UTF-16 units order surrogates before U+E000…U+FFFF; code points do not.
    const QVector<uint> leftPoints = key(a);
    const QVector<uint> rightPoints = key(b);
    return std::lexicographical_compare(leftPoints.cbegin(), leftPoints.cend(), rightPoints.cbegin(),
                                        rightPoints.cend());
}

void sort(QStringList& titles)
{
    std::vector<QVector<uint>> keys;
    keys.reserve(size_t(titles.size()));
    for (const QString& title : titles)
        keys.push_back(isPlain(title) ? title.toUcs4() : key(title));
    std::vector<qsizetype> order(size_t(titles.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) { return keys[size_t(x)] < keys[size_t(y)]; });
    QStringList sorted;
    sorted.reserve(titles.size());
    for (qsizetype index : order)
        sorted.append(titles.at(index));
    titles = std::move(sorted);
}

} // namespace KeywordTitleOrder
