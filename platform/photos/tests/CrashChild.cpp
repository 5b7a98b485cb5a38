// Helper of the crash test: starts a change of every photo's title in the library given as argument, says so on
// standard output from inside the transaction, and waits there to be killed.

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeywordChangeRequest.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto library = PHPhotoLibrary::open(QString::fromLocal8Bit(argv[1]));
    if (!library)
        return 3;
    library->setTransactionHookForTesting([] {
        std::fputs("inside\n", stdout);
        std::fflush(stdout);
        QSemaphore never; // held here until the parent kills the process
        never.acquire();
    });
    library->performChangesAndWait([&] {
        for (const auto& asset : PHAsset::fetchAssets(PHFetchOptions(library)))
            PHAssetChangeRequest::changeRequest(*asset)->setTitle(QStringLiteral("half-written"));
        PHKeywordChangeRequest::creationRequestForKeyword()->setTitle(QStringLiteral("never"));
    });
    return 4; // not reached
}
