// Pictures of the keyword panes over the current library (the demo library `./morvane run` makes): the palette
// pane in a main window with every photo selected, the palettes editor sheet, and the keyword window, each written
// with QWidget::grab() to the folder given (default: the working folder).
#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/views/editor/KeywordPalettesViewController.h"
#include "keywords/views/pane/KeywordControlViewController.h"
#include "keywords/views/pane/KeywordPaletteKeywordViewItem.h"
#include "keywords/views/window/KeywordWindowController.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/testing/EventPump.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTableWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    KeywordPaletteManager::shared().setApplicationSupportURLProvider([] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        return std::optional(folder);
    });
    AssetList photos;
    for (const PHAssetPtr& photo : PHAsset::fetchAssets(PhotoLibraryManager::makeFetchOptions()))
        if (photos.size() < 40)
            photos.push_back(photo);

    MainWindow window;
    KeywordControlViewController pane;
    window.setCentralWidget(pane.view());
    window.resize(900, 110);
    window.show();
    pane.setAcceptsAssetAttributes(true);
    pane.setAssets(photos);
    pumpUntil([&] { return pane.appliedCountCount() > 0; }, 20000);
    // Alt held: the first buttons show their keys.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(&window, &alt);
    pumpEvents();
    const bool paneSaved = window.grab().save(out.filePath(QStringLiteral("keyword-pane.png")));

    KeywordPalettesViewController editor(pane.keywordPalette());
    editor.presentAsSheet(&window, [] {});
    pumpEvents(10);
    const bool editorSaved = editor.sheet()->grab().save(out.filePath(QStringLiteral("palettes-editor.png")));
    editor.cancel();

    KeywordWindowController keywords;
    keywords.showWindow();
    pumpEvents(10);
    if (keywords.tableView()->rowCount() > 1)
        keywords.tableView()->selectRow(1);
    pumpEvents();
    const bool windowSaved = keywords.window()->grab().save(out.filePath(QStringLiteral("keyword-window.png")));
    std::printf("%s %s %s\n", paneSaved ? "pane" : "-", editorSaved ? "editor" : "-", windowSaved ? "window" : "-");
    return paneSaved && editorSaved && windowSaved ? 0 : 1;
}
