/*
 * Translates an action's English name, with "Undoable action: " plus that name as the translation
 * comment.
 */
#include "library/LibraryStrings.h"

namespace LibraryStrings {

QString undoableActionName(const QString& englishName)
{
    const QByteArray key = englishName.toUtf8();
    const QByteArray comment = QByteArrayLiteral("Undoable action: ") + key;
    return QCoreApplication::translate("Main", key.constData(), comment.constData());
}

} // namespace LibraryStrings
