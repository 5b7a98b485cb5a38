/*
 * Finds the responder for an action by trying a ready answer first, then what the router returns
 * for each candidate in turn, then that answer's supplemental target. The first responder that
 * handles the action ends the search.
 */
#include "ui/base/ActionForwarding.h"

#include "platform/actions/ActionRouter.h"
#include "ui/base/PlatformViewController.h"

Responder* ActionForwarding::search(Responder* baseAnswer, const QList<PlatformViewController*>& candidates,
                                    const QByteArray& action, QObject* sender)
{
    if (baseAnswer)
        return baseAnswer;
    for (PlatformViewController* candidate : candidates) {
        if (!candidate || !candidate->isViewInWindow())
            continue;
        Responder* answer = ActionRouter::shared().targetForAction(action, candidate, sender);
        if (!answer)
            continue;
        if (answer->respondsToAction(action))
            return answer;
        if (Responder* replacement = answer->supplementalTarget(action, sender))
            answer = replacement;
        // Asked again because a supplemental target need not respond to the action itself; if it
        // doesn't, the next candidate gets its turn.
        if (answer->respondsToAction(action))
            return answer;
    }
    return nullptr;
}
