/*
 * Follows a settings URL from its text to the stored value. SettingsURL::parse() yields a key and
 * a value or a removal, handleGetURLEvent() replies at once, and the confirmation, the write and
 * the result alert come later from the event loop. Parsing and describing are checked alone, the
 * rest through a QuietDelegate whose alert list shows how far the handling went. Stored values go
 * to UserDefaults::standard(), which the tests share, so those that need a key to be absent remove
 * it first.
 */
#include "app/tests/QuietDelegate.h"
#include "app/SettingsURL.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/QtPrinters.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A plain string, so that a removal fits in the same QVariant column as the values. No case may
// use this text as a real value.
const QString removed = QStringLiteral("<removed>");

// What a URL asks for: a key and the stored object, or nothing handled.
struct ParseCase {
    const char* url;
    const char* key;    // nullptr: not handled
    QVariant value;     // `removed` marks the removal
};

// The request must hold a value, since it is dereferenced unchecked. An empty inner value means
// removal and becomes the marker.
QVariant asked(const std::optional<SettingsURL::Request>& request)
{
    return request->value ? *request->value : QVariant(removed);
}

TEST(SettingsURL, ParsesKeysAndTheValueNotation)
{
    // The accepted cases show the notation: bare words such as YES are booleans, 3 is an integer
    // but 0.5 a double, text needs quotes, and "1,2" is a list even without brackets, which makes
    // an empty value an empty list. Null removes the key but is refused inside a list. With
    // k=a&k=b the last key wins, while a later k without a value spoils the whole URL. Parameter
    // names work in long form and in other letter cases, and + stands for a space.
    const ParseCase cases[] = {
        {"morvane://settings?k=showHelpOnLaunch&v=YES", "showHelpOnLaunch", true},
        {"morvane://settings?k=showHelpOnLaunch&v=no", "showHelpOnLaunch", false},
        {"morvane://settings?k=gridZoomValue&v=0.5", "gridZoomValue", 0.5},
        {"morvane://settings?k=gridZoomValue&v=3", "gridZoomValue", qint64(3)},
        {"morvane://settings?k=trackLogsPath&v=%22/tmp%22", "trackLogsPath", QStringLiteral("/tmp")},
        {"morvane://settings?k=a&v=1,2", "a", QVariantList{qint64(1), qint64(2)}},
        {"morvane://settings?k=a&v=[1]", "a", QVariantList{qint64(1)}},
        {"morvane://settings?k=a&v=%7B%22x%22:true%7D", "a", QVariantMap{{QStringLiteral("x"), true}}},
        {"morvane://settings?k=a&v=Null", "a", removed},
        {"morvane://settings?k=a&k=b&v=1", "b", qint64(1)},
        {"morvane://settings?KEY=a&Value=%22two+words%22", "a", QStringLiteral("two words")},
        {"morvane://settings?k=a&v=%22two%20words%22", "a", QStringLiteral("two words")},
        {"morvane://settings?k=a&other=x&v=%22%C3%A9t%C3%A9%22", "a", QStringLiteral("été")},
        {"morvane://SETTINGS?k=a&v=yes", "a", true},
        {"morvane://settings?k=a&v=", "a", QVariantList()},
        {"morvane://settings?k=a&v=abc", nullptr, {}},
        {"morvane://settings?k=a&v=null,1", nullptr, {}},
        {"morvane://settings?k=a&v=%22open", nullptr, {}},
        {"morvane://settings?k=a", nullptr, {}},
        {"morvane://settings?v=1", nullptr, {}},
        {"morvane://settings?k&v=1", nullptr, {}},
        {"morvane://settings?k=a&v", nullptr, {}},
        {"morvane://settings?k=&v=1", nullptr, {}},
        {"morvane://settings?k=a&v=1&k", nullptr, {}},
        {"morvane://other?k=a&v=1", nullptr, {}},
        {"other://settings?k=a&v=1", nullptr, {}},
        {"morvane:settings?k=a&v=1", nullptr, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<SettingsURL::Request> request = SettingsURL::parse(QUrl(QString::fromUtf8(c.url)));
        // A refused URL ends its case here, because the checks below read the request.
        if (!c.key) {
            EXPECT_FALSE(request.has_value());
            continue;
        }
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->key, QString::fromUtf8(c.key));
        EXPECT_EQ(asked(request), c.value);
        // Compared separately because QVariant may convert numbers when comparing: qint64(3)
        // equals 3.0, yet "3" must be stored as an integer.
        EXPECT_EQ(asked(request).userType(), c.value.userType());
    }
}

TEST(SettingsURL, DescribesStoredObjectsAsTheResultAlertShowsThem)
{
    EXPECT_EQ(SettingsURL::describe(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(SettingsURL::describe(true), QStringLiteral("1"));
    EXPECT_EQ(SettingsURL::describe(QStringLiteral("/tmp")), QStringLiteral("/tmp"));
    // A list is written one element to a line, indented by four spaces between parentheses, while
    // true above is written as 1.
    EXPECT_EQ(SettingsURL::describe(QVariantList{qint64(1), qint64(2)}), QStringLiteral("(\n    1,\n    2\n)"));
}

// The running instance answering URLs, with the alerts answered by the test.
using Instance = QuietDelegate;

// A URL event and its expected reply. In the cases, -1708 goes with a URL that was read but
// refused, and -1700 with input from which no URL was obtained.
struct ReplyCase {
    QString url;
    int errorNumber;
    QString errorText;
};

TEST(SettingsURL, RepliesToEachFailureAndWritesNothing)
{
    // Clears the key that the cases name, so the last check of the test proves that none of them
    // wrote it.
    UserDefaults::standard().removeObject(QStringLiteral("a"));
    // The 25 characters before the value and its 65,536 digits make 65,561 in all. Text of this
    // length is answered like text that is no URL.
    const QString longURL = QStringLiteral("morvane://settings?k=a&v=%1").arg(QString(64 * 1024, QLatin1Char('1')));
    const ReplyCase cases[] = {
        {QStringLiteral("morvane://settings?k=a&v=abc"), -1708,
         QStringLiteral("Failed to handle morvane://settings?k=a&v=abc")},
        {QStringLiteral("morvane://settings?k=a"), -1708, QStringLiteral("Failed to handle morvane://settings?k=a")},
        {QStringLiteral("morvane://settings?v=1"), -1708, QStringLiteral("Failed to handle morvane://settings?v=1")},
        {QStringLiteral("morvane://preferences?k=a&v=1"), -1708,
         QStringLiteral("Failed to handle morvane://preferences?k=a&v=1")},
        {QStringLiteral("morvane:"), -1708, QStringLiteral("Failed to handle morvane:")},
        {QStringLiteral("no url at all"), -1700, QStringLiteral("Unable to extract url from key direct object")},
        {longURL, -1700, QStringLiteral("Unable to extract url from key direct object")},
    };
    Instance instance;
    for (const ReplyCase& c : cases) {
        // Shortened to 80 characters so that the long URL does not flood a failure message.
        SCOPED_TRACE(c.url.left(80).toStdString());
        const URLEventReply reply = instance.delegate->handleGetURLEvent(c.url);
        EXPECT_EQ(reply.errorNumber, c.errorNumber);
        EXPECT_EQ(reply.errorText, c.errorText);
        // The line form is the number, a space and the text, as in "-1708 Failed to handle
        // morvane:".
        EXPECT_EQ(reply.line(), QStringLiteral("%1 %2").arg(c.errorNumber).arg(c.errorText));
    }
    EXPECT_EQ(instance.delegate->handleGetURLEvent(std::nullopt).errorNumber, -1700);
    // Alerts come from the event loop after the reply, so the loop gets a turn before their
    // absence means anything.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(instance.alerts.isEmpty());
    EXPECT_FALSE(UserDefaults::standard().objectForKey(QStringLiteral("a")).isValid());
}

TEST(SettingsURL, RepliesBeforeTheUserConfirmsAndThenStores)
{
    UserDefaults& defaults = UserDefaults::standard();
    Instance instance;
    const URLEventReply reply =
        instance.delegate->handleGetURLEvent(QStringLiteral("morvane://settings?k=gridZoomValue&v=0.5"));
    EXPECT_FALSE(reply.failed());
    // No alert may have run yet: the caller has its reply before the user is asked.
    EXPECT_TRUE(instance.alerts.isEmpty());
    // The first alert is the confirmation, accepted by the default answer 0, and the second
    // reports the result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return instance.alerts.size() == 2; }, 10000));
    EXPECT_TRUE(instance.alerts.at(0).messageText.contains(QStringLiteral("gridZoomValue")));
    EXPECT_TRUE(instance.alerts.at(0).informativeText.contains(QStringLiteral("0.5")));
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("gridZoomValue")), QVariant(0.5));
    const Alert& result = instance.alerts.at(1);
    EXPECT_EQ(result.style, Alert::Style::Informational);
    EXPECT_EQ(result.messageText, QStringLiteral("Preferences"));
    EXPECT_EQ(result.informativeText,
              QStringLiteral("The “gridZoomValue” preference is now set to “0.5”. You may have to quit and relaunch "
                             "Morvane for this change to take effect."));
    EXPECT_EQ(result.buttons, QStringList{QStringLiteral("OK")});

    // Null removes the key after confirmation.
    EXPECT_FALSE(instance.delegate->handleGetURLEvent(QStringLiteral("morvane://settings?k=gridZoomValue&v=Null")).failed());
    // The alert list keeps growing, so the confirmation and result of this URL bring it from two
    // to four.
    ASSERT_TRUE(QTest::qWaitFor([&] { return instance.alerts.size() == 4; }, 10000));
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("gridZoomValue")));
}

TEST(SettingsURL, CancellingTheConfirmationWritesNothing)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.removeObject(QStringLiteral("showHelpOnLaunch"));
    Instance instance;
    // Makes the confirmation return 1, which declines the change.
    instance.answer = 1;
    // The reply is still a success, because it is given before the user declines.
    EXPECT_FALSE(instance.delegate->handleGetURLEvent(QStringLiteral("morvane://settings?k=showHelpOnLaunch&v=yes")).failed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return instance.alerts.size() == 1; }, 10000));
    // Gives a result alert the chance to appear, so that a count of one means the handling stopped
    // at the confirmation.
    QCoreApplication::processEvents();
    EXPECT_EQ(instance.alerts.size(), 1);
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("showHelpOnLaunch")));
}

TEST(SettingsURL, FixesTheDefaultHandlerWithAnArgumentList)
{
    QString program;
    QStringList arguments;
    // Replaces only startProgram. The lambda writes to the two locals by reference, which are
    // declared first and so outlive the delegate.
    QuietDelegate quiet([&](AppDelegate::Services& services) {
        services.startProgram = [&](const QString& p, const QStringList& a) {
            program = p;
            arguments = a;
            return true;
        };
    });
    quiet.delegate->applicationDidFinishLaunching();
    // Waits for the program name because the start may come after the launch call has returned. A
    // later start would overwrite both locals.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program == QStringLiteral("xdg-mime"); }, 10000));
    // Each argument is an element of its own, so no shell has to split or quote them.
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("default"), QStringLiteral("morvane.desktop"),
                                      QStringLiteral("x-scheme-handler/morvane")}));
}

} // namespace
