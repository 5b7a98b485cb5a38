#pragma once

#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/Sql.h"

#include <QStringList>

namespace PhotosInternal {

// The identifiers of the objects a request names, null entries left out; taken when the request is made.
template <class Objects> QStringList identifiersOf(const Objects& objects)
{
    QStringList identifiers;
    for (const auto& object : objects)
        if (object)
            identifiers.append(object->localIdentifier());
    return identifiers;
}

// Sets one property of an album or folder: `statement` is an UPDATE of the collection table that takes the value
// first and the row second. False when the collection is gone or the write fails.
template <class Value>
bool updateCollection(ChangeTransaction& t, const QString& identifier, PHObjectKind kind, const char* statement,
                      const Value& value)
{
    const qint64 row = t.rowOfIdentifier(identifier, kind);
    if (row == 0)
        return false;
    auto q = t.db.prepare(statement);
    q.bind(1, value).bind(2, row);
    if (!q.exec())
        return t.failFromDatabase();
    t.touched.collections.insert(row);
    return true;
}

} // namespace PhotosInternal
