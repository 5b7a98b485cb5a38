// The map library behind MapBackend, built as a module of its own (see MapBackend.h): the only symbol the program
// looks up in it are morvaneMakeMapBackend and morvaneLoadMapPlugins.

#include "platform/maps/MapBackend.h"

#include <marble/GeoPainter.h>
#include <marble/LayerInterface.h>
#include <marble/MarbleDirs.h>
#include <marble/MarbleModel.h>
#include <marble/MarbleWidget.h>
#include <marble/RenderPlugin.h>

#include <QApplication>
#include <QLibrary>

namespace {

// While the map library's widget is made, it makes its popup window ("WebPopupWidget") and shows it, marking it
// never to be drawn on screen only afterwards; shown before that mark, it takes the keyboard from the window the map
// is in. We mark it first; we draw no popups of the library's anyway.
class HiddenPopupWindows : public QObject {
public:
    HiddenPopupWindows() { qApp->installEventFilter(this); }
    ~HiddenPopupWindows() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::ChildAdded) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow() && !widget->isVisible() && widget->objectName() == QLatin1String("WebPopupWidget"))
                widget->setAttribute(Qt::WA_DontShowOnScreen);
        }
        return false;
    }
};

// The library's widget gives itself the keyboard focus while it is made; made inside a window, it would take the
// keys from whatever had them there (the photos' grid). It is made alone, never to take the focus, and only then
// put into the view.
Marble::MarbleWidget* makeMarbleWidget(QWidget* parent)
{
    const HiddenPopupWindows hidden;
    auto* widget = new Marble::MarbleWidget(nullptr);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->clearFocus();
    widget->setParent(parent);
    return widget;
}

// The map library's widget under the view, and the layer through which it lets the view draw.
class MarbleMapBackend : public MapBackend, public Marble::LayerInterface {
public:
    MarbleMapBackend(QWidget* owner, Hooks hooks) : m_hooks(std::move(hooks)), m_widget(makeMarbleWidget(owner))
    {
        m_widget->model()->setWorkOffline(true);
        m_widget->setProjection(Marble::Mercator);
        m_widget->setInputEnabled(false);
        // It must take exactly the view's size, however small: its own minimum would draw it taller than the layer.
        m_widget->setMinimumSize(0, 0);
        // The view handles the mouse; the map only draws.
        m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_widget->addLayer(this);
        m_viewChanged = QObject::connect(m_widget, &Marble::MarbleWidget::visibleLatLonAltBoxChanged, m_widget, [this] {
            if (m_hooks.viewChanged)
                m_hooks.viewChanged();
        });
    }
    ~MarbleMapBackend() override
    {
        QObject::disconnect(m_viewChanged);
        m_widget->removeLayer(this);
    }

    QStringList renderPosition() const override { return {QStringLiteral("USER_TOOLS")}; }
    bool render(Marble::GeoPainter* painter, Marble::ViewportParams*, const QString&, Marble::GeoSceneLayer*) override
    {
        if (m_hooks.paintOverlay)
            m_hooks.paintOverlay(*painter);
        return true;
    }

    QWidget* widget() const override { return m_widget; }
    void setTheme(const QString& themeId) override
    {
        m_widget->setMapThemeId(themeId);
        // The map's own buttons, scale bar, overview and labels of sky objects are not ours to show.
        for (Marble::RenderPlugin* plugin : m_widget->renderPlugins()) {
            plugin->setVisible(false);
            plugin->setEnabled(false);
        }
    }
    bool worksOffline() const override { return m_widget->model()->workOffline(); }
    void setWorksOffline(bool offline) override { m_widget->model()->setWorkOffline(offline); }
    int radius() const override { return m_widget->radius(); }
    double centerLatitude() const override { return m_widget->centerLatitude(); }
    double centerLongitude() const override { return m_widget->centerLongitude(); }
    int minimumZoom() const override { return m_widget->minimumZoom(); }
    int maximumZoom() const override { return m_widget->maximumZoom(); }
    void setRadius(int radius) override { m_widget->setRadius(radius); }
    void centerOn(double longitude, double latitude) override { m_widget->centerOn(longitude, latitude); }

private:
    Hooks m_hooks;
    Marble::MarbleWidget* m_widget;
    QMetaObject::Connection m_viewChanged;
};

} // namespace

extern "C" Q_DECL_EXPORT MapBackend* morvaneMakeMapBackend(QWidget* owner, MapBackend::Hooks* hooks)
{
    return new MarbleMapBackend(owner, std::move(*hooks));
}

// Loads the library's plugins as its first widget will, where the caller wants that time spent (a pooled thread):
// the widget then finds them loaded.
extern "C" Q_DECL_EXPORT void morvaneLoadMapPlugins()
{
    for (const QString& name : Marble::MarbleDirs::pluginEntryList(QString(), QDir::Files)) {
        QLibrary plugin(Marble::MarbleDirs::pluginPath(name));
        plugin.load();
    }
}
