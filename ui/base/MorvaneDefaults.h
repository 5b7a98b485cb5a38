#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <optional>

class UserDefaults;

// The application's typed access to its settings, over the user defaults: factory values registered at start, the
// usage counters and the once-a-day prompt gate of the shell, and the accessors the panes read and write their keys
// with. A stored value of a type an accessor cannot use reads as absent, and the accessor's fallback applies.
class MorvaneDefaults {
public:
    explicit MorvaneDefaults(UserDefaults& defaults);
    // Over UserDefaults::standard().
    static MorvaneDefaults standard();

    // Once per run, before the first read: registers the factory values, remembers "dateLastUsed" as the previous
    // date used, and stores true under "VTAutomaticallyChecksForUpdates" when nothing at all is there yet.
    static void initialize(UserDefaults& defaults);
    // The dictionary of the resource "UserDefaults.plist", read once; none when it is missing or unreadable.
    static std::optional<QVariantMap> factoryDefaults();
    // "dateLastUsed" as it was at initialisation.
    static std::optional<QDateTime> previousDateUsed();

    qint64 daysActivelyUsed() const;
    void setDaysActivelyUsed(qint64 days);

    // Whether a once-a-day prompt may show now; once it answers no it keeps answering no for the rest of the run.
    bool morvaneMayPrompt() const;
    void morvaneDidPrompt();

    std::optional<QStringList> selectedCollectionIdentifiers() const;
    void setSelectedCollectionIdentifiers(const std::optional<QStringList>& identifiers);
    // 0 no pane, 1 keyword pane, 2 location pane.
    qint64 controlView() const;
    void setControlView(qint64 controlView);
    bool automaticallyJumpToSelection() const;
    void setAutomaticallyJumpToSelection(bool jump);
    bool automaticallyProceedToNextAsset() const;
    void setAutomaticallyProceedToNextAsset(bool proceed);
    std::optional<QString> keywordPaletteUuid() const;
    void setKeywordPaletteUuid(const std::optional<QString>& uuid);
    bool keywordHotKeysEnabled() const;
    void setKeywordHotKeysEnabled(bool enabled);
    bool geocodingTracksTableHidden() const;
    void setGeocodingTracksTableHidden(bool hidden);
    QStringList recentTimeZoneIdentifiers() const;
    void setRecentTimeZoneIdentifiers(const QStringList& identifiers);
    QList<QTimeZone> recentTimeZones() const;
    void setRecentTimeZones(const QList<QTimeZone>& zones);
    double gridZoomValue() const;
    void setGridZoomValue(double value);

    // Forgets what initialize() remembered and the prompt refusal, and reads the factory values again.
    static void resetForTesting();

private:
    UserDefaults* m_defaults;
};
