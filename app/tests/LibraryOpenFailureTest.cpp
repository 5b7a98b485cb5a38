/*
 * Starts the app's delegate against a library folder whose database is unreadable, and checks what
 * the user is asked and what each answer leads to. A launch helper replaces the alert and
 * terminate services with recorders, so the test picks the answer and reads the results back from
 * the helper. A digest of the folder, taken before the first launch and compared after each one,
 * shows whether anything in it changed.
 */
#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool mainWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
        return qobject_cast<MainWindow*>(window) && window->isVisible();
    });
}

// Every file's path and bytes under a folder, to compare before and after.
QByteArray folderDigest(const QString& folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // The iterator gives no fixed order, so without the sort two digests of an unchanged folder
    // could differ.
    files.sort();
    for (const QString& path : files) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // The path is hashed along with the bytes, so a renamed file changes the digest too.
        hash.addData(path.toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result();
}

struct Launch {
    QList<Alert> alerts;
    int answer = 0;
    int terminations = 0;
    // Declared last so that it is destroyed first, while the alerts and counters its services
    // write to still exist.
    std::unique_ptr<AppDelegate> delegate;

    explicit Launch(int answerGiven)
        : answer(answerGiven)
    {
        AppDelegate::Services services;
        services.systemVersion = [] { return *OperatingSystemVersion::parse(QStringLiteral("14.0")); };
        // The services capture this, so a Launch has to stay where it was constructed.
        services.runAlert = [this](const Alert& alert) {
            alerts.append(alert);
            return answer;
        };
        // Counting instead of quitting keeps the test process alive for the second launch.
        services.terminate = [this] { ++terminations; };
        delegate = std::make_unique<AppDelegate>(std::move(services));
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
    }
};

// A library that exists but cannot be opened is never replaced or written to; the system library is used only when
// the user chooses it. One process for both answers: the gateway keeps the library it opened.
TEST(LibraryOpenFailure, AsksAndLeavesTheLibraryAsItWas)
{
    // The gateway opens one library per process: a repeated run in the same process finds it open.
    static int runs = 0;
    if (runs++ > 0)
        GTEST_SKIP() << "runs once per process";
    QTemporaryDir dir;
    const QString libraryPath = dir.filePath(QStringLiteral("Holiday.photolibrary"));
    ASSERT_TRUE(QDir().mkpath(libraryPath + QStringLiteral("/database")));
    {
        QFile database(libraryPath + QStringLiteral("/database/Photos.sqlite"));
        ASSERT_TRUE(database.open(QIODevice::WriteOnly));
        // An SQLite database starts with a fixed text header; 8192 bytes of 0x5a lack it, so the
        // file is there but cannot be read as a database.
        database.write(QByteArray(8192, '\x5a'));
    }
    ASSERT_TRUE(PHPhotosPreferences::setCurrentLibrary(libraryPath));
    const QByteArray before = folderDigest(libraryPath);

    {
        // The answer is the button's position in the list checked below: 0 is Quit, 1 is the
        // system library. The block destroys this delegate before the next launch.
        Launch quitting(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return quitting.terminations == 1; }, 30000));
        ASSERT_EQ(quitting.alerts.size(), 1);
        const Alert& alert = quitting.alerts.first();
        EXPECT_TRUE(alert.messageText.contains(QStringLiteral("Holiday.photolibrary"))) << alert.messageText.toStdString();
        EXPECT_TRUE(alert.informativeText.contains(libraryPath));
        EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Quit"), QStringLiteral("Open the System Library")}));
        EXPECT_FALSE(mainWindowShown());
    }
    EXPECT_EQ(folderDigest(libraryPath), before);

    Launch switching(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindowShown(); }, 30000));
    EXPECT_EQ(switching.alerts.size(), 1);
    EXPECT_EQ(switching.terminations, 0);
    const PHPhotoLibraryPtr opened = PHPhotoLibrary::defaultLibrary();
    ASSERT_TRUE(opened);
    EXPECT_EQ(QFileInfo(opened->path()).canonicalFilePath(),
              QFileInfo(PHPhotoLibrary::systemLibraryPath()).canonicalFilePath());
    EXPECT_EQ(folderDigest(libraryPath), before);
    // The choice holds for this launch only: the preference still names the library that failed to
    // open.
    EXPECT_EQ(PHPhotosPreferences::currentLibraryPath(), libraryPath);
}

} // namespace
