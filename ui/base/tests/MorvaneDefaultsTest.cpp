/*
 * Checks the typed settings accessors against a property list store in a temporary folder,
 * together with the calendar helpers they sit beside. SetUp clears the static state, removes any
 * clock override and opens a new store. Tests that read factory values through an accessor first
 * call initialize on that store; those that skip it see the bare fallbacks. The prompt refusal,
 * the previous date and the launch time are static, shared by every instance, so a test that needs
 * a second fresh start has to reset in the middle.
 */
#include "ui/base/AppClock.h"
#include "platform/testing/QtPrinters.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedLocale.h"
#include "ui/base/DateAdditions.h"
#include "ui/base/DefaultsKeys.h"
#include "ui/base/MorvaneDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Turns "no value" into an invalid QVariant, so a table row can expect it by writing {}. An empty
// list still gives a valid QVariant and therefore stays distinct from no list at all.
QVariant optionalValue(const std::optional<QStringList>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Gives each test its own folder and store, so nothing stored by one test is seen by the next.
// Static state has no such separation and is reset by hand on both sides.
class MorvaneDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MorvaneDefaults::resetForTesting();
        DateAdditions::resetForTesting();
        AppClock::setNowForTesting(nullptr);
        store = std::make_unique<UserDefaults>(folder.filePath(QStringLiteral("Morvane.plist")));
    }
    void TearDown() override
    {
        // The clock override is static; left in place, it would freeze the time for whatever test
        // runs next in the same process.
        AppClock::setNowForTesting(nullptr);
        MorvaneDefaults::resetForTesting();
    }
    // The time is captured by value and stands still until the next call, so a test moves time
    // forward by calling this again.
    void setClock(const QDateTime& now)
    {
        AppClock::setNowForTesting([now] { return now; });
    }

    // Declared before the store so that it is destroyed after it: the store's directory still
    // exists while the store goes away.
    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> store;
};

TEST_F(MorvaneDefaultsTest, FactoryValuesComeFromTheBundledResourceWithTheirTypes)
{
    const std::optional<QVariantMap> factory = MorvaneDefaults::factoryDefaults();
    ASSERT_TRUE(factory);
    struct Case {
        QString key;
        QVariant value;
    } cases[] = {
        {DefaultsKeys::keywordHotKeysEnabled, true},
        {DefaultsKeys::automaticallyJumpToSelection, true},
        {DefaultsKeys::automaticallyProceedToNextAsset, true},
        {DefaultsKeys::showHelpOnLaunch, false},
        {DefaultsKeys::controlView, qint64(1)},
        {DefaultsKeys::gridZoomValue, 0.25},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(factory->contains(c.key)) << c.key.toStdString();
        // The type is compared on its own because QVariant equality converts between numeric
        // types: an int 1 would equal qint64(1) and hide a changed type.
        EXPECT_EQ(factory->value(c.key).userType(), c.value.userType()) << c.key.toStdString();
        EXPECT_EQ(factory->value(c.key), c.value) << c.key.toStdString();
    }
    // Keys that must stay absent until something stores them.
    for (const QString& key : {DefaultsKeys::automaticallyChecksForUpdates, DefaultsKeys::sendCrashReports,
                               DefaultsKeys::licenseAgreementVersion, DefaultsKeys::dateLastUsed})
        EXPECT_FALSE(factory->contains(key)) << key.toStdString();
}

TEST_F(MorvaneDefaultsTest, AccessorsReadStoredValuesAndFallBackOnAbsentOrBrokenOnes)
{
    // Registers the factory values first, so the "absent" and "factory" rows below fall through to
    // them where there is one: zoom gives 0.25, not the bare 0.0.
    MorvaneDefaults::initialize(*store);
    MorvaneDefaults defaults(*store);
    using Read = std::function<QVariant(const MorvaneDefaults&)>;
    const Read controlView = [](const MorvaneDefaults& d) { return QVariant(d.controlView()); };
    const Read selected = [](const MorvaneDefaults& d) { return optionalValue(d.selectedCollectionIdentifiers()); };
    const Read zoneIds = [](const MorvaneDefaults& d) { return QVariant(d.recentTimeZoneIdentifiers()); };
    // Reduces the zones to their ids so that they compare as a string list. Unlike the plain id
    // accessor, which hands back "a" and "b" unchecked, this one leaves out ids that name no zone.
    const Read zones = [](const MorvaneDefaults& d) {
        QStringList ids;
        for (const QTimeZone& zone : d.recentTimeZones())
            ids.append(QString::fromUtf8(zone.id()));
        return QVariant(ids);
    };
    const Read palette = [](const MorvaneDefaults& d) { return optionalValue(d.keywordPaletteUuid()); };
    const Read hotKeys = [](const MorvaneDefaults& d) { return QVariant(d.keywordHotKeysEnabled()); };
    const Read jump = [](const MorvaneDefaults& d) { return QVariant(d.automaticallyJumpToSelection()); };
    const Read proceed = [](const MorvaneDefaults& d) { return QVariant(d.automaticallyProceedToNextAsset()); };
    const Read tracksHidden = [](const MorvaneDefaults& d) { return QVariant(d.geocodingTracksTableHidden()); };
    const Read zoom = [](const MorvaneDefaults& d) { return QVariant(d.gridZoomValue()); };
    const Read days = [](const MorvaneDefaults& d) { return QVariant(d.daysActivelyUsed()); };

    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    // One element that is not a string spoils the whole array: the selection reads as none and the
    // zone ids as an empty list, rather than as just "a".
    const QVariantList mixed{QStringLiteral("a"), qint64(3)};
    // Unsuitable values do not all fall back alike. The control view takes 0 and 2 as stored but
    // answers 1 for 5, -1, 2.5 and even the text "2". The zoom does convert text, so "0.5" reads
    // as 0.5, while "abc" gives 0.0 and not the factory 0.25. Switches accept words and numbers:
    // "YES" and 1 are true, "no" is false.
    struct Case {
        const char* what;
        QString key;
        QVariant stored; // invalid: nothing stored
        Read read;
        QVariant expected;
    } cases[] = {
        {"controlView absent", DefaultsKeys::controlView, {}, controlView, qint64(1)},
        {"controlView 0", DefaultsKeys::controlView, qint64(0), controlView, qint64(0)},
        {"controlView 2", DefaultsKeys::controlView, qint64(2), controlView, qint64(2)},
        {"controlView 5", DefaultsKeys::controlView, qint64(5), controlView, qint64(1)},
        {"controlView -1", DefaultsKeys::controlView, qint64(-1), controlView, qint64(1)},
        {"controlView string", DefaultsKeys::controlView, QStringLiteral("x"), controlView, qint64(1)},
        {"controlView numeric string", DefaultsKeys::controlView, QStringLiteral("2"), controlView, qint64(1)},
        {"controlView real 2.5", DefaultsKeys::controlView, 2.5, controlView, qint64(1)},
        {"selected absent", DefaultsKeys::selectedCollectionIdentifiers, {}, selected, {}},
        {"selected strings", DefaultsKeys::selectedCollectionIdentifiers, ab, selected, ab},
        {"selected with a number", DefaultsKeys::selectedCollectionIdentifiers, mixed, selected, {}},
        {"selected not an array", DefaultsKeys::selectedCollectionIdentifiers, QStringLiteral("a"), selected, {}},
        {"zone ids absent", DefaultsKeys::recentTimeZones, {}, zoneIds, QStringList()},
        {"zone ids strings", DefaultsKeys::recentTimeZones, ab, zoneIds, ab},
        {"zone ids with a number", DefaultsKeys::recentTimeZones, mixed, zoneIds, QStringList()},
        {"zones skip unknown ids", DefaultsKeys::recentTimeZones,
         QStringList{QStringLiteral("Europe/Zurich"), QStringLiteral("Nowhere/Land"), QStringLiteral("Asia/Tokyo")},
         zones, QStringList{QStringLiteral("Europe/Zurich"), QStringLiteral("Asia/Tokyo")}},
        {"palette string", DefaultsKeys::keywordPaletteUuid, QStringLiteral("A1"), palette, QStringLiteral("A1")},
        {"palette number", DefaultsKeys::keywordPaletteUuid, qint64(5), palette, {}},
        {"palette absent", DefaultsKeys::keywordPaletteUuid, {}, palette, {}},
        {"hot keys factory", DefaultsKeys::keywordHotKeysEnabled, {}, hotKeys, true},
        {"hot keys stored off", DefaultsKeys::keywordHotKeysEnabled, false, hotKeys, false},
        {"hot keys string YES", DefaultsKeys::keywordHotKeysEnabled, QStringLiteral("YES"), hotKeys, true},
        {"hot keys string no", DefaultsKeys::keywordHotKeysEnabled, QStringLiteral("no"), hotKeys, false},
        {"jump factory", DefaultsKeys::automaticallyJumpToSelection, {}, jump, true},
        {"proceed factory", DefaultsKeys::automaticallyProceedToNextAsset, {}, proceed, true},
        {"tracks hidden absent", DefaultsKeys::geocodingTracksTableHidden, {}, tracksHidden, false},
        {"tracks hidden number", DefaultsKeys::geocodingTracksTableHidden, qint64(1), tracksHidden, true},
        {"zoom factory", DefaultsKeys::gridZoomValue, {}, zoom, 0.25},
        {"zoom stored", DefaultsKeys::gridZoomValue, 0.7, zoom, 0.7},
        {"zoom numeric string", DefaultsKeys::gridZoomValue, QStringLiteral("0.5"), zoom, 0.5},
        {"zoom word", DefaultsKeys::gridZoomValue, QStringLiteral("abc"), zoom, 0.0},
        {"days absent", DefaultsKeys::daysActiveCount, {}, days, qint64(0)},
        {"days stored", DefaultsKeys::daysActiveCount, qint64(3), days, qint64(3)},
        {"days date", DefaultsKeys::daysActiveCount, QDateTime::currentDateTimeUtc(), days, qint64(0)},
    };
    for (const Case& c : cases) {
        store->setObject(c.stored, c.key);
        EXPECT_EQ(c.read(defaults), c.expected) << c.what;
        // Takes the key back to its absent state, so rows that share a key can be added or
        // reordered without affecting each other.
        store->removeObject(c.key);
    }
}

// Settings are data: the factory zoom, and a zoom stored and read back by a new instance, are the same numbers in a
// locale with a decimal comma.
class MorvaneDefaultsInLocale : public MorvaneDefaultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MorvaneDefaultsInLocale, RealsReadAsWritten)
{
    // Has to be in force before initialize, so that the factory values are also loaded under the
    // decimal comma. A parser that obeyed the locale would stop at the point in "0.25" and yield
    // 0.
    const ScopedLocale locale(GetParam());
    ASSERT_TRUE(locale.isValid()) << locale.why();
    MorvaneDefaults::initialize(*store);
    EXPECT_EQ(MorvaneDefaults(*store).gridZoomValue(), 0.25);

    MorvaneDefaults(*store).setGridZoomValue(0.625);
    // The second store opens the same path, so the value must have reached the file first. 0.625
    // is 5/8, exact in binary, which allows an exact comparison after the round trip.
    ASSERT_TRUE(store->synchronize());
    UserDefaults reread(store->path());
    EXPECT_EQ(reread.doubleForKey(DefaultsKeys::gridZoomValue), 0.625);
}

// Test names may not contain a dot or a hyphen, so the suffix is cut to the first five characters:
// "de_DE.UTF-8" becomes "de_DE".
INSTANTIATE_TEST_SUITE_P(DecimalComma, MorvaneDefaultsInLocale, ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

// Without initialize the switches are off and the zoom is 0.0, but the control view is still 1:
// its fallback does not depend on the registered values.
TEST_F(MorvaneDefaultsTest, WithoutFactoryValuesTheBuiltInFallbacksApply)
{
    MorvaneDefaults defaults(*store); // nothing registered
    EXPECT_FALSE(defaults.keywordHotKeysEnabled());
    EXPECT_FALSE(defaults.automaticallyJumpToSelection());
    EXPECT_EQ(defaults.gridZoomValue(), 0.0);
    EXPECT_EQ(defaults.controlView(), 1);
}

TEST_F(MorvaneDefaultsTest, SettersStoreThroughTheStoreAndNoneRemovesTheKey)
{
    MorvaneDefaults defaults(*store);
    // Watches the store rather than the accessor object, which shows that the setters write
    // through it and keep no private copy.
    QSignalSpy changes(store.get(), &UserDefaults::valueChanged);
    defaults.setSelectedCollectionIdentifiers(QStringList{QStringLiteral("Library")});
    EXPECT_TRUE(store->hasStoredValue(DefaultsKeys::selectedCollectionIdentifiers));
    // An empty optional removes the key instead of storing an empty list, which would read back as
    // a selection of nothing.
    defaults.setSelectedCollectionIdentifiers(std::nullopt);
    EXPECT_FALSE(store->hasStoredValue(DefaultsKeys::selectedCollectionIdentifiers));
    defaults.setKeywordPaletteUuid(QStringLiteral("P"));
    defaults.setKeywordPaletteUuid(std::nullopt);
    EXPECT_FALSE(store->hasStoredValue(DefaultsKeys::keywordPaletteUuid));
    defaults.setRecentTimeZones({QTimeZone("Europe/Zurich"), QTimeZone("UTC")});
    // Zones are stored as plain id strings in the order given, the same form the reading accessors
    // expect.
    EXPECT_EQ(store->objectForKey(DefaultsKeys::recentTimeZones),
              QVariant(QStringList{QStringLiteral("Europe/Zurich"), QStringLiteral("UTC")}));
    defaults.setKeywordHotKeysEnabled(false);
    EXPECT_EQ(store->objectForKey(DefaultsKeys::keywordHotKeysEnabled), QVariant(false));
    defaults.setControlView(2);
    defaults.setGridZoomValue(0.75);
    EXPECT_EQ(defaults.gridZoomValue(), 0.75);
    // Eight setter calls come before this: two each for the selection and the palette, one each
    // for the time zones, the hot keys, the control view and the zoom. Removals count as changes
    // too.
    EXPECT_GE(changes.count(), 8); // every change is seen by observers of the key
    EXPECT_EQ(changes.last().at(0).toString(), DefaultsKeys::gridZoomValue);
}

TEST_F(MorvaneDefaultsTest, InitialisationStoresTheUpdateSwitchOnlyWhenNothingIsThere)
{
    // The store is new, so the switch is absent and initialisation really stores it as true; a
    // registered factory value would not satisfy hasStoredValue.
    MorvaneDefaults::initialize(*store);
    EXPECT_TRUE(store->hasStoredValue(DefaultsKeys::automaticallyChecksForUpdates));
    EXPECT_TRUE(store->boolForKey(DefaultsKeys::automaticallyChecksForUpdates));

    // Puts the static state back to where it was before the first call, so the second
    // initialisation differs only in finding a stored value. That false must survive.
    MorvaneDefaults::resetForTesting();
    store->setBool(false, DefaultsKeys::automaticallyChecksForUpdates);
    MorvaneDefaults::initialize(*store);
    EXPECT_FALSE(store->boolForKey(DefaultsKeys::automaticallyChecksForUpdates));
}

TEST_F(MorvaneDefaultsTest, ThePreviousDateUsedIsFixedAtInitialisation)
{
    const QDateTime earlier(QDate(2026, 3, 1), QTime(9, 0));
    // The old date must be stored before initialize, which takes its copy then. Overwriting the
    // key with 5 March afterwards leaves the copy at 1 March.
    store->setObject(earlier, DefaultsKeys::dateLastUsed);
    MorvaneDefaults::initialize(*store);
    store->setObject(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), DefaultsKeys::dateLastUsed);
    ASSERT_TRUE(MorvaneDefaults::previousDateUsed());
    EXPECT_EQ(*MorvaneDefaults::previousDateUsed(), earlier);
}

TEST_F(MorvaneDefaultsTest, TheOnceADayPromptGate)
{
    // One minute before midnight, so that a prompt at 00:01 the same day is almost 24 hours old
    // and must still refuse. The gate goes by the calendar day, not by a short interval.
    const QDateTime now(QDate(2026, 3, 10), QTime(23, 59));
    // A date stored as text does not count as a date, so that row behaves as if there had never
    // been a prompt, although the text names today.
    struct Case {
        const char* what;
        QVariant lastPrompted;
        bool mayPrompt;
    } cases[] = {
        {"never prompted", {}, true},
        {"prompted yesterday", QDateTime(QDate(2026, 3, 9), QTime(23, 59)), true},
        {"prompted as text", QStringLiteral("2026-03-10"), true},
        {"prompted today", QDateTime(QDate(2026, 3, 10), QTime(0, 1)), false},
    };
    // The refusing row must stay last: the check after the loop relies on the refusal it leaves
    // behind. Each pass resets first, because a refusal would otherwise carry over into the rows
    // that follow.
    for (const Case& c : cases) {
        MorvaneDefaults::resetForTesting();
        setClock(now);
        store->setObject(c.lastPrompted, DefaultsKeys::dateLastPrompted);
        EXPECT_EQ(MorvaneDefaults(*store).morvaneMayPrompt(), c.mayPrompt) << c.what;
    }
    // Once refused, the rest of the run stays refused, also after midnight.
    setClock(now.addSecs(120));
    // 23:59 plus 120 seconds is 00:01 on 11 March, a new day on which the stored date alone would
    // allow a prompt. The refusal also holds for a newly made instance, so it is not kept per
    // object.
    EXPECT_FALSE(MorvaneDefaults(*store).morvaneMayPrompt());

    MorvaneDefaults::resetForTesting();
    store->removeObject(DefaultsKeys::dateLastPrompted);
    // Records the time of the overridden clock, which the reset above leaves alone; hence the
    // expected value is still two minutes past the original time.
    MorvaneDefaults(*store).morvaneDidPrompt();
    EXPECT_EQ(store->dateForKey(DefaultsKeys::dateLastPrompted), std::optional<QDateTime>(now.addSecs(120)));
}

TEST_F(MorvaneDefaultsTest, CalendarDaysCountDayBoundaries)
{
    // Two minutes before midnight, so elapsed time and calendar distance disagree. 00:01 the next
    // day is three minutes later yet counts as one day, 1 April is 23 days later yet one month,
    // and an earlier receiver gives a negative count.
    const QDateTime lateEvening(QDate(2026, 3, 9), QTime(23, 58));
    struct Case {
        QDateTime receiver;
        QDateTime since;
        DateAdditions::CalendarUnit unit;
        qint64 expected;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(0, 1)), lateEvening, DateAdditions::CalendarUnit::Day, 1},
        {QDateTime(QDate(2026, 3, 9), QTime(0, 1)), lateEvening, DateAdditions::CalendarUnit::Day, 0},
        {QDateTime(QDate(2026, 3, 6), QTime(12, 0)), lateEvening, DateAdditions::CalendarUnit::Day, -3},
        {QDateTime(QDate(2026, 4, 1), QTime(0, 0)), lateEvening, DateAdditions::CalendarUnit::Month, 1},
        {QDateTime(QDate(2027, 1, 1), QTime(0, 0)), lateEvening, DateAdditions::CalendarUnit::Year, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateAdditions::qv_calendarUnits(c.receiver, c.unit, c.since), c.expected);
}

TEST_F(MorvaneDefaultsTest, TimeSinceLaunchStartsAtZero)
{
    const QDateTime start(QDate(2026, 3, 10), QTime(12, 0));
    // The clock must be set before the first reading, because that reading fixes the launch time
    // and so returns 0. SetUp's reset ensures no earlier test has fixed it already; 301 seconds
    // later the answer is 301.
    setClock(start);
    EXPECT_EQ(DateAdditions::qv_timeIntervalSinceLaunch(), 0.0);
    setClock(start.addSecs(301));
    EXPECT_EQ(DateAdditions::qv_timeIntervalSinceLaunch(), 301.0);
}

} // namespace
