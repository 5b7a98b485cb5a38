#pragma once

#include <QString>

#include <functional>

// Stands in for the privacy-permission framework that opens the system's privacy panes. Linux has no such panes:
// asking for access shows a window that says how to grant it (the library's access comes from the library tool's
// "authorizationStatus" setting).
class Gatewise {
public:
    static Gatewise& sharedKit();

    void setStopOnQuitOfSystemPreferences(bool stop) { m_stopOnQuit = stop; }
    void setStopOnDeactivateOfSystemPreferences(bool stop) { m_stopOnDeactivate = stop; }
    void setStopOnActivateOfHostApplication(bool stop) { m_stopOnActivate = stop; }
    bool stopOnQuitOfSystemPreferences() const { return m_stopOnQuit; }
    bool stopOnDeactivateOfSystemPreferences() const { return m_stopOnDeactivate; }
    bool stopOnActivateOfHostApplication() const { return m_stopOnActivate; }

    // Shows how to grant access for the panel; does not wait.
    void askAccessForPanelIdentifier(const QString& panelIdentifier);

    // Tests see the request instead of a window; none restores the window.
    static void setPresenterForTesting(std::function<void(const QString& panelIdentifier)> presenter);

private:
    Gatewise() = default;
    bool m_stopOnQuit = false;
    bool m_stopOnDeactivate = false;
    bool m_stopOnActivate = false;
};

inline const QString GatewisePrivacyPhotos = QStringLiteral("Privacy_Photos");
inline const QString GatewisePrivacyAutomation = QStringLiteral("Privacy_Automation");
