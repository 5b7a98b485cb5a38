#include "platform/services/TelvorClient.h"

#include <cstdio>

// Starts crash reporting in the folder it is given, says its event id, then crashes for real.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    TelvorClient::setDataFolder(QString::fromLocal8Bit(argv[1]));
    TelvorOptions options;
    options.dsn = QStringLiteral("https://reports.invalid/1");
    if (!TelvorClient::start(options))
        return 3;
    std::printf("%s\n", TelvorClient::currentEventId().toLatin1().constData());
    std::fflush(stdout);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
