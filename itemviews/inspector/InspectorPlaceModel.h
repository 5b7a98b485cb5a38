#pragma once

#include <functional>

class InspectorShownPhotos;
class QObject;

// Whether the shown photos wait for the photo application to compute their place names, checked again while they
// wait; each new list of photos starts a new generation, so a late answer for an old list is dropped.
class InspectorPlaceModel {
public:
    // Reads the shown photos; a late answer counts only while `context` exists; `changed` announces a new value.
    InspectorPlaceModel(const InspectorShownPhotos& shown, QObject* context, std::function<void()> changed);

    bool waitingForLocationData() const { return m_waiting; }
    // False when the value was already set.
    bool setWaitingForLocationData(bool waiting);
    int generation() const { return m_generation; }
    int nextGeneration() { return ++m_generation; }
    void updateWaitingForLocationData();
    // Reads the shown photos again off the main thread and takes their answer when no newer list came since.
    void recheckLocationData();

private:
    void takeWaiting(bool waiting);

    const InspectorShownPhotos& m_shown;
    QObject* m_context;
    std::function<void()> m_changed;
    bool m_waiting = false;
    int m_generation = 0;
};
