#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class JourneyDriver;

// What a journey remembers from one step to a later one, also across a restart of the application.
using JourneyMemo = QVariantMap;

// One row of a journey: what the user does, and the end state it must lead to. `expect` answers an empty text once
// the state is reached, else what is seen instead; the driver asks it again as events arrive until a guard
// deadline. A step that restarts first quits the application the normal way and starts it again.
struct JourneyStep {
    QString name;
    std::function<void(JourneyDriver&, JourneyMemo&)> act;
    std::function<QString(JourneyDriver&, JourneyMemo&)> expect;
    bool restart = false;
};

struct Journey {
    QString name;
    std::vector<JourneyStep> steps;
    // A journey that fails only because of a fault being mended elsewhere names it here and is not run by default.
    QString disabledFor = {};
};

const std::vector<Journey>& journeys();
const Journey* journeyNamed(const QString& name);
