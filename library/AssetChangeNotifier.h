#pragma once

#include <QObject>
#include <QString>

// Announces changes of the values the application keeps on one photo object, by key. Lives on the main thread.
class AssetChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void valueChanged(const QString& key);
};
