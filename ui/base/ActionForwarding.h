#pragma once

#include <QByteArray>
#include <QList>

class PlatformViewController;
class QObject;
class Responder;

namespace ActionForwarding {

// The supplemental-target search shared by the forwarding controllers: the base answer wins; otherwise each candidate
// whose view is in a window, in order, is asked directly and then through its own supplemental target, so nested
// controllers are searched depth-first.
Responder* search(Responder* baseAnswer, const QList<PlatformViewController*>& candidates, const QByteArray& action,
                  QObject* sender);

} // namespace ActionForwarding
