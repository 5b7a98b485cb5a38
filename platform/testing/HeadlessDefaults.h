#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a program run by the tests, benchmarks or probes needs on a machine without a display or a GPU, unless the
// caller chose otherwise: the offscreen platform, and software drawing for the map library's web view.
inline void useHeadlessDefaults()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
