#pragma once

#include "geotagging/views/MapSearchField.h"
#include "platform/maps/PinAnnotation.h"
#include "platform/maps/places/LocalSearch.h"
#include "ui/window/ChildWindowController.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

class MapSearchWindow;
namespace Dispatch {
class DelayedCall;
}
class MapView;
class QStandardItemModel;

// What the place search asks of its owner: the map whose region bounds the search and that a chosen place
// centres, and the target pin a chosen place moves.
class MapSearchDelegate {
public:
    virtual ~MapSearchDelegate() = default;
    virtual MapView* mapView() const = 0;
    virtual PinAnnotationPtr centerAnnotation() const = 0;
};

// The place search under the location pane's search field: searches as the user types, within the region the map
// shows, and lists the places in a small window under the field like a completion menu. Arrow keys and the pointer
// preview a place's name in the field; Return or a click centres the map on it and moves the target pin there.
// A late result of an older search never replaces a newer one.
class MapSearchWindowController : public QObject, public ChildWindowController, public MapSearchFieldDelegate {
    Q_OBJECT
public:
    struct Response {
        std::optional<std::vector<Placemark>> results;
        std::optional<LocalSearchError> error;
        // An error to show, or at least one place.
        bool isUsable() const { return error || (results && !results->empty()); }
    };

    MapSearchWindowController(MapSearchField* searchField, MapSearchDelegate* delegate, QObject* parent = nullptr);
    ~MapSearchWindowController() override;

    MapSearchWindow* window();
    MapSearchField* searchField() const { return m_searchField; }
    const std::optional<Response>& response() const { return m_response; }
    const std::optional<QString>& searchString() const { return m_searchString; }
    bool isPopupVisible() const;
    int selectedRow() const;

    void reloadData();
    void showPopup();
    void hidePopup();
    void sendSelection();

    // The popup's frame (screen coordinates, y down): under the field, or above it when it does not fit below;
    // at least 300 points wide and narrowed at the screen's right edge, never below the field's width less 12.
    static QRect popupFrame(const QRect& fieldOnScreen, const QRect& screen, int rowsHeight);

    // ChildWindowController.
    QWidget* childWindow() const override;
    void endSearchFieldEditing() override;

    // MapSearchFieldDelegate.
    void textFieldDidSelectText(MapSearchField* field) override;
    bool doCommandBySelector(MapSearchField* field, const QByteArray& command) override;

private:
    void search();
    void startSearch(const QString& text, const std::optional<CoordinateRegion>& region);
    void controlTextDidChange();
    void controlTextDidEndEditing();
    void selectPrevious();
    void selectNext();
    void previewSelection();
    const Placemark* chosenItem() const;
    void writeField(const QString& text);
    int rowCount() const;

    QPointer<MapSearchField> m_searchField;
    MapSearchDelegate* m_delegate;
    QPointer<MapSearchWindow> m_window; // carried by the field's window while shown
    QPointer<QStandardItemModel> m_model;
    std::optional<QString> m_searchString;
    bool m_isChangingSearchField = false;
    bool m_didEndEditing = false;
    std::unique_ptr<LocalSearch> m_localSearch;
    std::optional<Response> m_response;
    std::shared_ptr<Dispatch::DelayedCall> m_reshow;
};
