#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The web engine (which the map library and the help pages bring along) refuses to start as root with its sandbox
// on, and ends the whole program when asked to. Whoever would start it asks here first and goes on without it.

// Why the web engine cannot start in this process, or none when it can. The first refusal is written once to the
// standard error.
std::optional<QString> webEngineRefusal();

// The rule: as root, the engine starts only with its sandbox switched off (the variable set, or --no-sandbox among
// the program's arguments or the engine's flags).
std::optional<QString> webEngineRefusal(bool root, bool sandboxDisabledByVariable, const QByteArray& engineFlags,
                                        const QStringList& arguments);
