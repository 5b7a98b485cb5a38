/*
 * Opens and creates libraries, and remembers the open ones in a process-wide registry keyed by
 * folder path. open() looks there first and otherwise has the storage core open the folder; open()
 * and create() both finish in adopt(), which registers the new library and starts its watch for
 * foreign changes. The registry holds weak pointers, so it keeps no library open by itself. The
 * remaining methods mostly pass on what the core knows.
 */
#include "platform/photos/PHPhotoLibrary.h"

#include "platform/photos/PHStrings.h"
#include "platform/photos/internal/ChangeState.h"
#include "platform/photos/internal/LibraryCore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<QString, std::weak_ptr<PHPhotoLibrary>> open;
    std::weak_ptr<PHPhotoLibrary> last;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Resolves symbolic links, so a link and its target share one key. The canonical path is empty for
// a path that does not exist; the cleaned absolute path then serves, as "/a/../b" gives "/b".
QString canonicalKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

PHPhotoLibrary::PHPhotoLibrary(std::shared_ptr<PhotosInternal::LibraryCore> core)
    : m_core(std::move(core)), m_changes(std::make_unique<ChangeState>())
{
}

// Defined here because destroying the unique_ptr needs the complete ChangeState, which the header
// only declares.
PHPhotoLibrary::~PHPhotoLibrary() = default;

PHPhotoLibraryPtr PHPhotoLibrary::adopt(std::shared_ptr<PhotosInternal::LibraryCore> core)
{
    // The constructor is private, so std::make_shared cannot call it.
    PHPhotoLibraryPtr library(new PHPhotoLibrary(std::move(core)));
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        r.open[canonicalKey(library->path())] = library;
        r.last = library;
    }
    // Needs the shared pointer made above: the watch takes weak_from_this(), which would be empty
    // in the constructor.
    library->watchForeignChanges();
    return library;
}

PHPhotoLibraryPtr PHPhotoLibrary::open(const QString& path, QString* error)
{
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto found = r.open.find(canonicalKey(path));
        if (found != r.open.end()) {
            // An entry outlives its library; an expired one is passed over here and replaced in
            // adopt().
            if (auto library = found->second.lock()) {
                r.last = library;
                return library;
            }
        }
    }
    auto core = PhotosInternal::LibraryCore::open(path, false, error);
    if (!core)
        return nullptr;
    return adopt(std::move(core));
}

PHPhotoLibraryPtr PHPhotoLibrary::create(const QString& path, QString* error)
{
    auto core = PhotosInternal::LibraryCore::open(path, true, error);
    if (!core)
        return nullptr;
    return adopt(std::move(core));
}

QString PHPhotoLibrary::systemLibraryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/photolibrary/")
        + PHStrings::systemLibraryName();
}

PHPhotoLibraryPtr PHPhotoLibrary::sharedPhotoLibrary(QString* error)
{
    const QString path = systemLibraryPath();
    // Tests for the database, not the folder, so an empty folder goes on to create().
    if (QFileInfo::exists(path + QLatin1String("/database/Photos.sqlite")))
        return open(path, error);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (auto library = create(path, error))
        return library;
    return open(path, error); // made by someone else meanwhile
}

PHPhotoLibraryPtr PHPhotoLibrary::defaultLibrary()
{
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        if (auto library = r.last.lock())
            return library;
    }
    // Called after the lock is released, since open() and adopt() lock the same non-recursive
    // mutex.
    return sharedPhotoLibrary();
}

QString PHPhotoLibrary::path() const { return m_core->bundlePath(); }
QString PHPhotoLibrary::name() const { return m_core->name(); }
QString PHPhotoLibrary::uuid() const { return m_core->libraryUuid(); }
QString PHPhotoLibrary::originalsPath() const { return m_core->originalsPath(); }
QString PHPhotoLibrary::thumbnailsPath() const { return m_core->thumbnailsPath(); }

QString PHPhotoLibrary::description() const
{
    return QStringLiteral("<PHPhotoLibrary: \"%1\" at %2>").arg(name(), path());
}

// Gives 0 also when there is no connection or the query yields no row, so 0 does not prove the
// trash empty.
int PHPhotoLibrary::trashedAssetCount() const
{
    auto db = m_core->connection();
    if (!db)
        return 0;
    auto q = db->prepare("SELECT COUNT(*) FROM asset WHERE trashed = 1");
    return q.next() ? q.int32(0) : 0;
}
