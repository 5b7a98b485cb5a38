/*
 * Tells whether a value counts as a single item: an invalid or null value gives false, a
 * collection is counted, and anything else gives true.
 */
#include "app/SingleItemBooleanTransformer.h"

#include <QSequentialIterable>

const QString SingleItemBooleanTransformer::name = QStringLiteral("SingleItemBooleanTransformer");

QVariant SingleItemBooleanTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return false;
    // Lists, string lists, sets and index lists alike.
    if (value.userType() != QMetaType::QString && value.userType() != QMetaType::QByteArray
        && value.canConvert<QVariantList>()) {
        // Strings and byte arrays never get here, so text is not counted by its characters.
        const QSequentialIterable items = value.value<QSequentialIterable>();
        return items.size() == 1;
    }
    return true;
}
