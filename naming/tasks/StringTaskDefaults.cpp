/*
 * Moves the two kinds of string task in and out of the user defaults as compact JSON bytes under a
 * key the caller picks. Writing goes from the task's toJson through store. Reading goes through
 * stored, which yields a JSON object or nothing, and then through the task's own fromJson, which
 * can still refuse the object. A caller gets the same null for a missing key, for bytes that do
 * not parse and for an object the task rejects.
 */
#include "naming/tasks/StringTaskDefaults.h"

#include "platform/defaults/UserDefaults.h"

#include <QJsonDocument>

namespace {

void store(UserDefaults& defaults, const QJsonObject& json, const QString& key)
{
    defaults.setObject(QJsonDocument(json).toJson(QJsonDocument::Compact), key);
}

std::optional<QJsonObject> stored(const UserDefaults& defaults, const QString& key)
{
    const std::optional<QByteArray> data = defaults.dataForKey(key);
    if (!data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    // Bytes such as [1] parse without error but hold an array, so the object check is needed as
    // well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

void StringTaskDefaults::setEncodedTextTokenTask(UserDefaults& defaults, const TextTokenStringTask& task,
                                                 const QString& key)
{
    store(defaults, task.toJson(), key);
}

void StringTaskDefaults::setEncodedFindReplaceTask(UserDefaults& defaults, const FindReplaceStringTask& task,
                                                   const QString& key)
{
    store(defaults, task.toJson(), key);
}

std::unique_ptr<TextTokenStringTask> StringTaskDefaults::decodedTextTokenTask(const UserDefaults& defaults,
                                                                              const QString& key)
{
    const std::optional<QJsonObject> json = stored(defaults, key);
    return json ? TextTokenStringTask::fromJson(*json) : nullptr;
}

std::unique_ptr<FindReplaceStringTask> StringTaskDefaults::decodedFindReplaceTask(const UserDefaults& defaults,
                                                                                  const QString& key)
{
    const std::optional<QJsonObject> json = stored(defaults, key);
    return json ? FindReplaceStringTask::fromJson(*json) : nullptr;
}
