#include "platform/testing/HeadlessDefaults.h"
#include "platform/testing/PrivateHome.h"

#include <QApplication>

#include <gtest/gtest.h>

// Each test program gets its own HOME and XDG folders, so settings and libraries written by one never reach another
// or the user's own.
int main(int argc, char** argv)
{
    // Static, so that it is removed only after the settings object, itself a static, has written its last changes
    // into it at exit: otherwise that write would make the folder again and leave it behind.
    static const PrivateHome home;
    if (!home.isValid())
        return 2;
    useHeadlessDefaults();

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
