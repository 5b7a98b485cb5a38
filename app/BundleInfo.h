#pragma once

#include <QString>
#include <QVariantMap>

// The application's information property list (the resource "Info.plist"), read once.
namespace BundleInfo {

QVariantMap dictionary();
// The string under the key; empty when it is absent or not a string.
QString string(const QString& key);
QString bundleIdentifier();

} // namespace BundleInfo
