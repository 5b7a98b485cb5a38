/*
 * Decides from stored defaults and the time since launch whether to ask about the newsletter, then
 * acts on the answer. promptIfNeeded() runs its checks in turn and returns at the first that
 * fails. m_canPrompt is the latch for the run; the refusals that leave it set can turn into a yes
 * on a later call. The alert and the page opener are functions passed in by the owner.
 */
#include "app/NewsletterPrompt.h"

#include "app/BundleInfo.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "ui/base/AppClock.h"
#include "ui/base/DateAdditions.h"
#include "ui/base/DefaultsKeys.h"
#include "ui/base/MorvaneDefaults.h"

#include <QCoreApplication>
#include <QUrlQuery>

namespace {

// The bounds differ in kind: exactly 300 seconds is still too early, while 6 days of use and a gap
// of 2 days both pass.
constexpr double minimumSecondsSinceLaunch = 300;
constexpr qint64 minimumDaysActivelyUsed = 6;
constexpr qint64 maximumDaysSincePreviousUse = 2;

QString tr(const char* text)
{
    return QCoreApplication::translate("AppDelegate", text, text);
}

} // namespace

NewsletterPrompt::NewsletterPrompt(UserDefaults& defaults, AlertRunner runAlert, std::function<void()> openNewsletterPage)
    : m_defaults(defaults)
    , m_runAlert(std::move(runAlert))
    , m_openNewsletterPage(std::move(openNewsletterPage))
{
}

bool NewsletterPrompt::promptIfNeeded()
{
    Q_ASSERT(Dispatch::isMainThread());
    if (!m_canPrompt)
        return false;
    MorvaneDefaults typed(m_defaults);
    // A refusal here holds for the rest of the run: the latch drops, and later calls stop at the
    // first test.
    if (!typed.morvaneMayPrompt()) {
        m_canPrompt = false;
        return false;
    }
    if (m_defaults.boolForKey(DefaultsKeys::newsletterSupressed) || m_defaults.boolForKey(DefaultsKeys::newsletterSubscribed))
        return false;
    if (DateAdditions::qv_timeIntervalSinceLaunch() <= minimumSecondsSinceLaunch)
        return false;
    if (typed.daysActivelyUsed() < minimumDaysActivelyUsed)
        return false;
    const std::optional<QDateTime> previous = MorvaneDefaults::previousDateUsed();
    if (!previous)
        return false;
    if (DateAdditions::qv_calendarUnits(AppClock::now(), DateAdditions::CalendarUnit::Day, *previous)
        > maximumDaysSincePreviousUse)
        return false;

    Alert alert;
    alert.style = Alert::Style::Informational;
    alert.messageText = tr("Sign up for News from Quorvel Software");
    alert.informativeText = tr("We hope you enjoy using %1. Don't forget to sign up for our low traffic newsletter to "
                               "receive news about applications, tips & tricks, and special offers.")
                                .arg(BundleInfo::string(QStringLiteral("CFBundleName")));
    alert.buttons = QStringList{tr("OK"), tr("Later"), tr("No, Thanks")};
    const int answer = m_runAlert(alert);
    // Answers are button indexes: 0 opens the page, 2 sets the key that blocks later runs too, and
    // 1 goes straight to the bookkeeping below, which every answer reaches.
    if (answer == 0)
        m_openNewsletterPage();
    else if (answer == 2)
        m_defaults.setBool(true, DefaultsKeys::newsletterSupressed);
    m_defaults.setBool(true, DefaultsKeys::newsletterPrompted);
    typed.morvaneDidPrompt();
    m_canPrompt = false;
    return true;
}

std::optional<QUrl> NewsletterPrompt::newsletterPage(const QString& address, const std::optional<QString>& displayName)
{
    QUrl url(address, QUrl::StrictMode);
    // A string with no scheme can parse as a valid relative URL, so the scheme is tested as well.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    if (displayName) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("referrer"), *displayName);
        url.setQuery(query);
    } else {
        // A null query drops any query the address came with, question mark included.
        url.setQuery(QString());
    }
    return url;
}
