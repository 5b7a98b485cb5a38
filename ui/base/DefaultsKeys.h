/*
 * Gives the string keys of the settings one shared definition, so that readers and writers of a
 * value agree on its name. The string, not the constant's name, identifies a stored value:
 * changing one leaves whatever was saved under the old string unread.
 */
#pragma once

#include <QString>

// The user-defaults keys the shell reads and writes, and those whose typed accessors it provides for the panes.
namespace DefaultsKeys {

inline const QString showHelpOnLaunch = QStringLiteral("showHelpOnLaunch");
inline const QString daysActiveCount = QStringLiteral("daysActiveCount");
inline const QString dateLastActive = QStringLiteral("dateLastActive");
// Read once by MorvaneDefaults::initialize(), which keeps the value for the rest of the run.
inline const QString dateLastUsed = QStringLiteral("dateLastUsed");
// Compared with the present by local calendar day, not by elapsed hours.
inline const QString dateLastPrompted = QStringLiteral("dateLastPrompted");
inline const QString newsletterPrompted = QStringLiteral("newsletterPrompted");
inline const QString newsletterSupressed = QStringLiteral("newsletterSupressed");
inline const QString newsletterSubscribed = QStringLiteral("newsletterSubscribed");
inline const QString sendCrashReports = QStringLiteral("QVTelvorSendCrashReports");
// A different string from sendCrashReports, so the two keys address separate stored values.
inline const QString sendCrashReportsEarlierName = QStringLiteral("MVSendCrashReports");
inline const QString lastInteractiveCrashReport = QStringLiteral("LastInteractiveCrashReport");
inline const QString licenseAgreementVersion = QStringLiteral("licenseAgreementVersion");
inline const QString automaticallyChecksForUpdates = QStringLiteral("VTAutomaticallyChecksForUpdates");
inline const QString moveToApplicationsPromptSuppressed = QStringLiteral("moveToApplicationsPromptSuppressed");

inline const QString selectedCollectionIdentifiers = QStringLiteral("selectedCollectionIdentifiers");
// MorvaneDefaults accepts 0 to 2 here and reads anything else as 1.
inline const QString controlView = QStringLiteral("controlView");
inline const QString automaticallyJumpToSelection = QStringLiteral("automaticallyJumpToSelection");
inline const QString automaticallyProceedToNextAsset = QStringLiteral("automaticallyProceedToNextAsset");
inline const QString keywordPaletteUuid = QStringLiteral("keywordPaletteUuid");
inline const QString keywordHotKeysEnabled = QStringLiteral("keywordHotKeysEnabled");
inline const QString geocodingTracksTableHidden = QStringLiteral("geocodingTracksTableHidden");
// Holds time zone identifiers as a list of strings, in the order they were set.
inline const QString recentTimeZones = QStringLiteral("recentTimeZones");
inline const QString gridZoomValue = QStringLiteral("gridZoomValue");

} // namespace DefaultsKeys
