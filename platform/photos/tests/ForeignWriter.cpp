// Helper of the foreign-change tests and benchmark: another process that changes a library while the test has it
// open. Commands, one per argument:
//   title:<local identifier>:<title>   sets a photo's title through a change request
//   import:<count>                     adds photos the way the library tool imports them
//   loop                               then reads lines "title <local identifier> <title>" from standard input,
//                                      makes each change and answers with the monotonic clock's nanoseconds
//                                      after its commit
// Prints "done" when every command succeeded.

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

namespace {

bool setTitle(const PHPhotoLibraryPtr& library, const QString& identifier, const QString& title)
{
    const auto asset = PHAsset::fetchAssets({identifier}, PHFetchOptions(library)).firstObject();
    return asset && library->performChangesAndWait([&] { PHAssetChangeRequest::changeRequest(*asset)->setTitle(title); });
}

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const auto library = PHPhotoLibrary::open(QString::fromLocal8Bit(argv[1]));
    if (!library)
        return 3;
    for (int i = 2; i < argc; ++i) {
        const QStringList parts = QString::fromLocal8Bit(argv[i]).split(QLatin1Char(':'));
        if (parts.value(0) == QLatin1String("title") && parts.size() == 3) {
            if (!setTitle(library, parts[1], parts[2]))
                return 4;
        } else if (parts.value(0) == QLatin1String("import") && parts.size() == 2) {
            PHLibraryBuilder builder(library);
            for (int n = 0; n < parts[1].toInt(); ++n) {
                PHAssetRecord record;
                record.originalPath = QStringLiteral("/nonexistent/imported%1.jpg").arg(n);
                record.creationDate = QDateTime(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC).addSecs(n);
                if (!builder.addAsset(record))
                    return 5;
            }
            if (!builder.commit())
                return 5;
        } else if (parts.value(0) == QLatin1String("loop")) {
            std::string command, identifier, title;
            while (std::cin >> command >> identifier >> title) {
                if (!setTitle(library, QString::fromStdString(identifier), QString::fromStdString(title)))
                    return 4;
                std::cout << monotonicNanoseconds() << std::endl;
            }
        } else {
            return 2;
        }
    }
    std::puts("done");
    std::fflush(stdout);
    // Every change is committed by now. The engine's queue threads are still alive while static destructors run and
    // may log as Qt tears its globals down, which can crash this helper's exit; end without that.
    std::_Exit(0);
}
