/*
 * Turns a key press into a keyword and hands it to the delegate, whose answer decides whether the
 * key counts as handled. The lookup uses a table built from the follower's fetched keywords, once
 * when the follower starts and again on each change it reports. Until photo library access is
 * granted there is no table, and key presses find nothing.
 */
#include "keywords/views/hotkeys/KeywordHotKeyController.h"

#include "keywords/common/LibraryKeywordsFollower.h"

#include "ui/base/DefaultsKeys.h"
#include "ui/base/MorvaneDefaults.h"
#include "platform/actions/CapsLock.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>


KeywordHotKeyController::KeywordHotKeyController(Delegate delegate, QObject* parent)
    : QObject(parent), m_delegate(std::move(delegate)), m_follower(new LibraryKeywordsFollower(this))
{
    Q_ASSERT(Dispatch::isMainThread());
    setObjectName(QStringLiteral("KeywordHotKeyController"));
    UserDefaults& defaults = UserDefaults::standard();
    // Registered before the first read, so that the hot keys are on when the user has never set
    // the value.
    defaults.registerDefaults({{DefaultsKeys::keywordHotKeysEnabled, true}});
    m_keywordHotKeysEnabled = MorvaneDefaults(defaults).keywordHotKeysEnabled();
    connect(&defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == DefaultsKeys::keywordHotKeysEnabled)
            m_keywordHotKeysEnabled = MorvaneDefaults::standard().keywordHotKeysEnabled();
    });
    connect(m_follower, &LibraryKeywordsFollower::changed, this, &KeywordHotKeyController::rebuildShortcutTable);
    if (PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite) == PHAuthorizationStatus::Authorized) {
        gainAccess();
        return;
    }
    // Without access yet: try again each time the application becomes active.
    QPointer<KeywordHotKeyController> self(this);
    // Stays connected after access is gained; later activations end at the isStarted() check in
    // gainAccess().
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState state) {
        if (self && state == Qt::ApplicationActive)
            self->gainAccess();
    });
}

KeywordHotKeyController::~KeywordHotKeyController() = default;

void KeywordHotKeyController::gainAccess()
{
    if (m_follower->isStarted()
        || PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite) != PHAuthorizationStatus::Authorized)
        return;
    // The first table is built here, without waiting for a change to be reported.
    if (m_follower->start())
        rebuildShortcutTable();
}

void KeywordHotKeyController::rebuildShortcutTable()
{
    std::vector<PHKeywordPtr> keywords;
    const PHFetchResult<PHKeyword>& fetched = m_follower->keywordsFetchResult();
    keywords.reserve(size_t(fetched.count()));
    for (const PHKeywordPtr& keyword : fetched)
        keywords.push_back(keyword);
    // When two keywords share a shortcut, the one fetched first keeps it.
    m_keywords = KeywordHotKeyMatching::buildShortcutTable(keywords);
    emit keywordsChanged();
}

PHKeywordPtr KeywordHotKeyController::keywordForEvent(const QKeyEvent& event) const
{
    if (!m_keywordHotKeysEnabled || event.type() != QEvent::KeyPress || !m_keywords)
        return nullptr;
    // Caps Lock is passed as a function and asked only once a shortcut has matched.
    return KeywordHotKeyMatching::keywordForKey(*m_keywords,
                                                {event.key(), event.modifiers(), event.text(), &CapsLock::isOn});
}

// False leaves the key unhandled, also when a keyword matched but the delegate started no change.
bool KeywordHotKeyController::handleKeyDown(QKeyEvent* event)
{
    const PHKeywordPtr keyword = event ? keywordForEvent(*event) : nullptr;
    if (!keyword || !m_delegate)
        return false;
    return m_delegate(keyword);
}
