#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QWidget;

// What the map view needs of the map library: its widget under the view, its camera and theme, and a layer to draw
// on. The library lives in a module loaded with the first map shown (makeMapBackend): linked into the program, it
// and the libraries it brings were loaded and relocated at every start, before anything else could run, though most
// starts show no map.
class MapBackend {
public:
    struct Hooks {
        std::function<void(QPainter&)> paintOverlay; // draws the view's own layer over the map
        std::function<void()> viewChanged;           // the library moved its view
    };

    virtual ~MapBackend() = default;
    virtual QWidget* widget() const = 0;
    virtual void setTheme(const QString& themeId) = 0;
    virtual bool worksOffline() const = 0;
    virtual void setWorksOffline(bool offline) = 0;
    virtual int radius() const = 0;
    virtual double centerLatitude() const = 0;
    virtual double centerLongitude() const = 0;
    virtual int minimumZoom() const = 0;
    virtual int maximumZoom() const = 0;
    virtual void setRadius(int radius) = 0;
    virtual void centerOn(double longitude, double latitude) = 0;
};

// The map library's backend in a child widget of `owner`; when its module cannot be loaded, one that draws no map
// (the view's pins and lines still show) and says why on the standard error once.
std::unique_ptr<MapBackend> makeMapBackend(QWidget* owner, MapBackend::Hooks hooks);

// Loads the map library's module on a pooled thread, so that the first map shown does not wait for the loading and
// relocating of its libraries; returns at once. Nothing where maps go without the library.
void preloadMapBackend();
