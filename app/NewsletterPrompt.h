#pragma once

#include "ui/base/Alert.h"

#include <QUrl>

#include <functional>
#include <optional>

class UserDefaults;

// The once-a-day newsletter question for people who use the application: shown at most once per run, only after
// five minutes of it, to a user who changed the library on at least six days and used it within the last two.
class NewsletterPrompt {
public:
    NewsletterPrompt(UserDefaults& defaults, AlertRunner runAlert, std::function<void()> openNewsletterPage);

    // Asks when every rule allows it; true when the question was shown.
    bool promptIfNeeded();
    bool canPrompt() const { return m_canPrompt; }

    // The sign-up page, with the application's display name as referrer when there is one; none when the address
    // forms no URL.
    static std::optional<QUrl> newsletterPage(const QString& address, const std::optional<QString>& displayName);

private:
    UserDefaults& m_defaults;
    AlertRunner m_runAlert;
    std::function<void()> m_openNewsletterPage;
    bool m_canPrompt = true;
};
