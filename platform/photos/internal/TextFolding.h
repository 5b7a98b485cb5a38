#pragma once

#include <QString>

namespace PhotosInternal {

enum FoldOption { FoldCase = 1, FoldDiacritics = 2, FoldAll = 3 };

// The form of a text for insensitive comparisons: with FoldDiacritics decomposed and stripped of combining marks,
// with FoldCase case folded. Registered in every database connection as the SQL function mv_fold(text, options).
QString foldForComparison(const QString& text, int options = FoldAll);

// LIKE matching: '*' matches any run of characters, '?' any single character, after folding both sides.
// Registered as mv_like(pattern, text, options).
bool likeMatches(const QString& pattern, const QString& text, int options);

} // namespace PhotosInternal
