/*
 * Turns typing in the search field into place searches and lists the answers in a popup beside the
 * field. An edit runs search() and startSearch(), whose callback stores m_response and calls
 * reloadData() to rebuild the rows and show or hide the popup. Row n of the model stands for entry
 * n of the results, which is how chosenItem() maps a selection back to a place. Arrow keys only
 * move the selection; previewSelection() then writes the name into the field, and sendSelection()
 * moves the map and the pin. The popup window and its model exist only after window() has first
 * run, so other methods check for them.
 */
#include "geotagging/views/MapSearchWindowController.h"

#include "geotagging/views/MapSearchTableView.h"
#include "geotagging/views/MapSearchWindow.h"
#include "platform/core/Dispatch.h"
#include "platform/maps/MapView.h"
#include "ui/window/ParentWindow.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int kResultRowHeight = 36;
constexpr int kErrorRowHeight = 28;
// The kind role decides a row's height, its layout and whether the pointer may select it. The name
// or error text itself sits in the item's ordinary display text.
constexpr int kRoleKind = Qt::UserRole + 1;
constexpr int kRoleDescription = Qt::UserRole + 2;
// Counting from 1 keeps a missing role value, which toInt() reads as 0, distinct from both kinds.
enum RowKind { ResultRow = 1, ErrorRow = 2 };

// A result row: the place's name over its description; the error row: the error's text.
class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {100, index.data(kRoleKind).toInt() == ErrorRow ? kErrorRowHeight : kResultRowHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // With the text emptied, the style paints only the background and selection; otherwise the
        // name would be drawn a second time under the text painted below.
        opt.text.clear();
        // The selection always shows in the active colour although the popup is never the active window.
        opt.state |= QStyle::State_Active;
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(opt.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
        // The inset leaves 32 of a result row's 36 units of height, so the name and the
        // description get 16 each.
        const QRect r = opt.rect.adjusted(8, 2, -8, -2);
        if (index.data(kRoleKind).toInt() == ErrorRow) {
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        } else {
            QFont bold = opt.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->drawText(r.adjusted(0, 0, 0, -r.height() / 2), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
            painter->setFont(opt.font);
            painter->drawText(r.adjusted(0, r.height() / 2, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              index.data(kRoleDescription).toString());
        }
        painter->restore();
    }
};

} // namespace

// A null field leaves the controller inert: nothing is connected, and later calls return at their
// own field checks. QLineEdit emits textEdited for the user's edits but not for setText().
MapSearchWindowController::MapSearchWindowController(MapSearchField* searchField, MapSearchDelegate* delegate,
                                                     QObject* parent)
    : QObject(parent)
    , m_searchField(searchField)
    , m_delegate(delegate)
{
    setObjectName(QStringLiteral("mapSearchWindowController"));
    if (!m_searchField)
        return;
    m_searchField->setDelegate(this);
    connect(m_searchField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    connect(m_searchField, &MapSearchField::editingEnded, this, [this] { controlTextDidEndEditing(); });
}

MapSearchWindowController::~MapSearchWindowController()
{
    if (m_reshow)
        m_reshow->cancel();
    if (m_localSearch)
        m_localSearch->cancel();
    // The popup has to leave the parent window's child lists before it is deleted below, or those
    // lists would keep pointing at it.
    hidePopup();
    // Another delegate may have been installed since, and that one must stay.
    if (m_searchField && m_searchField->delegate() == this)
        m_searchField->setDelegate(nullptr);
    delete m_window;
}

// Builds the popup on first use. The window owns the model and the table owns the delegate, so
// deleting the window frees them all and the QPointers turn null.
MapSearchWindow* MapSearchWindowController::window()
{
    if (!m_window) {
        m_window = new MapSearchWindow;
        m_model = new QStandardItemModel(m_window);
        MapSearchTableView* table = m_window->tableView();
        table->setModel(m_model);
        table->setItemDelegate(new ResultDelegate(table));
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The error row is never selected by the pointer.
        table->shouldSelectRow = [this](int row) {
            return m_model->item(row) && m_model->item(row)->data(kRoleKind).toInt() == ResultRow;
        };
        // This must follow setModel(), which gives the view a new selection model; a connection
        // made earlier would listen to the old one.
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { previewSelection(); });
        connect(table, &MapSearchTableView::action, this, [this] { sendSelection(); });
    }
    return m_window.data();
}

QWidget* MapSearchWindowController::childWindow() const { return m_window; }

bool MapSearchWindowController::isPopupVisible() const { return m_window && m_window->isVisible(); }

int MapSearchWindowController::selectedRow() const { return m_window ? m_window->tableView()->selectedRow() : -1; }

int MapSearchWindowController::rowCount() const { return m_model ? m_model->rowCount() : 0; }

// Searching ------------------------------------------------------------------------------------------------------

void MapSearchWindowController::controlTextDidChange()
{
    if (!m_isChangingSearchField)
        search();
}

void MapSearchWindowController::controlTextDidEndEditing()
{
    m_didEndEditing = true;
    hidePopup();
    // Without a response, selecting the text of an emptied field later does not bring the old list
    // back.
    if (m_searchField && m_searchField->text().isEmpty())
        m_response.reset();
}

void MapSearchWindowController::search()
{
    if (!m_searchField)
        return;
    // Kept apart from the field's text because previews overwrite the field;
    // textFieldDidSelectText() restores the typed text from here.
    m_searchString = m_searchField->text();
    std::optional<CoordinateRegion> region;
    // With no delegate or no map the search runs without a region.
    if (MapView* map = m_delegate ? m_delegate->mapView() : nullptr)
        region = map->region();
    startSearch(*m_searchString, region);
}

void MapSearchWindowController::startSearch(const QString& text, const std::optional<CoordinateRegion>& region)
{
    // At most one search in flight, and a cancelled search never answers: a late answer of an older search cannot
    // replace a newer one.
    if (m_localSearch) {
        m_localSearch->cancel();
        m_localSearch.reset();
    }
    if (text.isEmpty()) {
        // Clearing the response makes reloadData() take its unusable branch, which hides the
        // popup.
        m_response.reset();
        reloadData();
        return;
    }
    m_localSearch = std::make_unique<LocalSearch>(text, region);
    // The controller may be destroyed before the answer comes; the callback then finds a null
    // pointer and returns.
    QPointer<MapSearchWindowController> self(this);
    m_localSearch->start([self](std::optional<std::vector<Placemark>> items, std::optional<LocalSearchError> error) {
        if (!self)
            return;
        Response response;
        // Only the unavailable error is kept for display. Any other error leaves both members
        // empty, so the response is unusable and the popup hides, just as it does when no place is
        // found.
        if (error && error->domain == LocalSearchError::kUnavailableDomain)
            response.error = error;
        if (!error)
            response.results = std::move(items);
        self->m_response = std::move(response);
        self->m_localSearch.reset();
        self->reloadData();
    });
}

// Showing and hiding ---------------------------------------------------------------------------------------------

void MapSearchWindowController::reloadData()
{
    if (!m_response || !m_response->isUsable()) {
        hidePopup();
        return;
    }
    // Called for its side effect: it creates m_model, which the next line uses.
    window();
    // Dropping the old rows also drops the selection, so a new list starts with no row selected.
    m_model->clear();
    if (m_response->error) {
        auto* item = new QStandardItem(m_response->error->localizedDescription);
        item->setData(ErrorRow, kRoleKind);
        m_model->appendRow(item);
    } else {
        for (const Placemark& place : *m_response->results) {
            auto* item = new QStandardItem(place.name);
            item->setData(ResultRow, kRoleKind);
            item->setData(place.placemarkDescription(), kRoleDescription);
            m_model->appendRow(item);
        }
    }
    // Without focus the rows are still filled but stay hidden; a later showPopup() can use them.
    if (m_searchField && m_searchField->isFirstResponder())
        showPopup();
}

// QRect's right() and bottom() lie one short of the true edge, hence the + 1 terms. Three result
// rows give a height of 28 + 108 = 136; eight would give 316 and are held to 300. A field 200 wide
// at x 1200 wants 300, but on a screen 1440 wide it gets max(240, 188) = 240.
QRect MapSearchWindowController::popupFrame(const QRect& field, const QRect& screen, int rowsHeight)
{
    const int height = std::min(28 + rowsHeight, 300);
    int width = std::max(field.width() - 12, 300);
    if (screen.right() + 1 < field.x() + width)
        width = std::max(screen.right() + 1 - field.x(), field.width() - 12);
    int y = field.bottom() + 1 + 5;
    // On a screen 900 high, a field at y 850 and 24 high puts the popup at 879. A height of 136
    // would end at 1015, so it moves to 850 - 5 - 136 = 709. If there is no room above either, it
    // stays below.
    if (y + height > screen.bottom() + 1) {
        const int above = field.y() - 5 - height;
        if (above > screen.y())
            y = above;
    }
    return {field.x(), y, width, height};
}

void MapSearchWindowController::showPopup()
{
    if (!m_window || !m_response || !m_response->isUsable() || !m_searchField || !m_searchField->window())
        return;
    QScreen* screen = m_searchField->screen();
    if (!screen)
        return;
    int rowsHeight = 0;
    for (int row = 0; row < rowCount(); ++row)
        rowsHeight += m_window->tableView()->sizeHintForRow(row);
    const QRect field(m_searchField->mapToGlobal(QPoint(0, 0)), m_searchField->size());
    auto* parent = qobject_cast<ParentWindow*>(m_searchField->window());
    // New results arrive while the popup is already up, so this check keeps it from being
    // registered twice. A window that is no ParentWindow shows the popup unregistered.
    if (parent && !parent->childWindows().contains(m_window.data())) {
        parent->addChildWindow(m_window.data());
        parent->addChildWindowController(this);
    }
    m_window->setGeometry(popupFrame(field, screen->geometry(), rowsHeight));
    m_window->show();
    m_window->raise();
}

void MapSearchWindowController::hidePopup()
{
    // Makes repeated calls harmless and undoes the registration only for a popup that is showing.
    if (!m_window || !m_window->isVisible())
        return;
    if (auto* parent = m_searchField ? qobject_cast<ParentWindow*>(m_searchField->window()) : nullptr) {
        parent->removeChildWindow(m_window.data());
        parent->removeChildWindowController(this);
    }
    m_window->hide();
}

void MapSearchWindowController::endSearchFieldEditing()
{
    if (m_searchField && m_searchField->isFirstResponder())
        m_searchField->clearFocus(); // ends editing: the field's end of editing hides the popup
    // Covers a field that had no focus; after clearFocus() has already hidden the popup, this call
    // returns early.
    hidePopup();
}

// Keyboard, preview and choice -----------------------------------------------------------------------------------

bool MapSearchWindowController::doCommandBySelector(MapSearchField* field, const QByteArray& command)
{
    if (field != m_searchField)
        return false;
    if (command == "moveUp:") {
        selectPrevious();
        return true;
    }
    if (command == "moveDown:") {
        selectNext();
        return true;
    }
    if (command == "insertNewline:") {
        if (!isPopupVisible())
            return false; // Return with no list ends editing as usual
        sendSelection();
        return true;
    }
    return false;
}

void MapSearchWindowController::selectPrevious()
{
    if (!m_window)
        return;
    // Up from the second row selects the first; above the first the selection clears.
    const int row = selectedRow() - 1;
    m_window->tableView()->selectRow(row >= 0 ? row : -1);
}

void MapSearchWindowController::selectNext()
{
    if (!m_window)
        return;
    const int selected = selectedRow();
    // With three places, no selection leads to row 0, and row 2 leads to 3, which is past the end
    // and clears the selection. The next press starts again at row 0.
    const int candidate = selected < 0 ? 0 : selected + 1;
    m_window->tableView()->selectRow(candidate < rowCount() ? candidate : -1);
}

// With no row selected the first place stands in, so Return works without an arrow key first. An
// error response holds no results and gives null. The pointer reaches into m_response and is valid
// only until that is replaced.
const Placemark* MapSearchWindowController::chosenItem() const
{
    if (!m_response || !m_response->results || m_response->results->empty())
        return nullptr;
    const int row = selectedRow();
    if (row >= 0 && row < int(m_response->results->size()))
        return &(*m_response->results)[size_t(row)];
    return &m_response->results->front();
}

void MapSearchWindowController::writeField(const QString& text)
{
    if (!m_searchField)
        return;
    // While the flag is set, controlTextDidChange() starts no search, so a previewed name is not
    // taken for typing.
    m_isChangingSearchField = true;
    m_searchField->setText(text);
    m_isChangingSearchField = false;
}

void MapSearchWindowController::previewSelection()
{
    // Selection changes while the list is hidden must not touch the field.
    if (!isPopupVisible())
        return;
    if (const Placemark* item = chosenItem(); item && !item->name.isEmpty())
        writeField(item->name);
}

void MapSearchWindowController::sendSelection()
{
    if (!isPopupVisible())
        return;
    const Placemark* chosen = chosenItem();
    if (!chosen)
        return;
    // A copy stays valid even if m_response is replaced while the calls below run.
    const Placemark item = *chosen;
    hidePopup();
    if (MapView* map = m_delegate ? m_delegate->mapView() : nullptr) {
        map->setCenterCoordinate(item.coordinate, true);
        if (const PinAnnotationPtr target = m_delegate->centerAnnotation())
            target->setCoordinate(item.coordinate);
    }
    if (!item.name.isEmpty())
        writeField(item.name);
}

void MapSearchWindowController::textFieldDidSelectText(MapSearchField* field)
{
    if (field != m_searchField || !m_response || !m_response->isUsable())
        return;
    // Brings back what the user typed in place of a previewed name, so the text matches the list
    // about to reappear.
    if (m_searchString)
        writeField(*m_searchString);
    if (m_searchField)
        m_searchField->selectAll();
    // Only the latest request may reshow the popup.
    if (m_reshow)
        m_reshow->cancel();
    QPointer<MapSearchWindowController> self(this);
    m_reshow = Dispatch::runAfter(200, [self] {
        // The text can be emptied or the controller destroyed during the delay, so both are
        // checked again; showPopup() rechecks the response itself.
        if (self && self->m_searchField && !self->m_searchField->text().isEmpty())
            self->showPopup();
    });
}
