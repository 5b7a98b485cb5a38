/*
 * Tries the variant's alternatives in turn and describes the one held, independent of the user's
 * locale; nothing gives a null string.
 */
#include "naming/TokenValue.h"

#include <QLocale>

namespace TokenValues {

QString plainDescription(const TokenValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* number = std::get_if<qint64>(&value))
        return QString::number(*number);
    // The suffix is fixed text, so the instant must be converted to UTC first: 07:05:09 at +01:00
    // becomes "06:05:09 +0000".
    if (const auto* date = std::get_if<QDateTime>(&value))
        return QLocale::c().toString(date->toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    if (const auto* list = std::get_if<QStringList>(&value))
        return QStringLiteral("(") + list->join(QStringLiteral(", ")) + QStringLiteral(")");
    return {};
}

}  // namespace TokenValues
