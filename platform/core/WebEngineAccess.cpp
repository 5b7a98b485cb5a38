/*
 * Decides whether the web engine can start in this process. The overload without parameters
 * gathers the user id, environment and arguments, and passes them to the other, which depends on
 * its parameters alone.
 */
#include "platform/core/WebEngineAccess.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <unistd.h>

std::optional<QString> webEngineRefusal(bool root, bool sandboxDisabledByVariable, const QByteArray& engineFlags,
                                        const QStringList& arguments)
{
    static const QString noSandbox = QStringLiteral("--no-sandbox");
    // The flags are split so that only a whole word matches, not a longer flag that contains it.
    if (!root || sandboxDisabledByVariable || arguments.contains(noSandbox)
        || QString::fromLocal8Bit(engineFlags).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(noSandbox))
        return std::nullopt;
    return QStringLiteral("the web engine does not run as root with its sandbox on (QTWEBENGINE_DISABLE_SANDBOX=1 "
                          "turns the sandbox off)");
}

std::optional<QString> webEngineRefusal()
{
    // QCoreApplication::arguments() needs an application object, so without one the list is empty.
    const QStringList arguments = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    std::optional<QString> refusal =
        webEngineRefusal(geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                         qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), arguments);
    static std::atomic<bool> said{false};
    // The exchange lets just one caller see false, even when several threads ask at once.
    if (refusal && !said.exchange(true))
        std::fprintf(stderr, "Morvane: maps show no map and Help shows no pages: %s\n", qPrintable(*refusal));
    return refusal;
}
