/*
 * Gives the path of a data file, copying the bundled one there when the folder has none yet, and
 * moves a file out of the way under a free name. Both functions keep no state and answer with a
 * path or none, so the caller must check the result before using it.
 */
#include "platform/plist/SeededFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

std::optional<QString> SeededFile::seededPath(const QString& folder, const QString& fileName,
                                              const QString& resourcePath)
{
    const QString path = folder + QLatin1Char('/') + fileName;
    // An existing file is handed back without a look at its content.
    if (QFileInfo::exists(path))
        return path;
    if (resourcePath.isEmpty() || !QFileInfo::exists(resourcePath))
        return std::nullopt;
    // A byte copy, so the seeded file has the bundled version and the first load upgrades nothing.
    QFile source(resourcePath);
    QSaveFile target(path);
    QByteArray bytes;
    if (source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    QString error;
    // The source is checked first, so a failed read never opens the target. Until commit()
    // succeeds, QSaveFile puts nothing at the path.
    if (!source.isOpen() || source.error() != QFileDevice::NoError)
        error = source.errorString();
    else if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
        error = target.errorString();
    if (!error.isEmpty()) {
        std::fprintf(stdout, "Unexpected error: %s.\n", error.toLocal8Bit().constData());
        std::fflush(stdout);
        return std::nullopt;
    }
    return path;
}

std::optional<QString> SeededFile::moveAside(const QString& path, const QString& suffix,
                                             const std::function<bool(const QString& from, const QString& to)>& rename)
{
    QString target = path + suffix;
    // exists() follows links and is false for a dangling one, hence the second check. With "a.bad"
    // taken, the next try is "a.bad.2".
    for (int number = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++number)
        target = path + suffix + QLatin1Char('.') + QString::number(number);
    if (!(rename ? rename(path, target) : QFile::rename(path, target)))
        return std::nullopt;
    return target;
}
