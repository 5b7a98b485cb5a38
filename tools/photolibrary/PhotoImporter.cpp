#include "tools/photolibrary/PhotoImporter.h"

#include "platform/photos/PHLibraryBuilder.h"
#include "tools/photolibrary/MetadataLibrary.h"
#include "tools/photolibrary/PhotoMetadataReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

struct Candidate {
    QString path;
    bool named = false; // given on the command line, not found in a folder
    PHAssetRecord record;
    QString contentKey;
    QString error;
};

} // namespace

QString PhotoImporter::contentKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    constexpr qint64 chunk = 64 * 1024;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(file.read(chunk));
    if (file.size() > 2 * chunk && file.seek(file.size() - chunk))
        hash.addData(file.read(chunk));
    else if (file.size() > chunk)
        hash.addData(file.readAll());
    return QString::number(file.size()) + QLatin1Char(':') + QString::fromLatin1(hash.result().toHex());
}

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
                candidates.push_back({file, false, {}, {}, {}});
        } else {
            candidates.push_back({info.absoluteFilePath(), true, {}, {}, {}});
        }
    }

    // Reading the files is the slow part; it runs on every core, after the one-time set-up of the reader.
    MetadataLibrary::ensureInitialised();
    QtConcurrent::blockingMap(candidates, [](Candidate& c) {
        if (!PhotoMetadataReader::read(c.path, c.record, &c.error))
            return;
        c.contentKey = contentKey(c.path);
        if (c.contentKey.isEmpty())
            c.error = QStringLiteral("cannot read the file");
    });

    PHLibraryBuilder builder(m_library);
    QSet<QString> seen;
    QStringList copies;
    auto removeCopies = [&copies] {
        for (const QString& copy : copies) {
            QFile::remove(copy);
            QDir().rmdir(QFileInfo(copy).absolutePath());
        }
    };
    for (Candidate& c : candidates) {
        if (!c.error.isEmpty()) {
            result.failures.append(QStringLiteral("%1: %2").arg(c.path, c.error));
            continue;
        }
        if (seen.contains(c.contentKey) || builder.hasContent(c.contentKey)
            || (!m_copy && builder.hasOriginalPath(c.path))) {
            ++result.duplicates;
            continue;
        }
        seen.insert(c.contentKey);
        PHAssetRecord record = c.record;
        record.uuid = QString();
        if (m_copy) {
            record.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            const QString folder = m_library->originalsPath() + QLatin1Char('/') + record.uuid;
            const QString target = folder + QLatin1Char('/') + QFileInfo(c.path).fileName();
            if (!QDir().mkpath(folder) || !QFile::copy(c.path, target)) {
                result.failures.append(QStringLiteral("%1: cannot copy it into the library").arg(c.path));
                continue;
            }
            copies.append(target);
            record.originalPath = target;
        }
        auto asset = builder.addAsset(record, c.contentKey);
        if (!asset) {
            result.fatal = QStringLiteral("The library refused the import: %1").arg(builder.lastError());
            removeCopies();
            result.imported = 0;
            result.importedIdentifiers.clear();
            return result;
        }
        result.importedIdentifiers.append(asset->localIdentifier());
        ++result.imported;
    }
    QString error;
    if (!builder.commit(&error)) {
        result.fatal = QStringLiteral("The library refused the import: %1").arg(error);
        removeCopies();
        result.imported = 0;
        result.importedIdentifiers.clear();
    }
    return result;
}
