/*
 * Counts each check and queues one delegate failure for it, with a text built from the feed URL as
 * it stands when the queued call runs.
 */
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

QString VTUpdater::notCheckedMessage() const
{
    if (m_feedURL.isEmpty() || !m_feedURL.isValid())
        return tr("Updates are not checked in this build of Morvane: it has no update feed.");
    return tr("Updates are not checked in this build of Morvane: it cannot read the update feed %1.")
        .arg(m_feedURL.toDisplayString());
}

void VTUpdater::checkForUpdates(QObject*)
{
    ++m_checks;
    // The queued call can outlive this object, so it holds a guarded pointer that turns null on
    // destruction. The delegate is read only then too, so one cleared in the meantime gets no
    // call.
    QPointer<VTUpdater> self(this);
    Dispatch::runOnMain([self] {
        if (self && self->m_delegate)
            self->m_delegate->updaterDidFailWithError(self, self->notCheckedMessage(), true);
    });
}

void VTUpdater::checkForNews(QObject*)
{
    // No news feed is reachable; nothing to show.
}
