#pragma once

#include "naming/tasks/FindReplaceStringTask.h"
#include "naming/tasks/TextTokenStringTask.h"

class UserDefaults;

// The string tasks stored in the user defaults as JSON data. Storing a task that cannot be encoded removes the key;
// reading gives none when nothing is stored or the data does not decode.
namespace StringTaskDefaults {

void setEncodedTextTokenTask(UserDefaults& defaults, const TextTokenStringTask& task, const QString& key);
void setEncodedFindReplaceTask(UserDefaults& defaults, const FindReplaceStringTask& task, const QString& key);
std::unique_ptr<TextTokenStringTask> decodedTextTokenTask(const UserDefaults& defaults, const QString& key);
std::unique_ptr<FindReplaceStringTask> decodedFindReplaceTask(const UserDefaults& defaults, const QString& key);

} // namespace StringTaskDefaults
