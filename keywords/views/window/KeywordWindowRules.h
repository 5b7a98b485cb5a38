#pragma once

#include <QString>

#include <functional>
#include <optional>

// The small rules of the keyword window, free of widgets and library.
namespace KeywordWindowRules {

// The first free title for a new keyword: the base, then base-1, base-2, … as `isTaken` answers.
QString firstFreeTitle(const QString& base, const std::function<bool(const QString&)>& isTaken);

// A typed shortcut is kept only as exactly one user-perceived character that is not a single space; anything else
// clears the shortcut (none).
std::optional<QString> shortcutFromTyped(const QString& typed);

// A title that is empty or only white space cannot name a keyword.
bool isBlankTitle(const QString& title);

} // namespace KeywordWindowRules
