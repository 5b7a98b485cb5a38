#pragma once

#include "platform/photos/PHFetchOptions.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The stored form of one sort descriptor: a key and a direction. Only descriptors with a key have one.
class CodableSortDescriptor {
public:
    CodableSortDescriptor(QString key, bool ascending) : m_key(std::move(key)), m_ascending(ascending) { }
    // None for a descriptor without a key.
    static std::optional<CodableSortDescriptor> fromSortDescriptor(const PHSortDescriptor& descriptor);

    const QString& key() const { return m_key; }
    bool ascending() const { return m_ascending; }
    // A plain descriptor with this key and direction.
    PHSortDescriptor sortDescriptor() const { return {m_key, m_ascending}; }

    QJsonObject toJson() const;
    // Needs both "key" (a string) and "ascending" (a Bool); anything else fails with a message.
    static std::optional<CodableSortDescriptor> fromJson(const QJsonValue& value, QString* error = nullptr);

private:
    QString m_key;
    bool m_ascending;
};
