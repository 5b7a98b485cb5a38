#include "platform/maps/MapBackend.h"

#include "platform/core/LoadableModule.h"
#include "platform/core/WebEngineAccess.h"

#include <QPainter>
#include <QThreadPool>
#include <QWidget>

#include <atomic>

#include <cstdio>

namespace {

// The view's own layer (pins, lines) over an empty background, where there is no map library.
class OverlayOnlyWidget : public QWidget {
public:
    OverlayOnlyWidget(QWidget* owner, std::function<void(QPainter&)> paintOverlay)
        : QWidget(owner), m_paintOverlay(std::move(paintOverlay))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_paintOverlay)
            return;
        QPainter painter(this);
        m_paintOverlay(painter);
    }

private:
    std::function<void(QPainter&)> m_paintOverlay;
};

// Keeps the camera it is given and draws no map, only the view's layer.
class BlankMapBackend : public MapBackend {
public:
    BlankMapBackend(QWidget* owner, std::function<void(QPainter&)> paintOverlay)
        : m_widget(new OverlayOnlyWidget(owner, std::move(paintOverlay)))
    {
    }

    QWidget* widget() const override { return m_widget; }
    void setTheme(const QString&) override { }
    bool worksOffline() const override { return m_offline; }
    void setWorksOffline(bool offline) override { m_offline = offline; }
    int radius() const override { return m_radius; }
    double centerLatitude() const override { return m_latitude; }
    double centerLongitude() const override { return m_longitude; }
    int minimumZoom() const override { return 0; }
    int maximumZoom() const override { return 1 << 30; }
    void setRadius(int radius) override { m_radius = radius; }
    void centerOn(double longitude, double latitude) override
    {
        m_longitude = longitude;
        m_latitude = latitude;
    }

private:
    QWidget* m_widget;
    bool m_offline = true;
    int m_radius = 0;
    double m_latitude = 0;
    double m_longitude = 0;
};

using MakeBackend = MapBackend* (*)(QWidget*, MapBackend::Hooks*);

MakeBackend resolveModule()
{
    static const MakeBackend make = [] {
        QString error;
        const auto found = reinterpret_cast<MakeBackend>(
            resolveModuleFunction(QStringLiteral(MORVANE_MAP_BACKEND_MODULE), "morvaneMakeMapBackend", &error));
        if (!found)
            std::fprintf(stderr, "Maps show no map: %s\n", qPrintable(error));
        return found;
    }();
    return make;
}

} // namespace

std::unique_ptr<MapBackend> makeMapBackend(QWidget* owner, MapBackend::Hooks hooks)
{
    // The map library starts the web engine with its first map; where the engine would end the program instead,
    // the map goes without the library.
    if (webEngineRefusal())
        return std::make_unique<BlankMapBackend>(owner, hooks.paintOverlay);
    if (const MakeBackend make = resolveModule())
        return std::unique_ptr<MapBackend>(make(owner, &hooks));
    return std::make_unique<BlankMapBackend>(owner, hooks.paintOverlay);
}

void preloadMapBackend()
{
    static std::atomic<bool> started = false;
    if (webEngineRefusal() || started.exchange(true))
        return;
    // The pool waits for it at exit; the first map, made meanwhile, waits for the same loading instead of doing it.
    QThreadPool::globalInstance()->start([] {
        if (!resolveModule())
            return;
        QString error;
        if (const auto load = reinterpret_cast<void (*)()>(
                resolveModuleFunction(QStringLiteral(MORVANE_MAP_BACKEND_MODULE), "morvaneLoadMapPlugins", &error)))
            load();
    });
}
