#pragma once

#include "platform/photos/PHAssetCollection.h"

#include <QString>

#include <optional>

class QObject;

// What a command reads from the menu item that sent it: its tag and its represented object. Senders that are no
// menu item give none.
namespace CommandSender {

std::optional<qint64> tag(QObject* sender);
// A represented string; none when the item carries something else or nothing.
std::optional<QString> representedString(QObject* sender);
// A represented album; null when the item carries something else or nothing.
PHAssetCollectionPtr representedAlbum(QObject* sender);

} // namespace CommandSender
