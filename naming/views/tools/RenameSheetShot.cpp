// Pictures of the batch title sheet and the name presets editor over the current library (the demo library
// `./morvane run` makes): the sheet for the first three photos with the format [title, " - ", counter "000"] and
// its third photo as the sample, and the editor with the bundled presets, each written with QWidget::grab() to the
// folder given (default: the working folder).
#include "library/PhotoLibraryManager.h"
#include "naming/AssetTokenFactory.h"
#include "naming/presets/NamePresetManager.h"
#include "naming/views/RenamePresetsViewController.h"
#include "naming/views/RenameViewController.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/testing/EventPump.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QTemporaryDir support;
    NamePresetManager::shared().setApplicationSupportURLProvider([&] { return std::optional(support.path()); });
    AssetList photos;
    for (const PHAssetPtr& photo : PHAsset::fetchAssets(PhotoLibraryManager::makeFetchOptions()))
        if (photos.size() < 3)
            photos.push_back(photo);
    if (photos.empty()) {
        std::fprintf(stderr, "no photos in the current library\n");
        return 1;
    }

    MainWindow window;
    window.resize(900, 600);
    window.show();
    UserDefaults defaults(support.filePath(QStringLiteral("defaults.plist")));
    RenameViewController sheet(photos, nullptr, &defaults);
    sheet.textTokenStringTask().setFormat({AssetTokenFactory::makeToken(QStringLiteral("title")), QStringLiteral(" - "),
                                           AssetTokenFactory::makeToken(QStringLiteral("counter"))});
    sheet.presentAsSheet(&window, nullptr, {});
    pumpUntil([&] { return !sheet.waitingForSampleName(); });
    for (size_t i = 1; i < photos.size(); ++i)
        QTest::mouseClick(sheet.view()->findChild<QPushButton*>(QStringLiteral("nextButton")), Qt::LeftButton);
    pumpEvents();
    sheet.sheet()->grab().save(out.filePath(QStringLiteral("rename-sheet.png")));

    RenamePresetsViewController editor(nullptr);
    editor.presentAsSheet(sheet.sheet(), {});
    pumpEvents();
    editor.tableView()->setCurrentRow(0);
    pumpEvents();
    editor.sheet()->grab().save(out.filePath(QStringLiteral("rename-presets.png")));
    std::printf("%s\n", qPrintable(out.absolutePath()));
    return 0;
}
