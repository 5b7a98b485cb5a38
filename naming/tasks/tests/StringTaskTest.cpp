/*
 * Tests both string tasks on their own, without a photo library, and their storage in the user
 * defaults. For the text token task they cover the JSON form, the strict decoding, the signals and
 * the moments at which the preset link is set or lost. For the find and replace task they check
 * the new title together with the decision to write it. The storage test then sends a task through
 * a defaults file and replaces the stored value with ones that must be refused.
 */
#include "naming/tasks/FindReplaceStringTask.h"
#include "naming/tasks/StringTaskDefaults.h"
#include "naming/tasks/TextTokenStringTask.h"

#include "naming/AssetTokenFactory.h"
#include "naming/TokenAssetRecord.h"
#include "platform/defaults/UserDefaults.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Leaves the custom text and the counter start unset, so that applying this preset has to fall
// back to "" and 1.
NamePresetPtr presetWithoutValues()
{
    auto preset = std::make_shared<NamePreset>();
    preset->format = NamePresetFormats{NamePresetFormat{QStringLiteral("counter"), QStringLiteral("00"), {}}};
    return preset;
}

// Either argument may be none, which lets a test choose between a titled photo, one with just a
// file name and one with neither.
std::shared_ptr<TokenAssetRecord> photo(std::optional<QString> title, std::optional<QString> filename)
{
    TokenAssetRecord::Values values;
    values.title = std::move(title);
    values.originalFilename = std::move(filename);
    return std::make_shared<TokenAssetRecord>(values);
}

} // namespace

TEST(TextTokenStringTaskTest, aNewTaskEncodesAllFourKeys)
{
    // Comparing whole objects catches a surplus key as well as a missing or wrong one.
    EXPECT_EQ(TextTokenStringTask().toJson(),
              json(R"({"format":[],"customString":"","counterStartValue":1,"namePreset":null})"));
}

TEST(TextTokenStringTaskTest, theStoredFormRoundTrips)
{
    TextTokenStringTask task;
    task.setFormat({QStringLiteral("Trip "), AssetTokenFactory::makeToken(QStringLiteral("counter"))});
    // The expected array is wrapped under "a" because the json helper returns objects only. The
    // counter was made without an option, yet it is encoded with "000", its default.
    EXPECT_EQ(task.toJson().value("format"), json(R"({"a":[{"value":"Trip "},{"name":"counter","option":"000"}]})")
                                                 .value("a"));
    // This replaces the format set above, so the round trip below covers the preset's format, the
    // fallback values and the link.
    task.applyPreset(presetWithoutValues());
    const auto read = TextTokenStringTask::fromJson(task.toJson());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toJson(), task.toJson());
    ASSERT_TRUE(read->namePreset());
    // Decoding builds a new preset object, so the two are matched by uuid and not by pointer.
    EXPECT_EQ(read->namePreset()->uuid(), task.namePreset()->uuid());
}

TEST(TextTokenStringTaskTest, decodingIsStrict)
{
    // Rows that must not decode leave the later fields out; these become zero or null and are not
    // read, as the loop skips them. In the second row the unknown kind is dropped, so three pieces
    // give a format of size 2. A piece whose value is a number, by contrast, fails the whole task.
    const struct {
        const char* json;
        bool decodes;
        int formatSize;
        const char* customString;
        qint64 counterStart;
    } cases[] = {
        {R"({"format":null,"customString":"x","counterStartValue":5,"namePreset":null})", true, 0, "x", 5},
        {R"({"format":[{"value":"a"},{"name":"noSuchKind"},{"name":"title"}],"customString":"","counterStartValue":1,"namePreset":null})",
         true, 2, "", 1},
        {R"({"format":[],"customString":"x","counterStartValue":5})", false},
        {R"({"customString":"x","counterStartValue":5,"namePreset":null})", false},
        {R"({"format":[],"customString":3,"counterStartValue":5,"namePreset":null})", false},
        {R"({"format":[],"customString":"x","counterStartValue":1.5,"namePreset":null})", false},
        {R"({"format":[],"customString":"x","counterStartValue":null,"namePreset":null})", false},
        {R"({"format":"a","customString":"x","counterStartValue":1,"namePreset":null})", false},
        {R"({"format":[{"value":1}],"customString":"x","counterStartValue":1,"namePreset":null})", false},
        {R"({"format":[],"customString":"x","counterStartValue":1,"namePreset":{"name":"no uuid"}})", false},
        {R"({"format":[],"customString":"x","counterStartValue":1,"namePreset":"A"})", false},
    };
    for (const auto& c : cases) {
        const auto task = TextTokenStringTask::fromJson(json(c.json));
        // Stops the test at the first wrong outcome, with the row's JSON in the message, so the
        // checks below never read through a null task.
        ASSERT_EQ(bool(task), c.decodes) << c.json;
        if (!task)
            continue;
        EXPECT_EQ(int(task->format().size()), c.formatSize) << c.json;
        EXPECT_EQ(task->customString(), QString::fromLatin1(c.customString)) << c.json;
        EXPECT_EQ(task->counterStartValue(), c.counterStart) << c.json;
        EXPECT_FALSE(task->namePreset()) << c.json;
    }
}

TEST(TextTokenStringTaskTest, everyWriteClearsThePresetLink)
{
    // The first three writes put back the value the task already holds, which shows that the link
    // goes even when nothing changes. The last one sets the counter start to 0.
    const std::function<void(TextTokenStringTask&)> writes[] = {
        [](TextTokenStringTask& t) { t.setCustomString(t.customString()); },
        [](TextTokenStringTask& t) { t.setFormat(t.format()); },
        [](TextTokenStringTask& t) { t.setCounterStartValue(t.counterStartValue()); },
        [](TextTokenStringTask& t) { t.setNilValueForKey(QStringLiteral("counterStartValue")); },
    };
    for (const auto& write : writes) {
        // A new task for each write, so that each one has a link of its own to clear.
        TextTokenStringTask task;
        task.applyPreset(presetWithoutValues());
        ASSERT_TRUE(task.namePreset());
        write(task);
        EXPECT_FALSE(task.namePreset());
    }
    TextTokenStringTask task;
    // Starting from 7 shows that 0 is really written, and that the value does not return to the
    // initial 1.
    task.setCounterStartValue(7);
    task.setNilValueForKey(QStringLiteral("counterStartValue"));
    EXPECT_EQ(task.counterStartValue(), 0);
}

TEST(TextTokenStringTaskTest, applyingAPresetChangesThreeValuesAndLinksLast)
{
    TextTokenStringTask task;
    // Both values differ from what the preset falls back to, so leftovers would show.
    task.setCustomString(QStringLiteral("old"));
    task.setCounterStartValue(9);
    // The spies are attached after the two writes above; attached earlier, they would count 5
    // signals and not 3.
    QSignalSpy format(&task, &TextTokenStringTask::formatChanged);
    QSignalSpy custom(&task, &TextTokenStringTask::customStringChanged);
    QSignalSpy counter(&task, &TextTokenStringTask::counterStartValueChanged);
    const NamePresetPtr preset = presetWithoutValues();
    task.applyPreset(preset);
    EXPECT_EQ(task.customString(), QString());
    EXPECT_EQ(task.counterStartValue(), 1);
    EXPECT_EQ(task.namePreset(), preset);
    // One signal comes from each of the three setters, and none from setting the link.
    EXPECT_EQ(format.count() + custom.count() + counter.count(), 3);
}

TEST(FindReplaceStringTaskTest, replacesEveryOccurrence)
{
    // The title is searched first and the file name stands in when there is none: "DSC" turns
    // DSC01.JPG into Trip01.JPG. Without a match the file name still comes back as the title but
    // is not written. An empty find text matches nothing, an empty replacement removes the match,
    // so "Banana" without "a" is "Bnn", and a photo with neither title nor file name gives none.
    const struct {
        const char* find;
        const char* replace;
        bool matchCase;
        std::optional<QString> title;
        std::optional<QString> filename;
        std::optional<QString> expected;
        bool written;
    } cases[] = {
        {"img", "Photo ", false, QStringLiteral("IMG_0001"), {}, QStringLiteral("Photo _0001"), true},
        {"img", "Photo ", true, QStringLiteral("IMG_0001"), {}, QStringLiteral("IMG_0001"), false},
        {"a", "", false, QStringLiteral("Banana"), {}, QStringLiteral("Bnn"), true},
        {"DSC", "Trip", false, {}, QStringLiteral("DSC01.JPG"), QStringLiteral("Trip01.JPG"), true},
        {"x", "y", false, {}, QStringLiteral("DSC01.JPG"), QStringLiteral("DSC01.JPG"), false},
        {"", "y", false, QStringLiteral("abc"), {}, QStringLiteral("abc"), false},
        {"Beach", "", false, QStringLiteral("Beach"), {}, QStringLiteral(""), true},
        {"x", "y", false, {}, {}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        FindReplaceStringTask task;
        task.setFindString(QString::fromUtf8(c.find));
        task.setReplaceString(QString::fromUtf8(c.replace));
        task.setMatchCase(c.matchCase);
        const auto subject = photo(c.title, c.filename);
        const AssetContext context = task.makeContext(subject, std::nullopt, 0, 1, nullptr);
        // This task has no counter or custom text, so its contexts carry 0 and none.
        EXPECT_EQ(context.counterStart(), 0);
        EXPECT_FALSE(context.customString());
        EXPECT_EQ(task.string(context), c.expected) << c.find;
        // A missing title is passed on as "", and the last row expects that not to be written
        // either.
        EXPECT_EQ(task.writesTitle(*subject, task.string(context).value_or(QString())), c.written) << c.find;
    }
}

TEST(FindReplaceStringTaskTest, aLongFindTextIsNoTrouble)
{
    FindReplaceStringTask task;
    task.setFindString(QString(10000, QLatin1Char('a')));
    task.setReplaceString(QStringLiteral("b"));
    // The first 10000 of the 10001 letters become "b" and one "a" is left over, too short for
    // another match.
    EXPECT_EQ(task.newTitle(*photo(QString(10001, QLatin1Char('a')), {})), QStringLiteral("ba"));
    EXPECT_EQ(task.newTitle(*photo(QStringLiteral("short"), {})), QStringLiteral("short"));
}

TEST(FindReplaceStringTaskTest, theStoredFormNeedsAllThreeKeys)
{
    const auto read = FindReplaceStringTask::fromJson(json(R"({"findString":"IMG_","replaceString":"Trip ","matchCase":false})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->findString(), QStringLiteral("IMG_"));
    EXPECT_EQ(read->toJson(), json(R"({"findString":"IMG_","replaceString":"Trip ","matchCase":false})"));
    // The type counts as well as the key: 0 is not taken for false, nor 1 for a text.
    for (const char* text : {R"({"findString":"a","replaceString":"b"})", R"({"findString":"a","replaceString":"b","matchCase":0})",
                             R"({"findString":1,"replaceString":"b","matchCase":true})"})
        EXPECT_FALSE(FindReplaceStringTask::fromJson(json(text))) << text;
}

TEST(StringTaskDefaultsTest, tasksAreStoredAsJsonData)
{
    QTemporaryDir dir;
    // The defaults live in a file inside the temporary directory, so the test does not depend on
    // settings kept elsewhere. The directory is declared first and therefore outlives them.
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.plist")));
    TextTokenStringTask task;
    task.setCustomString(QStringLiteral("Holiday"));
    StringTaskDefaults::setEncodedTextTokenTask(defaults, task, QStringLiteral("rename.textToken"));
    const auto read = StringTaskDefaults::decodedTextTokenTask(defaults, QStringLiteral("rename.textToken"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->customString(), QStringLiteral("Holiday"));
    // These bytes are a valid JSON object, so they pass the parsing step and are refused by the
    // task for its three missing keys.
    defaults.setObject(QByteArray("{\"format\":[]}"), QStringLiteral("rename.textToken"));
    EXPECT_FALSE(StringTaskDefaults::decodedTextTokenTask(defaults, QStringLiteral("rename.textToken")));
    // Here the key holds a string and not bytes, which has to read as no task too.
    defaults.setObject(QStringLiteral("not data"), QStringLiteral("rename.findReplace"));
    EXPECT_FALSE(StringTaskDefaults::decodedFindReplaceTask(defaults, QStringLiteral("rename.findReplace")));
}

TEST(CounterStartValueNumberFormatterTest, noValueShowsAsZero)
{
    // The expected text comes from the same locale, since digits and grouping can differ from one
    // to another.
    EXPECT_EQ(CounterStartValueNumberFormatter::stringForObjectValue(std::nullopt), QLocale().toString(0));
    EXPECT_EQ(CounterStartValueNumberFormatter::stringForObjectValue(12), QLocale().toString(12));
}
