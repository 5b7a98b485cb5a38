#pragma once

#include <QString>

// Keyword titles in plain Unicode order: code points of the normalised text, case-sensitive, not localised, so a
// title beginning with "Z" comes before one beginning with "a".
namespace KeywordTitleOrder {
bool less(const QString& a, const QString& b);
}
