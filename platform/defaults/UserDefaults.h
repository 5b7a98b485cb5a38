#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <optional>

class QTimer;

// The application's settings: a persistent domain kept in an XML property list, over a registration domain of
// fallbacks that is never written. Values are property-list values (see PropertyList.h); the typed reads convert
// as DefaultsConversions.h says.
//
// Safe from any thread. valueChanged is emitted on the thread that made the change; connect with the default
// (automatic) connection to receive it on the receiver's thread.
//
// A change schedules a save a moment later, so bursts of changes make one write; synchronize() writes now, and the
// destructor and QCoreApplication::aboutToQuit write what is pending. Writes are atomic. A stored file that cannot
// be parsed is moved aside to "<name>.broken" (one line on standard output) and the domain starts empty.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // $XDG_CONFIG_HOME/Morvane/Morvane.plist, living on the main thread.
    static UserDefaults& standard();
    static QString standardPath();

    explicit UserDefaults(const QString& path, QObject* parent = nullptr);
    ~UserDefaults() override;

    QString path() const { return path_; }

    void registerDefaults(const QVariantMap& values);
    // Registers the dictionary of a property-list file or a Qt resource (":/..."); false and nothing registered when
    // it is missing, broken or not a dictionary.
    bool registerDefaultsFromFile(const QString& path, QString* error = nullptr);

    QVariant objectForKey(const QString& key) const;   // stored, else registered, else invalid
    bool hasStoredValue(const QString& key) const;     // persistent domain only
    // An invalid QVariant removes the key; a value a property list cannot hold is refused with a printed line.
    void setObject(const QVariant& value, const QString& key);
    void removeObject(const QString& key);

    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QVariantList> arrayForKey(const QString& key) const;
    std::optional<QStringList> stringArrayForKey(const QString& key) const;   // only when every element is a string
    std::optional<QVariantMap> dictionaryForKey(const QString& key) const;
    std::optional<QByteArray> dataForKey(const QString& key) const;
    std::optional<QDateTime> dateForKey(const QString& key) const;

    void setBool(bool value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setDouble(double value, const QString& key);

    bool synchronize(QString* error = nullptr);
    // How long a change waits for more before the save (default one second).
    void setSaveDelay(int milliseconds);

signals:
    void valueChanged(const QString& key);

private:
    void load();
    void scheduleSave();

    const QString path_;
    mutable QMutex mutex_;   // guards the maps and the flags
    QVariantMap stored_;
    QVariantMap registered_;
    bool dirty_ = false;
    bool writable_ = true;   // false when the file exists but could not be read: never replace what we did not see
    QMutex saveMutex_;       // one write at a time, in order
    QTimer* saveTimer_;
};
