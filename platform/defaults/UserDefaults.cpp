/*
 * Keeps settings in two maps, stored_ over registered_, and answers each read from the first that
 * has the key. A change to stored_ sets dirty_ and starts a one-shot timer, whose timeout calls
 * synchronize() to write a snapshot. mutex_ covers the maps and flags for short moments only;
 * saveMutex_ is held for a whole write and is taken before mutex_. Signals go out after mutex_ is
 * released, so a slot may read or change settings.
 */
#include "platform/defaults/UserDefaults.h"

#include "platform/defaults/DefaultsConversions.h"
#include "platform/plist/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

void printLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// The value as the settings file keeps it under `key`; none when XML cannot hold the key or the value (a control
// character in a text, say), which would make every later save fail and lose every change of the run.
std::optional<QVariant> savable(const QString& key, const QVariant& value)
{
    // Wrapping the pair in a one-entry map makes the check cover the key as well as the value; the
    // value alone is then returned in normalized form.
    if (!PropertyList::normalized(QVariantMap{{key, value}}, PropertyList::Format::Xml))
        return std::nullopt;
    return PropertyList::normalized(value);
}

// Looks for a name not yet in use: first ".broken", then ".broken.2", ".broken.3" and so on, so an
// earlier file set aside is not replaced.
QString freeBrokenName(const QString& path)
{
    QString name = path + QStringLiteral(".broken");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".broken.%1").arg(n);
    return name;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    // Destroyed at exit, which writes anything still pending.
    static UserDefaults instance(standardPath());
    // The first caller may be a worker thread, whose event loop might never run the save timer.
    // The static initializer moves the object, and its child timer with it, to the application's
    // thread once. Without an application at that first call, the object stays where it was
    // created.
    static const bool onMain = [] {
        if (QCoreApplication::instance())
            instance.moveToThread(QCoreApplication::instance()->thread());
        return true;
    }();
    Q_UNUSED(onMain);
    return instance;
}

QString UserDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Morvane/Morvane.plist");
}

UserDefaults::UserDefaults(const QString& path, QObject* parent)
    : QObject(parent)
    , path_(path)
    , saveTimer_(new QTimer(this))
{
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(1000);
    // After a failed save dirty_ stays set, but the timer is not started again here; the next
    // change, a direct synchronize() or the shutdown tries again.
    connect(saveTimer_, &QTimer::timeout, this, [this] {
        QString error;
        if (!synchronize(&error))
            printLine(QStringLiteral("UserDefaults: could not save settings: %1").arg(error));
    });
    // Made only when the application already exists at construction. An error here is not printed,
    // but the destructor tries again and prints it.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { synchronize(); });
    // Runs before another thread can know the object, which is why load() touches the maps and
    // flags without mutex_.
    load();
}

UserDefaults::~UserDefaults()
{
    QString error;
    if (!synchronize(&error))
        printLine(QStringLiteral("UserDefaults: could not save settings: %1").arg(error));
}

void UserDefaults::load()
{
    QFile file(path_);
    // No file is a normal first run: the settings start empty and writable_ stays true, so the
    // first save creates it.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        writable_ = false;
        printLine(QStringLiteral("UserDefaults: cannot read %1 (%2); settings changed in this run will not be saved")
                      .arg(path_, file.errorString()));
        return;
    }
    QString error;
    const std::optional<QVariant> value = PropertyList::fromData(PropertyList::readAtMost(file), &error);
    file.close();
    if (value && value->userType() == QMetaType::QVariantMap) {
        stored_ = value->toMap();
        // A file written elsewhere (a binary one) may hold values XML cannot, such as control characters in a
        // text: kept, they would make every save fail and lose every change of this run.
        for (auto it = stored_.begin(); it != stored_.end();) {
            // Leaving an entry out does not set dirty_, so the file on disk keeps it until some
            // other change is saved.
            if (savable(it.key(), it.value())) {
                ++it;
                continue;
            }
            printLine(QStringLiteral("UserDefaults: %1 holds a value for \"%2\" that cannot be saved; it is left out")
                          .arg(path_, it.key()));
            it = stored_.erase(it);
        }
        return;
    }
    // Parsing succeeded here, so the parser gave no reason and one has to be supplied for the
    // printed line.
    if (value)
        error = QStringLiteral("the top level is not a dictionary");
    // Keep the unreadable file for the user rather than overwriting it with the next save.
    const QString aside = freeBrokenName(path_);
    // Once the file is moved, writable_ stays true and the next save writes a new file under the
    // old name.
    if (QFile::rename(path_, aside)) {
        printLine(QStringLiteral("UserDefaults: %1 is broken (%2); moved it to %3 and started with empty settings")
                      .arg(path_, error, aside));
        return;
    }
    // The broken file still sits at path_, so saving is turned off to keep a later write from
    // replacing it.
    writable_ = false;
    printLine(QStringLiteral("UserDefaults: %1 is broken (%2) and could not be moved aside; settings changed in this "
                             "run will not be saved").arg(path_, error));
}

void UserDefaults::registerDefaults(const QVariantMap& values)
{
    QStringList changed;
    {
        QMutexLocker lock(&mutex_);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // Registered values are never saved, so they need only be property-list values and
            // skip the stricter XML check of savable().
            const std::optional<QVariant> value = PropertyList::normalized(it.value());
            if (!value) {
                printLine(QStringLiteral("UserDefaults: cannot register a value of type %1 for \"%2\"")
                              .arg(QString::fromLatin1(it.value().typeName()), it.key()));
                continue;
            }
            // A change is visible only when no stored value hides the key and the fallback differs
            // from the earlier one. A hidden fallback is still recorded below, so it shows up if
            // the stored value is removed.
            const bool visible = !stored_.contains(it.key()) && registered_.value(it.key()) != *value;
            registered_.insert(it.key(), *value);
            if (visible)
                changed << it.key();
        }
    }
    // QMutex is not recursive, so emitting under the lock would deadlock a directly connected slot
    // that reads a setting.
    for (const QString& key : changed)
        emit valueChanged(key);
}

bool UserDefaults::registerDefaultsFromFile(const QString& path, QString* error)
{
    QFile file(path);
    QString why;
    std::optional<QVariant> values;
    if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else
        values = PropertyList::fromData(PropertyList::readAtMost(file), &why);
    if (values && values->userType() != QMetaType::QVariantMap) {
        values.reset();
        why = QStringLiteral("the top level is not a dictionary");
    }
    if (!values) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    registerDefaults(values->toMap());
    return true;
}

// One lock spans both lookups, and the result is copied before it is released. A stored value
// hides the fallback whatever its type: with a list stored over a registered string,
// stringForKey() gives nothing.
QVariant UserDefaults::objectForKey(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    const auto stored = stored_.constFind(key);
    return stored != stored_.cend() ? *stored : registered_.value(key);
}

bool UserDefaults::hasStoredValue(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return stored_.contains(key);
}

// Storing an equal value again schedules no save but still emits valueChanged; a refused value
// changes nothing and emits nothing.
void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    const std::optional<QVariant> normal = savable(key, value);
    if (!normal) {
        printLine(QStringLiteral("UserDefaults: cannot store a value of type %1 for \"%2\"")
                      .arg(QString::fromLatin1(value.typeName()), key));
        return;
    }
    bool changed = false;
    {
        QMutexLocker lock(&mutex_);
        const auto old = stored_.constFind(key);
        changed = old == stored_.cend() || *old != *normal;
        stored_.insert(key, *normal);
        // An earlier change may still be waiting for its save, so an unchanged value must not
        // clear the flag.
        dirty_ = dirty_ || changed;
    }
    if (changed)
        scheduleSave();
    emit valueChanged(key);
}

// Emits only when something was stored, even if the fallback that shows through equals the removed
// value.
void UserDefaults::removeObject(const QString& key)
{
    bool removed = false;
    {
        QMutexLocker lock(&mutex_);
        removed = stored_.remove(key) > 0;
        dirty_ = dirty_ || removed;
    }
    if (!removed)
        return;
    scheduleSave();
    emit valueChanged(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return DefaultsConversions::toBool(objectForKey(key));
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return DefaultsConversions::toInteger(objectForKey(key));
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return DefaultsConversions::toDouble(objectForKey(key));
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    return DefaultsConversions::toString(objectForKey(key));
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.userType() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

// One element of another type rejects the whole list: ["a", 1] gives nothing. An empty array gives
// an empty list.
std::optional<QStringList> UserDefaults::stringArrayForKey(const QString& key) const
{
    const std::optional<QVariantList> list = arrayForKey(key);
    if (!list)
        return std::nullopt;
    QStringList strings;
    for (const QVariant& item : *list) {
        if (item.userType() != QMetaType::QString)
            return std::nullopt;
        strings << item.toString();
    }
    return strings;
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.userType() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.userType() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QDateTime> UserDefaults::dateForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.userType() != QMetaType::QDateTime)
        return std::nullopt;
    return value.toDateTime();
}

void UserDefaults::setBool(bool value, const QString& key)
{
    setObject(value, key);
}

void UserDefaults::setInteger(qint64 value, const QString& key)
{
    setObject(value, key);
}

void UserDefaults::setDouble(double value, const QString& key)
{
    setObject(value, key);
}

bool UserDefaults::synchronize(QString* error)
{
    // Held until the write ends, so snapshots reach the disk in the order they were taken. A
    // second caller waits here, then finds dirty_ clear if the first write took its change.
    QMutexLocker saveLock(&saveMutex_);
    QVariantMap snapshot;
    {
        QMutexLocker lock(&mutex_);
        if (!dirty_)
            return true;
        if (!writable_) {
            if (error)
                *error = QStringLiteral("%1 could not be read at start, so it is left alone").arg(path_);
            return false;
        }
        // The write works from this copy, so readers and writers of settings do not wait for the
        // disk.
        snapshot = stored_;
        // Cleared before the write: a change made while the file is being written sets it again
        // and is not lost.
        dirty_ = false;
    }
    QString why;
    const bool saved = QDir().mkpath(QFileInfo(path_).absolutePath())
        && PropertyList::write(path_, snapshot, PropertyList::Format::Xml, &why);
    if (!saved) {
        QMutexLocker lock(&mutex_);
        dirty_ = true;
        // When mkpath() fails, the write is not attempted and `why` is still empty, which is how
        // the two failures are told apart.
        if (error)
            *error = why.isEmpty() ? QStringLiteral("cannot create the folder of %1").arg(path_) : why;
    }
    return saved;
}

void UserDefaults::setSaveDelay(int milliseconds)
{
    // A timer may be touched only from its own thread. The call uses the timer as its context, so
    // a queued call is dropped if the timer is destroyed first.
    QMetaObject::invokeMethod(saveTimer_, [timer = saveTimer_, milliseconds] { timer->setInterval(milliseconds); },
                              QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

void UserDefaults::scheduleSave()
{
    // The timer belongs to this object's thread; a change made elsewhere starts it there. Starting only when idle
    // bounds the wait from the first unsaved change.
    auto start = [timer = saveTimer_] {
        if (!timer->isActive())
            timer->start();
    };
    // A queued start needs a running event loop in the object's thread. When several threads queue
    // one, the first starts the timer and the later ones find it active.
    if (QThread::currentThread() == thread())
        start();
    else
        QMetaObject::invokeMethod(saveTimer_, start, Qt::QueuedConnection);
}
