/*
 * Tries one file name in two places and returns the first symbol that resolves; a copy that fails
 * to load or lacks the symbol does not end the search.
 */
#include "platform/core/LoadableModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

ModuleFunction resolveModuleFunction(const QString& builtPath, const char* symbol, QString* error)
{
    const QString name = QFileInfo(builtPath).fileName();
    // Stays empty when neither path exists, which selects the message about a missing module
    // below.
    QString failure;
    for (const QString& path : {QCoreApplication::applicationDirPath() + QLatin1Char('/') + name, builtPath}) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        // What the module makes outlives any one use of it.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (const QFunctionPointer found = library.resolve(symbol))
            return reinterpret_cast<ModuleFunction>(found);
        failure = library.errorString();
    }
    if (error)
        *error = failure.isEmpty() ? QStringLiteral("the module %1 is missing").arg(name) : failure;
    return nullptr;
}
