#pragma once

#include <QString>

namespace PhotosInternal {

// Case- and diacritic-insensitive form of a text, for title comparisons: decomposed, combining marks removed,
// case folded. Registered in every database connection as the SQL function mv_fold.
QString foldForComparison(const QString& text);

} // namespace PhotosInternal
