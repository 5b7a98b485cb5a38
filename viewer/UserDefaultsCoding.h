#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <climits>
#include <cmath>
#include <optional>

// How a value is written as JSON and read back. A type that is stored in the user defaults as JSON specialises
// this with encode (none when the value cannot be coded) and decode (none when the JSON does not fit).
template <class T> struct JsonCoding;

template <> struct JsonCoding<QString> {
    static std::optional<QJsonValue> encode(const QString& value) { return QJsonValue(value); }
    static std::optional<QString> decode(const QJsonValue& json)
    {
        return json.isString() ? std::optional<QString>(json.toString()) : std::nullopt;
    }
};

template <> struct JsonCoding<int> {
    static std::optional<QJsonValue> encode(int value) { return QJsonValue(value); }
    // Only whole numbers that fit.
    static std::optional<int> decode(const QJsonValue& json)
    {
        if (!json.isDouble())
            return std::nullopt;
        const double number = json.toDouble();
        if (number != std::floor(number) || number < INT_MIN || number > INT_MAX)
            return std::nullopt;
        return int(number);
    }
};

template <> struct JsonCoding<QJsonObject> {
    static std::optional<QJsonValue> encode(const QJsonObject& value) { return QJsonValue(value); }
    static std::optional<QJsonObject> decode(const QJsonValue& json)
    {
        return json.isObject() ? std::optional<QJsonObject>(json.toObject()) : std::nullopt;
    }
};

// A list decodes as a whole: one element of the wrong type makes it absent.
template <> struct JsonCoding<QStringList> {
    static std::optional<QJsonValue> encode(const QStringList& value) { return QJsonArray::fromStringList(value); }
    static std::optional<QStringList> decode(const QJsonValue& json)
    {
        if (!json.isArray())
            return std::nullopt;
        QStringList list;
        for (const QJsonValue& element : json.toArray()) {
            if (!element.isString())
                return std::nullopt;
            list.append(element.toString());
        }
        return list;
    }
};

// A dictionary keyed by strings is a JSON object. An entry that does not decode is skipped alone, so one damaged
// entry never costs the others.
template <class V> struct JsonCoding<QMap<QString, V>> {
    static std::optional<QJsonValue> encode(const QMap<QString, V>& value)
    {
        QJsonObject object;
        for (auto entry = value.cbegin(); entry != value.cend(); ++entry) {
            const std::optional<QJsonValue> coded = JsonCoding<V>::encode(entry.value());
            if (!coded)
                return std::nullopt;
            object.insert(entry.key(), *coded);
        }
        return object;
    }
    static std::optional<QMap<QString, V>> decode(const QJsonValue& json)
    {
        if (!json.isObject())
            return std::nullopt;
        const QJsonObject object = json.toObject();
        QMap<QString, V> map;
        for (auto entry = object.begin(); entry != object.end(); ++entry)
            if (std::optional<V> decoded = JsonCoding<V>::decode(entry.value()))
                map.insert(entry.key(), std::move(*decoded));
        return map;
    }
};

// Stores the value as compact JSON data under the key; a value that cannot be coded removes the key instead.
template <class T> void setEncodedValue(UserDefaults& defaults, const T& value, const QString& key)
{
    const std::optional<QJsonValue> coded = JsonCoding<T>::encode(value);
    if (!coded) {
        defaults.removeObject(key);
        return;
    }
    QJsonDocument document;
    if (coded->isObject())
        document.setObject(coded->toObject());
    else if (coded->isArray())
        document.setArray(coded->toArray());
    else {
        // A lone scalar is written as a one-element array's content would be: JSON text of the value itself.
        const QByteArray wrapped = QJsonDocument(QJsonArray{*coded}).toJson(QJsonDocument::Compact);
        defaults.setObject(wrapped.mid(1, wrapped.size() - 2), key);
        return;
    }
    defaults.setObject(document.toJson(QJsonDocument::Compact), key);
}

// The value stored under the key; none when the key is missing, holds no data, or the data does not decode.
template <class T> std::optional<T> decodedValue(const UserDefaults& defaults, const QString& key)
{
    const std::optional<QByteArray> data = defaults.dataForKey(key);
    if (!data)
        return std::nullopt;
    // Wrapped in an array so that a top-level scalar parses too.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + *data + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return JsonCoding<T>::decode(document.array().first());
}
