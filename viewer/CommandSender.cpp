/*
 * Each reader casts the sender to QAction and gives nothing when that fails, a null sender
 * included. A string must be stored as exactly a QString, so a number is not turned into text,
 * while an album only has to be convertible to its pointer type.
 */
#include "viewer/CommandSender.h"

#include "platform/actions/ActionRouter.h"

#include <QAction>

namespace CommandSender {

std::optional<qint64> tag(QObject* sender)
{
    const auto* item = qobject_cast<QAction*>(sender);
    return item ? std::optional<qint64>(ActionRouter::tag(item)) : std::nullopt;
}

std::optional<QString> representedString(QObject* sender)
{
    const auto* item = qobject_cast<QAction*>(sender);
    if (!item || item->data().userType() != QMetaType::QString)
        return std::nullopt;
    return item->data().toString();
}

PHAssetCollectionPtr representedAlbum(QObject* sender)
{
    const auto* item = qobject_cast<QAction*>(sender);
    if (!item || !item->data().canConvert<PHAssetCollectionPtr>())
        return nullptr;
    return item->data().value<PHAssetCollectionPtr>();
}

} // namespace CommandSender
