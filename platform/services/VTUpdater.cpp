#include "platform/services/VTUpdater.h"

#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"

#include <QPointer>

VTUpdater::VTUpdater(QObject* parent)
    : QObject(parent)
{
}

void VTUpdater::start()
{
    m_started = true;
}

bool VTUpdater::automaticallyChecksForUpdates() const
{
    return UserDefaults::standard().boolForKey(QStringLiteral("VTAutomaticallyChecksForUpdates"));
}

void VTUpdater::checkForUpdates(QObject*)
{
    ++m_checks;
    QPointer<VTUpdater> self(this);
    Dispatch::runOnMain([self] {
        if (self && self->m_delegate)
            self->m_delegate->updaterDidFinishCheckingForUpdates(self);
    });
}

void VTUpdater::checkForNews(QObject*)
{
    // No news feed is reachable; nothing to show.
}
