// The property-list files kept in the user's profile, read at start-up: the settings and the choice of library.
// Whatever a file holds, the settings start from it or from nothing (the file moved aside), every typed read of
// every key answers, and what is kept saves and reads back; the library's path is absolute or none.
#include "fuzz/FuzzSupport.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

using FuzzSupport::require;

QString scratch(const QString& name)
{
    return QString::fromStdString(FuzzSupport::scratchFolder().string()) + QLatin1Char('/') + name;
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
            "the profile file can be written");
}

void readEveryWay(const UserDefaults& defaults, const QString& key)
{
    defaults.objectForKey(key);
    defaults.boolForKey(key);
    defaults.integerForKey(key);
    defaults.doubleForKey(key);
    defaults.stringForKey(key);
    defaults.arrayForKey(key);
    defaults.stringArrayForKey(key);
    defaults.dictionaryForKey(key);
    defaults.dataForKey(key);
    defaults.dateForKey(key);
}

void checkSettings(const QByteArray& bytes)
{
    const QString path = scratch(QStringLiteral("Morvane/Morvane.plist"));
    QDir(scratch(QStringLiteral("Morvane"))).removeRecursively();
    write(path, bytes);
    {
        UserDefaults defaults(path);
        if (!QFileInfo::exists(path)) {
            require(QFileInfo::exists(path + QStringLiteral(".broken")), "a broken settings file is kept aside");
            return;
        }
        const auto stored = PropertyList::fromData(bytes);
        require(stored && stored->userType() == QMetaType::QVariantMap, "settings start only from a dictionary");
        QStringList keys = stored->toMap().keys();
        keys << QStringLiteral("not stored");
        for (const QString& key : keys)
            readEveryWay(defaults, key);
        defaults.setInteger(7, QStringLiteral("FuzzProbe"));
        QString error;
        if (!defaults.synchronize(&error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        require(error.isEmpty(), "the settings are written");
    }
    UserDefaults again(path);
    require(again.integerForKey(QStringLiteral("FuzzProbe")) == 7, "a saved value reads back");
}

void checkLibraryChoice(const QByteArray& bytes)
{
    write(PHPhotosPreferences::path(), bytes);
    if (const auto library = PHPhotosPreferences::currentLibraryPath())
        require(QDir::isAbsolutePath(*library) && !library->contains(QChar(0)), "a chosen library is an absolute path");
}

} // namespace

void fuzzProfileFiles(const std::uint8_t* data, std::size_t size)
{
    static const bool once = [] {
        // The library's choice is read from the configuration folder: this process's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch(QStringLiteral("config"))));
        return true;
    }();
    Q_UNUSED(once);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    checkSettings(bytes);
    checkLibraryChoice(bytes);
}
