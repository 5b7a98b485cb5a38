#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <variant>

// What a token reads for a photo before it becomes text: nothing, a text, an integer, an instant or a list of texts.
using TokenValue = std::variant<std::monostate, QString, qint64, QDateTime, QStringList>;

namespace TokenValues {

inline bool isNothing(const TokenValue& value) { return std::holds_alternative<std::monostate>(value); }

// The value's plain textual description, used when a kind has no formatter.
QString plainDescription(const TokenValue& value);

}  // namespace TokenValues
