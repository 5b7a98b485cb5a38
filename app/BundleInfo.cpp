/*
 * Reads the embedded property list on the first request, keeps the resulting map for the rest of
 * the run and answers lookups from it; a list that cannot be read acts like one without keys.
 */
#include "app/BundleInfo.h"

#include "platform/plist/PropertyList.h"
#include "resources/MorvaneResources.h"

QVariantMap BundleInfo::dictionary()
{
    static const QVariantMap info = [] {
        MorvaneResources::initialize();
        const std::optional<QVariant> contents = PropertyList::read(QStringLiteral(":/Info.plist"));
        return contents ? contents->toMap() : QVariantMap();
    }();
    return info;
}

QString BundleInfo::string(const QString& key)
{
    const QVariant value = dictionary().value(key);
    // A number or a boolean gives an empty string too, although QVariant could convert it.
    return value.userType() == QMetaType::QString ? value.toString() : QString();
}

QString BundleInfo::bundleIdentifier()
{
    return string(QStringLiteral("CFBundleIdentifier"));
}
