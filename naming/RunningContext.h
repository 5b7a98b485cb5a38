#pragma once

#include <QHash>
#include <QString>

#include <any>
#include <map>
#include <memory>

// The texts of one evaluation of a format for one photo: a token's text under its storage key, a literal's text
// under that text. Ordered, so a copy of it can key the unique counter by content.
using RunningValues = std::map<QString, QString>;

// State shared by every photo of one pass; each running counter keeps its counters under its own storage key.
using RunningContext = QHash<QString, std::any>;
using RunningContextPtr = std::shared_ptr<RunningContext>;
