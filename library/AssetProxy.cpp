/*
 * Exposes one photo's titles and filename as Qt properties. Reads go straight to the photo, so the
 * proxy keeps no copy that could go stale. Writing either title ends in
 * PhotoLibraryManager::setTitles with the undo manager. The setters emit nothing themselves: the
 * signals come from the photo's change notifier, whoever made the change.
 */
#include "library/AssetProxy.h"

#include "library/AssetChangeNotifier.h"
#include "library/LibraryStrings.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"

#include "platform/core/UndoManager.h"

namespace {

const QString kTitle = QStringLiteral("title");
const QString kOriginalFilename = QStringLiteral("originalFilename");

QVariant text(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }

// Invalid and null variants both mean no title, which clears it. An empty string that is not null
// stays a title that is set but empty.
std::optional<QString> fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

AssetProxy::AssetProxy(PHAssetPtr asset, UndoManager* undoManager, QObject* parent)
    : QObject(parent), m_asset(std::move(asset)), m_undoManager(undoManager)
{
    // The accessors dereference the photo without a check, so a null photo must not be passed in.
    Q_ASSERT(m_asset);
    // The proxy's keys follow the photo's: "asset.title", "asset.cachedTitle", "asset.originalFilename".
    connect(PHAssetExtension::changeNotifier(*m_asset), &AssetChangeNotifier::valueChanged, this, [this](const QString& key) {
        if (key == LibraryStrings::Keys::cachedTitle)
            emit cachedTitleChanged();
        else if (key == kTitle)
            emit titleChanged();
        else if (key == kOriginalFilename)
            emit originalFilenameChanged();
    });
}

std::optional<QString> AssetProxy::title() const { return m_asset->title(); }

std::optional<QString> AssetProxy::cachedTitle() const { return PHAssetExtension::cachedTitle(*m_asset); }

void AssetProxy::setCachedTitle(const std::optional<QString>& title)
{
    // setTitles works on batches, so one rename is sent as a list of one photo and a map with one
    // entry. m_undoManager is a QPointer and gives null, not a dangling pointer, once the undo
    // manager is destroyed.
    TitlesByAsset titles;
    titles.emplace(m_asset, title);
    PhotoLibraryManager::setTitles({m_asset}, titles, m_undoManager);
}

std::optional<QString> AssetProxy::originalFilename() const { return m_asset->originalFilename(); }

QVariant AssetProxy::value(const QString& key) const
{
    if (key == kTitle)
        return titleValue();
    if (key == LibraryStrings::Keys::cachedTitle)
        return cachedTitleValue();
    if (key == kOriginalFilename)
        return originalFilenameValue();
    return PHAssetExtension::value(*m_asset, key);
}

QVariant AssetProxy::titleValue() const { return text(title()); }
void AssetProxy::setTitleValue(const QVariant& value) { setTitle(fromVariant(value)); }
QVariant AssetProxy::cachedTitleValue() const { return text(cachedTitle()); }
void AssetProxy::setCachedTitleValue(const QVariant& value) { setCachedTitle(fromVariant(value)); }
QVariant AssetProxy::originalFilenameValue() const { return text(originalFilename()); }
