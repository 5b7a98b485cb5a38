/*
 * Wraps a UserDefaults object in typed accessors and keeps a small state shared by the whole
 * process. initialize() comes first: it registers the factory values and captures the previous
 * date of use. The getters then convert or check what is stored, while the setters write straight
 * through. The prompt gate combines a stored date with a flag in the shared state, so a refusal
 * holds for all instances.
 */
#include "ui/base/MorvaneDefaults.h"

#include "platform/defaults/DefaultsConversions.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/plist/PropertyList.h"
#include "resources/MorvaneResources.h"
#include "ui/base/AppClock.h"
#include "ui/base/DefaultsKeys.h"

#include <QMetaType>

#include <atomic>
#include <mutex>

namespace {

const QString factoryDefaultsResource = QStringLiteral(":/UserDefaults.plist");

// Shared by all MorvaneDefaults objects, whichever UserDefaults they wrap.
struct ProcessState {
    // Guards factoryLoaded and factory, which factoryDefaults() fills on first use.
    std::mutex factoryMutex;
    // Kept apart from factory so that a failed read is remembered too and isn't tried again on
    // each call.
    bool factoryLoaded = false;
    std::optional<QVariantMap> factory;
    bool initialized = false;
    bool previousDateRemembered = false;
    std::optional<QDateTime> previousDateUsed;
    std::atomic<bool> promptRefused = false;
};

ProcessState& state()
{
    static ProcessState processState;
    return processState;
}

} // namespace

// Only the pointer is kept, so the UserDefaults object must outlive this one and its copies.
MorvaneDefaults::MorvaneDefaults(UserDefaults& defaults)
    : m_defaults(&defaults)
{
}

MorvaneDefaults MorvaneDefaults::standard()
{
    return MorvaneDefaults(UserDefaults::standard());
}

void MorvaneDefaults::initialize(UserDefaults& defaults)
{
    ProcessState& process = state();
    if (process.initialized)
        return;
    // Later calls return early even when they pass a different UserDefaults object.
    process.initialized = true;
    // Must run without factoryMutex held: factoryDefaults() locks it, and std::mutex is not
    // recursive.
    if (const std::optional<QVariantMap> factory = factoryDefaults())
        defaults.registerDefaults(*factory);
    // Captured now so that later writes to the key don't change what previousDateUsed() reports.
    if (!process.previousDateRemembered) {
        process.previousDateRemembered = true;
        process.previousDateUsed = defaults.dateForKey(DefaultsKeys::dateLastUsed);
    }
    // A real write, not a fallback: the updater reads the stored switch.
    if (!defaults.objectForKey(DefaultsKeys::automaticallyChecksForUpdates).isValid())
        defaults.setBool(true, DefaultsKeys::automaticallyChecksForUpdates);
}

// The lock is held through the read, so a second caller waits for the first and gets the same
// result. Each caller receives its own copy of the map.
std::optional<QVariantMap> MorvaneDefaults::factoryDefaults()
{
    ProcessState& process = state();
    std::lock_guard lock(process.factoryMutex);
    if (!process.factoryLoaded) {
        process.factoryLoaded = true;
        MorvaneResources::initialize();
        const std::optional<QVariant> contents = PropertyList::read(factoryDefaultsResource);
        // A property list whose root is not a dictionary counts as having no factory values.
        if (contents && contents->userType() == QMetaType::QVariantMap)
            process.factory = contents->toMap();
    }
    return process.factory;
}

std::optional<QDateTime> MorvaneDefaults::previousDateUsed()
{
    return state().previousDateUsed;
}

qint64 MorvaneDefaults::daysActivelyUsed() const
{
    return m_defaults->integerForKey(DefaultsKeys::daysActiveCount);
}

void MorvaneDefaults::setDaysActivelyUsed(qint64 days)
{
    m_defaults->setInteger(days, DefaultsKeys::daysActiveCount);
}

// Although const, this can set the shared refusal flag. A refusal at 23:59 therefore still stands
// at 00:01, though the stored date is then yesterday's. With no stored date the prompt is allowed.
bool MorvaneDefaults::morvaneMayPrompt() const
{
    ProcessState& process = state();
    if (process.promptRefused)
        return false;
    const std::optional<QDateTime> lastPrompted = m_defaults->dateForKey(DefaultsKeys::dateLastPrompted);
    // Both moments are converted to local time before their dates are compared; a prompt at 23:50
    // doesn't block one at 00:10 unless a refusal came in between.
    if (lastPrompted && lastPrompted->toLocalTime().date() == AppClock::now().toLocalTime().date()) {
        process.promptRefused = true;
        return false;
    }
    return true;
}

// Stores the moment only; the refusal flag is set by the next morvaneMayPrompt() call on the same
// local day.
void MorvaneDefaults::morvaneDidPrompt()
{
    m_defaults->setObject(AppClock::now(), DefaultsKeys::dateLastPrompted);
}

std::optional<QStringList> MorvaneDefaults::selectedCollectionIdentifiers() const
{
    return m_defaults->stringArrayForKey(DefaultsKeys::selectedCollectionIdentifiers);
}

// No value removes the key, while an empty list is still written as a value.
void MorvaneDefaults::setSelectedCollectionIdentifiers(const std::optional<QStringList>& identifiers)
{
    if (identifiers)
        m_defaults->setObject(*identifiers, DefaultsKeys::selectedCollectionIdentifiers);
    else
        m_defaults->removeObject(DefaultsKeys::selectedCollectionIdentifiers);
}

qint64 MorvaneDefaults::controlView() const
{
    const std::optional<qint64> stored = DefaultsConversions::toWholeNumber(m_defaults->objectForKey(DefaultsKeys::controlView));
    // A stored 2 is returned as it is; 3, -1, a missing value or one that isn't a whole number
    // gives 1.
    return stored && *stored >= 0 && *stored <= 2 ? *stored : 1;
}

void MorvaneDefaults::setControlView(qint64 controlView)
{
    m_defaults->setInteger(controlView, DefaultsKeys::controlView);
}

bool MorvaneDefaults::automaticallyJumpToSelection() const
{
    return m_defaults->boolForKey(DefaultsKeys::automaticallyJumpToSelection);
}

void MorvaneDefaults::setAutomaticallyJumpToSelection(bool jump)
{
    m_defaults->setBool(jump, DefaultsKeys::automaticallyJumpToSelection);
}

bool MorvaneDefaults::automaticallyProceedToNextAsset() const
{
    return m_defaults->boolForKey(DefaultsKeys::automaticallyProceedToNextAsset);
}

void MorvaneDefaults::setAutomaticallyProceedToNextAsset(bool proceed)
{
    m_defaults->setBool(proceed, DefaultsKeys::automaticallyProceedToNextAsset);
}

std::optional<QString> MorvaneDefaults::keywordPaletteUuid() const
{
    const QVariant value = m_defaults->objectForKey(DefaultsKeys::keywordPaletteUuid);
    // Only a value stored as a string is accepted; a number is not turned into text.
    if (value.userType() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void MorvaneDefaults::setKeywordPaletteUuid(const std::optional<QString>& uuid)
{
    if (uuid)
        m_defaults->setObject(*uuid, DefaultsKeys::keywordPaletteUuid);
    else
        m_defaults->removeObject(DefaultsKeys::keywordPaletteUuid);
}

bool MorvaneDefaults::keywordHotKeysEnabled() const
{
    return m_defaults->boolForKey(DefaultsKeys::keywordHotKeysEnabled);
}

void MorvaneDefaults::setKeywordHotKeysEnabled(bool enabled)
{
    m_defaults->setBool(enabled, DefaultsKeys::keywordHotKeysEnabled);
}

bool MorvaneDefaults::geocodingTracksTableHidden() const
{
    return m_defaults->boolForKey(DefaultsKeys::geocodingTracksTableHidden);
}

void MorvaneDefaults::setGeocodingTracksTableHidden(bool hidden)
{
    m_defaults->setBool(hidden, DefaultsKeys::geocodingTracksTableHidden);
}

QStringList MorvaneDefaults::recentTimeZoneIdentifiers() const
{
    // A missing list reads as empty, so callers need not tell the two apart.
    return m_defaults->stringArrayForKey(DefaultsKeys::recentTimeZones).value_or(QStringList());
}

void MorvaneDefaults::setRecentTimeZoneIdentifiers(const QStringList& identifiers)
{
    m_defaults->setObject(identifiers, DefaultsKeys::recentTimeZones);
}

// Identifiers that QTimeZone doesn't recognise are skipped, so the result can be shorter than the
// stored list. The stored list is left alone, but passing this result to setRecentTimeZones()
// drops the skipped entries for good.
QList<QTimeZone> MorvaneDefaults::recentTimeZones() const
{
    QList<QTimeZone> zones;
    for (const QString& identifier : recentTimeZoneIdentifiers()) {
        const QTimeZone zone(identifier.toUtf8());
        if (zone.isValid())
            zones.append(zone);
    }
    return zones;
}

// Stores the zones' identifiers in the given order, in the form recentTimeZones() builds them from
// again.
void MorvaneDefaults::setRecentTimeZones(const QList<QTimeZone>& zones)
{
    QStringList identifiers;
    for (const QTimeZone& zone : zones)
        identifiers.append(QString::fromUtf8(zone.id()));
    setRecentTimeZoneIdentifiers(identifiers);
}

double MorvaneDefaults::gridZoomValue() const
{
    return m_defaults->doubleForKey(DefaultsKeys::gridZoomValue);
}

void MorvaneDefaults::setGridZoomValue(double value)
{
    m_defaults->setDouble(value, DefaultsKeys::gridZoomValue);
}

// Clears the process state only; values already stored or registered in a UserDefaults object stay
// there. Afterwards initialize() runs in full again.
void MorvaneDefaults::resetForTesting()
{
    ProcessState& process = state();
    std::lock_guard lock(process.factoryMutex);
    // With this flag cleared, the next factoryDefaults() call reads the resource again.
    process.factoryLoaded = false;
    process.factory.reset();
    process.initialized = false;
    process.previousDateRemembered = false;
    process.previousDateUsed.reset();
    process.promptRefused = false;
}
