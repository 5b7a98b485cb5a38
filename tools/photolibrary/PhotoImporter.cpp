#include "tools/photolibrary/PhotoImporter.h"

#include "platform/photos/PHLibraryBuilder.h"
#include "tools/photolibrary/FileContent.h"
#include "tools/photolibrary/MetadataLibrary.h"
#include "tools/photolibrary/PhotoMetadataReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <sys/stat.h>

namespace {

struct Candidate {
    QString path;
    PHAssetRecord record;
    QString contentKey;
    QString error;
    QStringList warnings;
};

// Originals copied into a private library stay private.
bool isPrivate(const QString& folder)
{
    struct stat info;
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & 077) == 0;
}

} // namespace

QString PhotoImporter::contentKey(const QString& path) { return FileContent::key(path); }

PhotoImporter::Result PhotoImporter::run(const QStringList& paths)
{
    Result result;
    std::vector<Candidate> candidates;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            result.fatal = QStringLiteral("No such file or folder: \"%1\"").arg(path);
            return result;
        }
        if (info.isDir()) {
            QStringList found;
            QDirIterator it(info.absoluteFilePath(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                // Never import the library into itself.
                if (file.startsWith(m_library->path() + QLatin1Char('/')))
                    continue;
                if (PhotoMetadataReader::kindOf(file) != PhotoMetadataReader::FileKind::Unsupported)
                    found.append(file);
            }
            std::sort(found.begin(), found.end());
            for (const QString& file : found)
                candidates.push_back({file, {}, {}, {}, {}});
        } else {
            candidates.push_back({info.absoluteFilePath(), {}, {}, {}, {}});
        }
    }

    // Reading the files is the slow part; it runs on every core, after the one-time set-up of the reader. Each file
    // is then decided on (and copied) in order here, while the workers read further ahead: copies run one after
    // the other, as disks write them fastest that way.
    MetadataLibrary::ensureInitialised();
    std::vector<std::atomic<bool>> done(candidates.size());
    std::mutex mutex;
    std::condition_variable readOne;
    QFuture<void> reading = QtConcurrent::map(candidates, [&](Candidate& c) {
        if (PhotoMetadataReader::read(c.path, c.record, &c.error, &c.warnings))
            c.contentKey = FileContent::key(c.path, &c.error);
        std::lock_guard lock(mutex);
        done[size_t(&c - candidates.data())] = true;
        readOne.notify_all();
    });
    const auto finishReading = qScopeGuard([&reading] { reading.waitForFinished(); });

    PHLibraryBuilder builder(m_library);
    QHash<QString, QString> seen; // content key → the file of this import that has it
    // A hash match is a duplicate when the bytes agree, or when no file to compare with can be read any more.
    auto isDuplicate = [&](const Candidate& c) {
        if (!m_copy && builder.hasOriginalPath(c.path))
            return true;
        QStringList others = builder.originalPathsWithContent(c.contentKey);
        if (seen.contains(c.contentKey))
            others.prepend(seen.value(c.contentKey));
        bool readable = false;
        for (const QString& other : others) {
            if (FileContent::same(c.path, other))
                return true;
            readable = readable || QFileInfo(other).isReadable();
        }
        return !others.isEmpty() && !readable;
    };
    const bool privateLibrary = m_copy && isPrivate(m_library->path());
    QStringList copies;
    auto copyIntoLibrary = [&](Candidate& c) {
        c.record.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString folder = m_library->originalsPath() + QLatin1Char('/') + c.record.uuid;
        const QString target = folder + QLatin1Char('/') + QFileInfo(c.path).fileName();
        if (::mkdir(QFile::encodeName(folder).constData(), privateLibrary ? 0700 : 0755) != 0) {
            c.error = QStringLiteral("cannot write into the library");
            return false;
        }
        if (!FileContent::copy(c.path, target, privateLibrary ? 0600 : 0644, &c.error)) {
            QDir().rmdir(folder);
            return false;
        }
        copies.append(target);
        c.record.originalPath = target;
        return true;
    };
    auto refuse = [&](const QString& why) {
        result.fatal = QStringLiteral("The library refused the import: %1").arg(why);
        for (const QString& copy : copies) {
            QFile::remove(copy);
            QDir().rmdir(QFileInfo(copy).absolutePath());
        }
        result.imported = 0;
        result.importedIdentifiers.clear();
        return result;
    };
    for (size_t i = 0; i < candidates.size(); ++i) {
        {
            std::unique_lock lock(mutex);
            readOne.wait(lock, [&] { return done[i].load(); });
        }
        Candidate& c = candidates[i];
        if (c.error.isEmpty() && isDuplicate(c)) {
            ++result.duplicates;
            continue;
        }
        if (c.error.isEmpty() && m_copy)
            copyIntoLibrary(c);
        else if (c.error.isEmpty())
            c.record.uuid = QString();
        if (!c.error.isEmpty()) {
            result.failures.append(QStringLiteral("%1: %2").arg(c.path, c.error));
            continue;
        }
        seen.insert(c.contentKey, c.path);
        for (const QString& warning : c.warnings)
            result.warnings.append(QStringLiteral("%1: %2").arg(c.path, warning));
        auto asset = builder.addAsset(c.record, c.contentKey);
        if (!asset)
            return refuse(builder.lastError());
        result.importedIdentifiers.append(asset->localIdentifier());
        ++result.imported;
    }
    // The library refers to its copies only once they are on the disk: a power cut after the import never leaves
    // a photo whose original is empty or cut short.
    QString error;
    if (!copies.isEmpty()) {
        QStringList written = copies;
        for (const QString& copy : copies)
            written.append(QFileInfo(copy).absolutePath()); // the folder made for it
        written.append(m_library->originalsPath());
        if (!FileContent::durable(written, &error))
            return refuse(error);
    }
    if (!builder.commit(&error))
        return refuse(error);
    return result;
}
