#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points HOME and the XDG folders at fresh folders inside a temporary one for as long as it lives, so that a test,
// benchmark or preview run never reads or writes the user's own settings and libraries.
class PrivateHome {
public:
    PrivateHome()
    {
        if (!m_root.isValid())
            return;
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
            {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& [variable, folder] : folders) {
            const QString path = m_root.filePath(QLatin1String(folder));
            QDir().mkpath(path);
            qputenv(variable, QFile::encodeName(path));
        }
        QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    bool isValid() const { return m_root.isValid(); }
    QString path() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};
