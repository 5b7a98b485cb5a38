#pragma once

// What the keyword operations share: finding keywords by exact title before a change, creating a missing one inside
// the change block, reading a photo's titles, and the check that decides whether a keyword may be deleted.

#include "library/LibraryTypes.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHObject.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

namespace KeywordChangeSupport {

// Title → keyword, or a placeholder for one made in the running change.
using KeywordMap = QHash<QString, PHObjectPtr>;

// The library's keywords with these titles; of several with one title, the later in the fetch wins. Only an exact
// title counts, whatever the fetch returned.
KeywordMap keywordsByTitle(const QStringList& titles);
// The first keyword whose title is exactly `title`; null when none.
PHKeywordPtr firstKeywordTitled(const QString& title);
// Inside a change block: a new keyword with the title (and shortcut); null when the engine makes none.
PHObjectPtr makeKeyword(const std::optional<QString>& title, const std::optional<QString>& shortcut = std::nullopt);
// The photo's keyword titles now; none read as none.
QSet<QString> titlesOf(const PHAsset& photo);
// True when the library tells which photos carry the keyword and every one of them passes `isLosingIt`. A fetch
// that gives no answer or fails keeps the keyword: its use elsewhere cannot be ruled out.
bool onlyCarriedBy(const PHKeywordPtr& keyword, const std::function<bool(const PHAssetPtr&)>& isLosingIt);

} // namespace KeywordChangeSupport
