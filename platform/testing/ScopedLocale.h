#pragma once

#include "platform/testing/QtPrinters.h"
#include <QByteArray>
#include <QLocale>
#include <QString>

#include <clocale>
#include <string>
#include <unistd.h>

// Puts the process in a named locale for as long as it lives, as a user's environment does at start-up: the C
// library's (which the libraries beneath Qt read and write numbers with) and Qt's default. Restores both. One test
// at a time: nothing pins the locale for a whole program.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : m_name(name), m_savedQt(QLocale())
    {
        if (const char* current = std::setlocale(LC_ALL, nullptr))
            m_savedC = current;
        m_valid = std::setlocale(LC_ALL, name) || setFromBuildLocales(name);
        if (m_valid)
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    ~ScopedLocale()
    {
        if (!m_savedC.empty())
            std::setlocale(LC_ALL, m_savedC.c_str());
        QLocale::setDefault(m_savedQt);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool isValid() const { return m_valid; }
    std::string why() const
    {
        return "the locale " + m_name + " is neither installed nor in " + buildLocales().toStdString()
            + " (the build makes it there with localedef, from the locales package's data)";
    }

    // Where the build puts the locales the tests switch to, for machines that have none of them installed: the
    // folder "locales" beside the folder of the test programs.
    static QByteArray buildLocales()
    {
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return {};
        QByteArray path(self, int(length));
        path.truncate(path.lastIndexOf('/'));
        path.truncate(path.lastIndexOf('/') + 1);
        return path + "locales";
    }

private:
    // The C library looks for locales in LOCPATH when it is set; it is read on each switch, so it is put back at once.
    static bool setFromBuildLocales(const char* name)
    {
        const QByteArray folder = buildLocales();
        if (folder.isEmpty())
            return false;
        const QByteArray saved = qgetenv("LOCPATH");
        const bool hadPath = qEnvironmentVariableIsSet("LOCPATH");
        qputenv("LOCPATH", folder);
        const bool set = std::setlocale(LC_ALL, name) != nullptr;
        if (hadPath)
            qputenv("LOCPATH", saved);
        else
            qunsetenv("LOCPATH");
        return set;
    }

    std::string m_name;
    std::string m_savedC;
    QLocale m_savedQt;
    bool m_valid = false;
};
