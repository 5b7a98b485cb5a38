/*
 * Stores filter options as JSON and reads them back, one at a time or as a dictionary keyed by
 * string. fromJson() pulls each member through a Reader that remembers the first error, carries on
 * to the end, and discards the result if anything failed. Decoding is therefore all or nothing for
 * one set of options. decodeDictionary() is lenient across entries: a bad one is skipped and the
 * others survive.
 */
#include "library/CollectionFilterOptions.h"

#include "library/CodableSortDescriptor.h"
#include "library/CollectionFilterOptionsKeys.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace Keys = CollectionFilterOptionsKeys;

namespace {

// An unset filter is written as an explicit null, so the member is present in the stored object
// either way. Reading treats null and a missing member alike.
QJsonValue optionalBool(const std::optional<bool>& value) { return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null); }

QJsonValue optionalTitles(const std::optional<QStringList>& titles)
{
    return titles ? QJsonValue(QJsonArray::fromStringList(*titles)) : QJsonValue(QJsonValue::Null);
}

// Reading one member: the reader fills `out` and gives an error message on a value of the wrong type.
class Reader {
public:
    explicit Reader(const QJsonObject& object) : m_object(object) { }
    // Empty means no failure so far, and failed() tests just that, so a message must never be
    // empty.
    QString error;

    bool failed() const { return !error.isEmpty(); }

    std::optional<int> integer(const QJsonValue& value, const char* key)
    {
        // JSON numbers are doubles, so 3.0 passes as 3, while 3.5 fails the truncation test and
        // 3000000000 the range test. The range has to be checked before the cast, because
        // converting a double that does not fit an int is undefined.
        const double number = value.toDouble();
        if (!value.isDouble() || std::trunc(number) != number || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max()) {
            fail(key, "an integer");
            return std::nullopt;
        }
        return int(number);
    }

    std::optional<bool> optionalBool(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        // Missing and null both mean the filter is unset, which is no error. None is also returned
        // for a wrong type, and only failed() tells the two apart.
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isBool()) {
            fail(key, "a Bool");
            return std::nullopt;
        }
        return value.toBool();
    }

    std::optional<int> optionalInteger(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return integer(value, key);
    }

    std::optional<QStringList> optionalTitles(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isArray()) {
            fail(key, "an array of strings");
            return std::nullopt;
        }
        QStringList titles;
        for (const QJsonValue& item : value.toArray()) {
            // One item of another type rejects the whole list: ["a", 3] gives none and an error,
            // not a list with just "a".
            if (!item.isString()) {
                fail(key, "an array of strings");
                return std::nullopt;
            }
            titles.append(item.toString());
        }
        return titles;
    }

    QJsonValue required(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        // Only an absent member is reported here. A null one is returned as it is and left to the
        // caller's type check, which refuses it.
        if (value.isUndefined() && !failed())
            error = QStringLiteral("missing \"%1\"").arg(QLatin1String(key));
        return value;
    }

    void fail(const char* key, const char* expected)
    {
        // The first message is kept, so the error names the earliest problem and not one found
        // after it.
        if (!failed())
            error = QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected));
    }

private:
    // Held by reference, so the object must outlive the reader.
    const QJsonObject& m_object;
};

} // namespace

QVector<PHSortDescriptor> CollectionFilterOptions::defaultSortDescriptors()
{
    return {PHSortDescriptor{QLatin1String(Keys::defaultSortKey), Keys::defaultSortAscending}};
}

bool CollectionFilterOptions::isFiltering() const
{
    // The optionals are tested for being set, not for their value: isFavorite set to false or a
    // starRating of 0 still filters. A keyword list that is set but empty does not, and neither
    // starRatingIsMinimum nor the sort order counts.
    return isFavorite || isEdited || isGeocoded || starRating || !mediaTypes.isEmpty()
        || (filterKeywordTitles && !filterKeywordTitles->isEmpty())
        || (excludeKeywordTitles && !excludeKeywordTitles->isEmpty());
}

QJsonObject CollectionFilterOptions::toJson() const
{
    QJsonArray media;
    for (PHAssetMediaType type : mediaTypes)
        media.append(int(type));
    QJsonArray sorts;
    for (const PHSortDescriptor& descriptor : sortDescriptors)
        if (auto codable = CodableSortDescriptor::fromSortDescriptor(descriptor))
            sorts.append(codable->toJson());
    return {
        {QLatin1String(Keys::mediaTypes), media},
        {QLatin1String(Keys::isFavorite), optionalBool(isFavorite)},
        {QLatin1String(Keys::isEdited), optionalBool(isEdited)},
        {QLatin1String(Keys::isGeocoded), optionalBool(isGeocoded)},
        {QLatin1String(Keys::starRating), starRating ? QJsonValue(*starRating) : QJsonValue(QJsonValue::Null)},
        {QLatin1String(Keys::starRatingIsMinimum), starRatingIsMinimum},
        {QLatin1String(Keys::filterKeywordTitles), optionalTitles(filterKeywordTitles)},
        {QLatin1String(Keys::excludeKeywordTitles), optionalTitles(excludeKeywordTitles)},
        {QLatin1String(Keys::sortDescriptors), sorts},
    };
}

std::optional<CollectionFilterOptions> CollectionFilterOptions::fromJson(const QJsonObject& object, QString* error)
{
    Reader reader(object);
    CollectionFilterOptions options;

    const QJsonValue media = reader.required(Keys::mediaTypes);
    if (!reader.failed() && !media.isArray())
        reader.fail(Keys::mediaTypes, "an array of integers");
    // toArray() is empty for anything but an array, so after a failed check the loop adds nothing.
    for (const QJsonValue& item : media.toArray())
        if (auto type = reader.integer(item, Keys::mediaTypes))
            options.mediaTypes.append(PHAssetMediaType(*type));

    options.isFavorite = reader.optionalBool(Keys::isFavorite);
    options.isEdited = reader.optionalBool(Keys::isEdited);
    options.isGeocoded = reader.optionalBool(Keys::isGeocoded);
    options.starRating = reader.optionalInteger(Keys::starRating);

    const QJsonValue minimum = reader.required(Keys::starRatingIsMinimum);
    if (!reader.failed() && !minimum.isBool())
        reader.fail(Keys::starRatingIsMinimum, "a Bool");
    // The fallback of true takes effect only after an error was recorded above, and the result is
    // then discarded.
    options.starRatingIsMinimum = minimum.toBool(true);

    options.filterKeywordTitles = reader.optionalTitles(Keys::filterKeywordTitles);
    options.excludeKeywordTitles = reader.optionalTitles(Keys::excludeKeywordTitles);

    const QJsonValue sorts = reader.required(Keys::sortDescriptors);
    if (!reader.failed() && !sorts.isArray())
        reader.fail(Keys::sortDescriptors, "an array of sort descriptors");
    // Removes whatever new options start with, so the stored list replaces it and is not added to
    // it. A stored empty array therefore gives no sort descriptors at all.
    options.sortDescriptors.clear();
    for (const QJsonValue& item : sorts.toArray()) {
        QString sortError;
        // Collected in its own string, because an earlier error in the reader must not be
        // overwritten. The first bad descriptor ends the loop, as the whole decoding has failed by
        // then.
        auto descriptor = CodableSortDescriptor::fromJson(item, &sortError);
        if (!descriptor) {
            if (!reader.failed())
                reader.error = sortError;
            break;
        }
        options.sortDescriptors.append(descriptor->sortDescriptor());
    }

    // The single point where failure is decided. The caller's error string is written only here
    // and stays untouched on success.
    if (reader.failed()) {
        if (error)
            *error = reader.error;
        return std::nullopt;
    }
    return options;
}

QByteArray CollectionFilterOptions::encodeDictionary(const QMap<QString, CollectionFilterOptions>& options)
{
    QJsonObject object;
    // The map's keys become member names, and an empty map is written as an empty object.
    for (auto it = options.begin(); it != options.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QMap<QString, CollectionFilterOptions>>
CollectionFilterOptions::decodeDictionary(const QByteArray& data, QStringList* skipped, QString* error)
{
    // The parser also reads the escaped solidus ("\/") that the platform's encoder writes in identifiers.
    // Qt 5.15's parser leaks a little on some malformed input (its own fault, which no caller can free); the fuzz
    // programs' leak check leaves it out (fuzz/lsan-suppressions.txt).
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // Well-formed JSON can still be refused: "[1]" parses but is an array and gives "not a JSON
    // object", while malformed text gives the parser's own message.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    QMap<QString, CollectionFilterOptions> options;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<CollectionFilterOptions> decoded;
        // The entry's error message is not asked for, so a caller learns which key failed but not
        // why. An entry that is not an object stays undecoded as well.
        if (it.value().isObject())
            decoded = fromJson(it.value().toObject());
        // Of three entries where one lacks its media types, two are returned and the third's key
        // is appended to skipped. That list is not cleared first, and error is not set, since the
        // dictionary as a whole was readable.
        if (decoded)
            options.insert(it.key(), *decoded);
        else if (skipped)
            skipped->append(it.key());
    }
    return options;
}
