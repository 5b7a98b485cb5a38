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
#include <QThread>
#include <QThreadPool>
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
    bool duplicate = false;
    qsizetype sameAs = -1; // the earlier candidate of this import with the same bytes
    bool copying = false;  // a copy into the library was started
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
                candidates.push_back({file, {}, {}, {}, {}, false, -1, false});
        } else {
            candidates.push_back({info.absoluteFilePath(), {}, {}, {}, {}, false, -1, false});
        }
    }

    // Reading the files is the slow part; it runs on every core, after the one-time set-up of the reader. Each file
    // is then decided on in order here, while the workers read further ahead; the copies of the files kept are made
    // by a few threads of their own meanwhile (each mostly waits for the kernel to copy and queue the pages for the
    // disk), and the library takes the files in order once every copy has ended.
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
    QThreadPool copiers;
    copiers.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
    const auto finishWork = qScopeGuard([&] {
        reading.waitForFinished();
        copiers.waitForDone();
    });

    PHLibraryBuilder builder(m_library);
    QHash<QString, size_t> seen; // content key → the candidate of this import that has it
    // A hash match is a duplicate when the bytes agree, or when no file to compare with can be read any more.
    auto isDuplicate = [&](Candidate& c) {
        if (!m_copy && builder.hasOriginalPath(c.path))
            return true;
        bool readable = false;
        const auto earlier = seen.constFind(c.contentKey);
        if (earlier != seen.constEnd()) {
            const QString& path = candidates[*earlier].path;
            if (FileContent::same(c.path, path)) {
                c.sameAs = qsizetype(*earlier);
                return true;
            }
            readable = QFileInfo(path).isReadable();
        }
        const QStringList others = builder.originalPathsWithContent(c.contentKey);
        for (const QString& other : others) {
            if (FileContent::same(c.path, other))
                return true;
            readable = readable || QFileInfo(other).isReadable();
        }
        return (!others.isEmpty() || earlier != seen.constEnd()) && !readable;
    };
    const bool privateLibrary = m_copy && isPrivate(m_library->path());
    auto copyIntoLibrary = [privateLibrary](Candidate& c) {
        const QString folder = QFileInfo(c.record.originalPath).absolutePath();
        if (::mkdir(QFile::encodeName(folder).constData(), privateLibrary ? 0700 : 0755) != 0) {
            c.error = QStringLiteral("cannot write into the library");
            return;
        }
        if (!FileContent::copy(c.path, c.record.originalPath, privateLibrary ? 0600 : 0644, &c.error))
            QDir().rmdir(folder);
    };
    for (size_t i = 0; i < candidates.size(); ++i) {
        {
            std::unique_lock lock(mutex);
            readOne.wait(lock, [&] { return done[i].load(); });
        }
        Candidate& c = candidates[i];
        if (!c.error.isEmpty())
            continue;
        if (isDuplicate(c)) {
            c.duplicate = true;
            continue;
        }
        seen.insert(c.contentKey, i);
        if (m_copy) {
            c.record.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            c.record.originalPath = m_library->originalsPath() + QLatin1Char('/') + c.record.uuid + QLatin1Char('/')
                + QFileInfo(c.path).fileName();
            c.copying = true;
            copiers.start([&c, &copyIntoLibrary] { copyIntoLibrary(c); });
        } else {
            c.record.uuid = QString();
        }
    }
    copiers.waitForDone();

    QStringList copies;
    for (const Candidate& c : candidates) {
        if (c.copying && c.error.isEmpty())
            copies.append(c.record.originalPath);
    }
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
    for (Candidate& c : candidates) {
        // A file the same as an earlier one of this import whose copy failed is not a duplicate: it failed too.
        if (c.duplicate && c.sameAs >= 0 && !candidates[size_t(c.sameAs)].error.isEmpty())
            c.error = candidates[size_t(c.sameAs)].error;
        else if (c.duplicate) {
            ++result.duplicates;
            continue;
        }
        if (!c.error.isEmpty()) {
            result.failures.append(QStringLiteral("%1: %2").arg(c.path, c.error));
            continue;
        }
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
