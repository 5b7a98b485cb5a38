/*
 * Tests how PhotoLibraryManager picks a photo library from the photo application's settings, when
 * it raises the alert, and how it opens and keeps its own library. One parameterized body prepares
 * the settings a table row asks for, calls choosePhotoLibrary() and checks the library, the alert
 * count, the output and, for some versions, the reads. Separate tests cover the library URL, the
 * opening and the real message box. The settings file, reader, alert presenter and version
 * override are shared by the whole process, so what one test leaves behind would reach the next.
 */
#include "library/PhotoLibraryManager.h"
#include "library/tests/TestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/plist/PropertyList.h"
#include "platform/services/OperatingSystemVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// What the photo application's settings hold in one case.
enum class Settings { None, Unreadable, NotAPropertyList, NoBookmark, RelativeBookmark, MissingLibrary, ExistingLibrary };

struct Case {
    const char* name;
    Settings settings;
    // An empty string leaves the version override unset for the case.
    const char* systemVersion;
    // True makes sense only with Settings::ExistingLibrary, since no other setting creates a
    // library to compare with. False expects the system library.
    bool expectSettingsLibrary;
    bool expectAlert;
    const char* expectLine; // the start of the one line written, or "" for none
};

class PhotoLibraryChoiceTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        // The settings file lies outside `dir` and outlives a test, so a leftover bookmark would
        // turn the "no settings" case into another one.
        QFile::remove(PHPhotosPreferences::path());
        alerts = 0;
        reads = 0;
        // Counting replaces the real alert, which is modal and would block the run until somebody
        // clicked it.
        PhotoLibraryManager::setPhotosSettingsAlertPresenter([this] {
            EXPECT_TRUE(Dispatch::isMainThread());
            ++alerts;
        });
        PhotoLibraryManager::setPreferencesReader({});
    }
    // The presenter and the reader capture `this`, so both have to be dropped before the fixture
    // is destroyed.
    void TearDown() override
    {
        OperatingSystemVersion::setCurrentForTesting(std::nullopt);
        PhotoLibraryManager::setPreferencesReader({});
        PhotoLibraryManager::setPhotosSettingsAlertPresenter({});
    }

    void writeSettings(const QVariantMap& values)
    {
        QDir().mkpath(QFileInfo(PHPhotosPreferences::path()).absolutePath());
        ASSERT_TRUE(PropertyList::write(PHPhotosPreferences::path(), values));
    }

    QTemporaryDir dir;
    // The counters are atomic so that the callbacks may run on a thread other than the one that
    // checks them.
    std::atomic<int> alerts{0};
    std::atomic<int> reads{0};
};

TEST_P(PhotoLibraryChoiceTest, ChoosesTheLibraryAndReportsAsTheCaseSays)
{
    const Case& c = GetParam();
    // This is only a path so far. Nothing exists there unless the ExistingLibrary case creates it,
    // which is what makes the MissingLibrary bookmark point at nothing.
    const QString libraryPath = dir.filePath(QStringLiteral("Chosen.photolibrary"));
    PHPhotoLibraryPtr settingsLibrary;
    switch (c.settings) {
    case Settings::None:
        break;
    case Settings::Unreadable:
        writeSettings({{PHPhotosPreferences::kLibraryBookmarkKey, PHPhotosPreferences::bookmarkForPath(libraryPath)}});
        // The file is there and readable as far as the file system says, but reading it is refused.
        PhotoLibraryManager::setPreferencesReader([this](const QString&) -> std::optional<QByteArray> {
            ++reads;
            return std::nullopt;
        });
        break;
    // The braces give the QFile its own scope: later case labels may not jump past its
    // construction, and its destructor closes the file, so the bytes are written out before the
    // library is chosen.
    case Settings::NotAPropertyList: {
        QDir().mkpath(QFileInfo(PHPhotosPreferences::path()).absolutePath());
        QFile file(PHPhotosPreferences::path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a property list");
        break;
    }
    case Settings::NoBookmark:
        // A valid property list with an unrelated key, so that reading and parsing succeed and
        // only the bookmark is absent.
        writeSettings({{QStringLiteral("SomethingElse"), 1}});
        break;
    case Settings::RelativeBookmark:
        // Raw bytes instead of the result of bookmarkForPath(), so the key is present but its data
        // cannot be resolved.
        writeSettings({{PHPhotosPreferences::kLibraryBookmarkKey, QByteArray("relative/Lib.photolibrary")}});
        break;
    case Settings::MissingLibrary:
        writeSettings({{PHPhotosPreferences::kLibraryBookmarkKey, PHPhotosPreferences::bookmarkForPath(libraryPath)}});
        break;
    case Settings::ExistingLibrary:
        // The library has to exist before the choice is made, and the pointer is kept to compare
        // with the chosen one.
        settingsLibrary = PHPhotoLibrary::create(libraryPath);
        ASSERT_TRUE(settingsLibrary);
        writeSettings({{PHPhotosPreferences::kLibraryBookmarkKey, PHPhotosPreferences::bookmarkForPath(libraryPath)}});
        break;
    }
    // Tests the first character: "" starts with its terminator and sets no override, while
    // "15.2.1" is parsed and set.
    if (*c.systemVersion)
        OperatingSystemVersion::setCurrentForTesting(
            OperatingSystemVersion::parse(QString::fromLatin1(c.systemVersion)));
    // The Unreadable case keeps its refusing reader. Replacing it would make the file readable
    // again, and the expected alert would not come.
    if (c.settings != Settings::Unreadable) {
        // Counts reads without changing what they give.
        PhotoLibraryManager::setPreferencesReader([this](const QString& path) -> std::optional<QByteArray> {
            ++reads;
            QFile file(path);
            // Without a settings file this gives nullopt, just as the refusing reader does. The
            // two cases differ in whether the file exists, and only the refused one expects an
            // alert.
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return file.readAll();
        });
    }

    ::testing::internal::CaptureStdout();
    // Calls the choice directly instead of photoLibrary(), which would open and keep one library
    // for the rest of the process.
    const PHPhotoLibraryPtr chosen = PhotoLibraryManager::choosePhotoLibrary();
    const std::string output = ::testing::internal::GetCapturedStdout();
    // Lets work posted to the main thread run, so that an alert raised that way is counted before
    // the check.
    pumpEvents();

    ASSERT_TRUE(chosen);
    if (c.expectSettingsLibrary) {
        EXPECT_EQ(chosen, settingsLibrary);
    } else {
        // Canonical paths resolve symbolic links, so two spellings of the system library's
        // location compare equal.
        EXPECT_EQ(QFileInfo(chosen->path()).canonicalFilePath(),
                  QFileInfo(PHPhotoLibrary::systemLibraryPath()).canonicalFilePath());
    }
    EXPECT_EQ(alerts.load(), c.expectAlert ? 1 : 0);
    if (*c.expectLine) {
        // With a start position of 0, rfind can match only at the beginning, so this is a prefix
        // test: "**" matches output that begins "**<PHPhotoLibrary" at 0, and anything else gives
        // npos.
        EXPECT_EQ(output.rfind(c.expectLine, 0), 0u) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    } else {
        EXPECT_EQ(output, "");
    }
    // Matches the rows for 15.2.0 and 15.2.1 but not those for 15.1.9 and 15.3.
    if (QString::fromLatin1(c.systemVersion).startsWith(QLatin1String("15.2"))) {
        EXPECT_EQ(reads.load(), 0) << "the settings are not read on 15.2.x";
    }
}

// The version rows sit on both sides of 15.2: 15.1.9 and 15.3 use the library from the settings,
// while 15.2.0 falls back to the system library although the bookmark is good, and 15.2.1 raises
// no alert although reading would be refused.
const Case cases[] = {
    {"NoSettings", Settings::None, "", false, false, ""},
    {"UnreadableSettingsShowTheAlert", Settings::Unreadable, "", false, true, ""},
    {"NotAPropertyList", Settings::NotAPropertyList, "", false, false, ""},
    {"NoBookmark", Settings::NoBookmark, "", false, false, "Failed to retrieve IPXDefaultLibraryURLBookmark preference"},
    {"UnresolvableBookmark", Settings::RelativeBookmark, "", false, false,
     "Failed to resolve IPXDefaultLibraryURLBookmark bookmark data"},
    {"BookmarkToMissingLibrary", Settings::MissingLibrary, "", false, false, ""},
    {"BookmarkToExistingLibrary", Settings::ExistingLibrary, "", true, false, "**<PHPhotoLibrary: \"Chosen\""},
    {"Version15_2_0SkipsTheSettings", Settings::ExistingLibrary, "15.2.0", false, false, ""},
    {"Version15_2_1SkipsUnreadableSettings", Settings::Unreadable, "15.2.1", false, false, ""},
    {"Version15_3ReadsTheSettings", Settings::ExistingLibrary, "15.3", true, false, "**"},
    {"Version15_1ReadsTheSettings", Settings::ExistingLibrary, "15.1.9", true, false, "**"},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores, hence
// "Version15_2_0" without dots.
INSTANTIATE_TEST_SUITE_P(Cases, PhotoLibraryChoiceTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Goes from no file to a first and then a second library within one process, so a remembered URL
// would fail the second comparison.
TEST(PhotoLibraryURL, IsReadAgainOnEveryCall)
{
    QTemporaryDir dir;
    QFile::remove(PHPhotosPreferences::path());
    EXPECT_FALSE(PhotoLibraryManager::photoLibraryURL());
    const QString first = dir.filePath(QStringLiteral("First.photolibrary"));
    ASSERT_TRUE(PHPhotosPreferences::setCurrentLibrary(first));
    EXPECT_EQ(PhotoLibraryManager::photoLibraryURL(), QUrl::fromLocalFile(first));
    const QString second = dir.filePath(QStringLiteral("Second.photolibrary"));
    ASSERT_TRUE(PHPhotosPreferences::setCurrentLibrary(second));
    EXPECT_EQ(PhotoLibraryManager::photoLibraryURL(), QUrl::fromLocalFile(second));
    QFile::remove(PHPhotosPreferences::path());
}

// The one test of this program that opens the manager's library: everything else above must stay uncached. The
// manager opens its library once per process, so a repetition of this test in the same process (--gtest_repeat)
// checks that it kept it.
TEST(PhotoLibraryManagerOpening, OpensOnceOnTheManagerQueueAndPublishesToEveryThread)
{
    // Static, so it survives into a repetition. It is set on the last line of the test, so a run
    // stopped by a fatal assertion leaves it null and the next one takes the full path again.
    static PHPhotoLibraryPtr openedEarlier;
    if (openedEarlier) {
        std::atomic<int> reads{0};
        // This reader would refuse, but the point is the count: zero reads shows that the kept
        // library was returned without consulting the settings.
        PhotoLibraryManager::setPreferencesReader([&reads](const QString&) -> std::optional<QByteArray> {
            ++reads;
            return std::nullopt;
        });
        EXPECT_EQ(PhotoLibraryManager::photoLibrary(), openedEarlier);
        EXPECT_EQ(reads.load(), 0);
        // The reader refers to the local `reads`, so it must go before the function returns.
        PhotoLibraryManager::setPreferencesReader({});
        return;
    }
    static QTemporaryDir dir;   // the opened library outlives the test
    const QString path = dir.filePath(QStringLiteral("Opened.photolibrary"));
    const PHPhotoLibraryPtr expected = PHPhotoLibrary::create(path);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(PHPhotosPreferences::setCurrentLibrary(path));

    std::atomic<int> reads{0};
    PhotoLibraryManager::setPreferencesReader([&reads](const QString& file) -> std::optional<QByteArray> {
        ++reads;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    });

    // The launch's continuation runs on the main queue with the library already open (opened off the main thread).
    bool continued = false;
    PHPhotoLibraryPtr seenByContinuation;
    // The block captures locals by reference, so the test must not end normally before the block
    // has run; pumpUntil() below waits for that.
    PhotoLibraryManager::performOnManagerQueue([&] {
        continued = Dispatch::isMainThread();
        seenByContinuation = PhotoLibraryManager::photoLibrary();
    });
    // Meanwhile other threads ask for it too and wait for the same opening.
    std::vector<PHPhotoLibraryPtr> fromThreads(4);
    std::vector<std::thread> threads;
    for (auto& slot : fromThreads)
        threads.emplace_back([&slot] { slot = PhotoLibraryManager::photoLibrary(); });
    // The main thread blocks here without processing events, so the opening has to finish without
    // any help from the main queue.
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(pumpUntil([&] { return continued; }));

    EXPECT_EQ(seenByContinuation, expected);
    for (const auto& library : fromThreads)
        EXPECT_EQ(library, expected);
    EXPECT_EQ(reads.load(), 1) << "opened once: the settings are read once";

    // Later calls neither read the settings nor touch the queue.
    QFile::remove(PHPhotosPreferences::path());
    EXPECT_EQ(PhotoLibraryManager::photoLibrary(), expected);
    EXPECT_EQ(PhotoLibraryManager::makeFetchOptions().photoLibrary(), expected);
    bool onQueue = false;
    // sync() returns after the block has run, so `onQueue` is settled when it is checked. Inside,
    // openPhotoLibrary() is called on the queue itself and must give the kept library.
    PhotoLibraryManager::managerQueue().sync([&] {
        onQueue = PhotoLibraryManager::isOnManagerQueue();
        EXPECT_EQ(PhotoLibraryManager::openPhotoLibrary(), expected);
    });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(PhotoLibraryManager::isOnManagerQueue());
    EXPECT_EQ(reads.load(), 1);
    PhotoLibraryManager::setPreferencesReader({});
    openedEarlier = expected;
}

} // namespace

namespace {

TEST(PhotosSettingsAlert, IsACriticalAlertWithOneContinueButton)
{
    PhotoLibraryManager::setPhotosSettingsAlertPresenter({});
    QString message, informative;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Queued before the modal call, because that call does not return by itself. The box's own
    // event loop fires the timer once the box is up.
    QTimer::singleShot(0, [&] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(alert);
        message = alert->text();
        informative = alert->informativeText();
        icon = alert->icon();
        for (QAbstractButton* button : alert->buttons())
            buttons.append(button->text());
        // The click ends the modal loop. The texts are copied out first, so the checks below do
        // not need the box.
        alert->buttons().first()->click();
    });
    PhotoLibraryManager::showPhotosSettingsAlert();   // modal: returns once the button was clicked
    EXPECT_EQ(message, QStringLiteral("Failed to Read Photos Settings"));
    EXPECT_EQ(informative, QStringLiteral("Morvane was not allowed to check Photos settings for the currently active "
                                          "Photos library. Morvane will open the default system Photos library."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QStringList{QStringLiteral("Continue")});
}

} // namespace
