// The application as shipped, watched from outside for the start-up benchmark: an event filter sees each frame the
// photo grid is about to paint, and after the first frame that shows a photo's picture the process says so and
// ends. Nothing of this is in the shipped program.

#include "app/MorvaneMain.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridThumbnails.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstFrameWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_seen)
            return false;
        auto* view = qobject_cast<PhotoGridCollectionView*>(watched->parent());
        if (!view || watched != view->viewport() || !showsAPicture(*view))
            return false;
        // The paint that follows draws the pictures; the process ends once it is done.
        m_seen = true;
        QMetaObject::invokeMethod(
            this, [] {
                std::fputs("first frame with photos\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    static bool showsAPicture(const PhotoGridCollectionView& view)
    {
        const PhotoGridThumbnails* thumbnails = view.thumbnails();
        const auto rows = view.visibleRows();
        if (!thumbnails || !rows || !view.model())
            return false;
        for (int row = rows->first; row <= rows->second; ++row) {
            const QString id =
                view.model()->index(row, 0).data(AssetCollectionItemModel::LocalIdentifierRole).toString();
            if (!id.isEmpty() && !thumbnails->thumbnail(id).image.isNull())
                return true;
        }
        return false;
    }

    bool m_seen = false;
};

void watchFirstFrame()
{
    QCoreApplication::instance()->installEventFilter(new FirstFrameWatcher(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstFrame)

int main(int argc, char** argv)
{
    return runMorvane(argc, argv);
}
