#include "app/help/HelpResources.h"

#include "resources/MorvaneResources.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

HelpResources HelpResources::bundled()
{
    MorvaneResources::initialize();
    return {QStringLiteral(":/help/help_mac.plist"), QUrl(QStringLiteral("qrc:///help/help_mac.html"))};
}

HelpResources HelpResources::inFolder(const QString& folder)
{
    return {folder + QStringLiteral("/help_mac.plist"), QUrl::fromLocalFile(folder + QStringLiteral("/help_mac.html"))};
}

bool HelpResources::pageExists() const
{
    return QFile::exists(pageUrl.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + pageUrl.path() : pageUrl.toLocalFile());
}

QUrl HelpResources::pageAt(const std::optional<QString>& anchor) const
{
    QUrl url = pageUrl.adjusted(QUrl::RemoveFragment);
    if (anchor)
        url.setFragment(*anchor);
    return url;
}

QUrl HelpResources::browsablePageAt(const std::optional<QString>& anchor) const
{
    // A page in a folder is already a file, so it needs no copy.
    if (pageUrl.scheme() != QLatin1String("qrc"))
        return pageAt(anchor);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Help");
    const QString copy = folder + QStringLiteral("/help_mac.html");
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so without this an earlier copy would stay in place.
    QFile::remove(copy);
    QFile::copy(QLatin1Char(':') + pageUrl.path(), copy);
    HelpResources copied{indexPath, QUrl::fromLocalFile(copy)};
    return copied.pageAt(anchor);
}
