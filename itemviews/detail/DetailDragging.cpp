/*
 * Hands the drag to an installed runner, or to QDrag::exec() when none is set, then schedules its
 * deletion with deleteLater().
 */
#include "itemviews/detail/DetailDragging.h"

#include <QDrag>

namespace {

DetailDragging::Runner& runner()
{
    static DetailDragging::Runner installed;
    return installed;
}

} // namespace

void DetailDragging::setRunner(Runner installed) { runner() = std::move(installed); }

void DetailDragging::run(QDrag* drag)
{
    if (runner())
        runner()(drag);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    drag->deleteLater();
}
