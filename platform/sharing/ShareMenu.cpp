#include "platform/sharing/ShareMenu.h"

#include <Purpose/AlternativesModel>
#include <PurposeWidgets/Menu>

#include <QJsonArray>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QUrl>

namespace {

const char* const filesProperty = "_shareMenuFiles";

// The type every file is of: the same type, else the same kind ("image/*"), else any file.
QString commonMimeType(const QStringList& paths)
{
    const QMimeDatabase types;
    QString common;
    for (const QString& path : paths) {
        const QString type = types.mimeTypeForFile(path).name();
        if (common.isEmpty()) {
            common = type;
        } else if (common != type) {
            const QString kind = type.section(QLatin1Char('/'), 0, 0);
            if (common.section(QLatin1Char('/'), 0, 0) != kind)
                return QStringLiteral("application/octet-stream");
            common = kind + QStringLiteral("/*");
        }
    }
    return common;
}

} // namespace

namespace ShareMenu {

QMenu* make(QWidget* parent)
{
    // The services are looked up once there are files: the framework complains about a lookup without them.
    return new Purpose::Menu(parent);
}

void setFiles(QMenu* menu, const QStringList& paths)
{
    auto* share = qobject_cast<Purpose::Menu*>(menu);
    if (!share)
        return;
    share->setProperty(filesProperty, paths);
    if (paths.isEmpty()) {
        // Without files no service is offered.
        share->clear();
        return;
    }
    QJsonArray urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path).toString());
    share->model()->setInputData(QJsonObject{{QStringLiteral("urls"), urls},
                                             {QStringLiteral("mimeType"), commonMimeType(paths)}});
    share->model()->setPluginType(QStringLiteral("Export"));
    share->reload();
}

QStringList files(const QMenu* menu)
{
    return menu ? menu->property(filesProperty).toStringList() : QStringList();
}

} // namespace ShareMenu
