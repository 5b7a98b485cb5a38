#pragma once

#include <QString>
#include <QStringList>

// Keyword titles in plain Unicode order: code points of the normalised text, case-sensitive, not localised, so a
// title beginning with "Z" comes before one beginning with "a".
namespace KeywordTitleOrder {
bool less(const QString& a, const QString& b);
// Sorts a whole list in that order, normalising each title once rather than once per comparison.
void sort(QStringList& titles);
}
