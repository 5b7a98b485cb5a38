#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

// A table that holds objects weakly: an object that is destroyed drops out by itself. Adding an object twice keeps
// one entry; objects are listed in the order they were added. Main thread only.
class WeakObjectTable {
public:
    void addObject(QObject* object)
    {
        if (object && !contains(object))
            m_objects.append(object);
    }
    void removeObject(QObject* object) { m_objects.removeAll(object); }
    bool contains(QObject* object) const { return object && m_objects.contains(object); }
    // The live objects, in order (a snapshot: changing the table while walking it is safe).
    QList<QObject*> allObjects() const
    {
        QList<QObject*> objects;
        for (const QPointer<QObject>& object : m_objects)
            if (object)
                objects.append(object.data());
        return objects;
    }
    int count() const { return int(allObjects().size()); }
    bool isEmpty() const { return count() == 0; }

private:
    QList<QPointer<QObject>> m_objects;
};
