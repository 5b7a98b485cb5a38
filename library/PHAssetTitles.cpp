// PHAssetExtension: titles, the title set by this program, and change announcements.

#include "library/AssetChangeNotifier.h"
#include "library/LibraryStrings.h"
#include "library/PHAssetAttachments.h"
#include "library/PHAssetExtension.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace PHAssetExtension {

namespace {

// Only a photo that shows no title at first pays for loading its property sets; the title is then
// read a second time.
std::optional<QString> storedTitle(const PHAsset& asset)
{
    std::optional<QString> title = asset.title();
    if (!title) {
        asset.fetchPropertySetsIfNeeded();
        title = asset.title();
    }
    return title;
}

// "IMG_0001.JPG" → "IMG_0001"; a name whose only dot leads it keeps it.
QString deletingPathExtension(const QString& name)
{
    // Only the last extension goes: "a.tar.gz" becomes "a.tar". The test for dot > 0 covers both
    // no dot (-1) and a leading dot (0).
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Looks without creating, so setting a title on a photo nobody observes makes no notifier.
AssetChangeNotifier* existingNotifier(const PHAsset& asset)
{
    const std::any value = asset.attachedValue(PHAssetAttachments::changeNotifier);
    const auto* notifier = std::any_cast<std::shared_ptr<AssetChangeNotifier>>(&value);
    return notifier ? notifier->get() : nullptr;
}

} // namespace

std::optional<QString> morvaneTitle(const PHAsset& asset)
{
    if (std::optional<QString> title = storedTitle(asset))
        return title;
    return asset.originalFilename();
}

std::optional<QString> morvaneCleanTitle(const PHAsset& asset)
{
    if (std::optional<QString> title = storedTitle(asset))
        return title;
    const std::optional<QString> filename = asset.originalFilename();
    if (!filename)
        return std::nullopt;
    // For the identifier "AB12/L0/001", the file name "AB12.JPG" gives "AB12/", which matches, so
    // there is no clean title. The slash makes the whole first part count: "AB1.JPG" does not
    // match.
    if (asset.localIdentifier().startsWith(deletingPathExtension(*filename) + QLatin1Char('/')))
        return std::nullopt;
    return filename;
}

std::optional<QString> modifiedTitle(const PHAsset& asset)
{
    const std::any value = asset.attachedValue(PHAssetAttachments::modifiedTitle);
    // The pointer form of any_cast gives null for an empty slot instead of throwing.
    const auto* title = std::any_cast<QString>(&value);
    return title ? std::optional<QString>(*title) : std::nullopt;
}

void setModifiedTitle(const PHAsset& asset, const std::optional<QString>& title)
{
    // An empty title is still a title: it is stored and hides the library's own in cachedTitle.
    // Only an absent one clears the slot and brings the fallback back.
    if (title)
        asset.setAttachedValue(PHAssetAttachments::modifiedTitle, *title);
    else
        asset.removeAttachedValue(PHAssetAttachments::modifiedTitle);
    // The slot is already updated here, so a receiver that reads the title back on the signal gets
    // the new value.
    if (AssetChangeNotifier* notifier = existingNotifier(asset)) {
        emit notifier->valueChanged(LibraryStrings::Keys::modifiedTitle);
        emit notifier->valueChanged(LibraryStrings::Keys::cachedTitle);
        emit notifier->valueChanged(LibraryStrings::Keys::cachedCleanTitle);
    }
}

std::optional<QString> cachedTitle(const PHAsset& asset)
{
    if (std::optional<QString> title = modifiedTitle(asset))
        return title;
    return morvaneTitle(asset);
}

std::optional<QString> cachedCleanTitle(const PHAsset& asset)
{
    if (std::optional<QString> title = modifiedTitle(asset))
        return title;
    return morvaneCleanTitle(asset);
}

AssetChangeNotifier* changeNotifier(const PHAsset& asset)
{
    const std::any value = asset.attachedValue(PHAssetAttachments::changeNotifier, [] {
        auto* notifier = new AssetChangeNotifier;
        // Views observe it on the main thread, whichever thread touched the photo first.
        if (QCoreApplication::instance() && notifier->thread() != QCoreApplication::instance()->thread())
            notifier->moveToThread(QCoreApplication::instance()->thread());
        // The last reference can go on any thread, but a QObject must not be deleted while its own
        // thread may be delivering events to it. On another thread the deletion is therefore left
        // to the notifier's event loop.
        return std::make_any<std::shared_ptr<AssetChangeNotifier>>(notifier, [](AssetChangeNotifier* object) {
            if (QThread::currentThread() == object->thread())
                delete object;
            else
                object->deleteLater();
        });
    });
    // The caller gets a borrowed pointer; the shared_ptr in the photo's slot owns the notifier, so
    // it must not be deleted or kept beyond the photo object.
    return std::any_cast<std::shared_ptr<AssetChangeNotifier>>(value).get();
}

} // namespace PHAssetExtension
