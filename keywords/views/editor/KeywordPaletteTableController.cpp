/*
 * Shows one palette's keywords as editable rows and writes each change straight back to that
 * palette. A change copies the keyword list, alters it by row number, sets it on the palette and
 * rebuilds the table, which keeps rows and list indexes in step. Typed text arrives through the
 * item and delegate signals and goes to commit, which puts off the rebuild until the signal has
 * returned. prepareTable has to run before a cell is edited, or the field has no titles to offer.
 */
#include "keywords/views/editor/KeywordPaletteTableController.h"

#include "ui/controls/ListMoves.h"
#include "ui/controls/ReorderListWidget.h"
#include "keywords/palettes/KeywordPaletteManager.h"
#include "ui/controls/KeywordTextField.h"

#include <QStyledItemDelegate>

namespace {

// Keyword cells are typed in a keyword field with completion.
class KeywordCellDelegate : public QStyledItemDelegate {
public:
    KeywordCellDelegate(const KeywordPaletteTableController* controller, QObject* parent)
        : QStyledItemDelegate(parent), m_controller(controller)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* field = new KeywordTextField(parent);
        field->setObjectName(QStringLiteral("keywordComboBox"));
        // Read each time an editor opens, so titles loaded after the delegate was made are still
        // offered.
        field->setCompletions(m_controller->knownKeywordTitles());
        return field;
    }

private:
    const KeywordPaletteTableController* m_controller;
};

} // namespace

KeywordPaletteTableController::KeywordPaletteTableController(ReorderListWidget* tableView, QObject* parent)
    : QObject(parent), m_tableView(tableView)
{
    // The table is made its parent because setItemDelegate does not take ownership.
    auto* delegate = new KeywordCellDelegate(this, m_tableView);
    m_tableView->setItemDelegate(delegate);
    // A new row left empty changes nothing, so its end of editing is watched too.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        const int row = m_tableView->currentRow();
        if (QListWidgetItem* item = m_tableView->item(row); item && item->text().isEmpty())
            commit(row, QString());
    });
    connect(m_tableView, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Setting an item's flags in reload also reports a change; without this check, rebuilding
        // would commit each row as if it had been typed.
        if (!m_reloading)
            commit(m_tableView->row(item), item->text());
    });
    connect(m_tableView, &ReorderListWidget::rowsDropped, this, &KeywordPaletteTableController::rowsDropped);
}

void KeywordPaletteTableController::prepareTable()
{
    m_knownKeywordTitles = KeywordPaletteManager::shared().libraryKeywordTitles();
}

void KeywordPaletteTableController::setPalette(const KeywordPalettePtr& palette)
{
    // The pointer is shared with the caller, so edits here change the caller's palette directly.
    // Null empties and disables the table.
    m_palette = palette;
    reload();
}

void KeywordPaletteTableController::reload()
{
    m_reloading = true;
    // Deletes the items and with them the selection, so callers that want a row selected must do
    // it after reload.
    m_tableView->clear();
    if (m_palette)
        for (const QString& keyword : m_palette->keywords().value_or(QStringList())) {
            auto* item = new QListWidgetItem(keyword, m_tableView);
            item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        }
    m_tableView->setEnabled(bool(m_palette));
    m_reloading = false;
}

void KeywordPaletteTableController::selectRowAndEdit(int row)
{
    if (row < 0 || row >= m_tableView->count())
        return;
    m_tableView->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_tableView->editItem(m_tableView->item(row));
}

void KeywordPaletteTableController::add()
{
    if (!m_palette)
        return;
    // The new row goes below the topmost selected one: with row 1 selected of four keywords it
    // becomes row 2, with nothing selected row 4, the end.
    const std::set<int> selected = m_tableView->selectedRows();
    QStringList keywords = m_palette->keywords().value_or(QStringList());
    const int row = selected.empty() ? int(keywords.size()) : std::min(*selected.begin() + 1, int(keywords.size()));
    // The empty string is a placeholder that gives the table a row to type in.
    keywords.insert(row, QString());
    m_palette->setKeywords(keywords);
    reload();
    selectRowAndEdit(row);
}

void KeywordPaletteTableController::remove()
{
    const std::set<int> selected = m_tableView->selectedRows();
    if (!m_palette || selected.empty())
        return;
    QStringList keywords = m_palette->keywords().value_or(QStringList());
    // The set is ordered, so its first element is the topmost selected row; it must still exist in
    // the list.
    if (*selected.begin() >= keywords.size())
        return;
    // Only the first selected keyword, also when several are selected.
    keywords.removeAt(*selected.begin());
    m_palette->setKeywords(keywords);
    reload();
}

void KeywordPaletteTableController::commit(int row, const QString& text)
{
    if (!m_palette || row < 0)
        return;
    QStringList keywords = m_palette->keywords().value_or(QStringList());
    if (row >= keywords.size())
        return;
    // Taking out and putting back replaces the keyword: in "Sea", "Sun", typing "Sky" in row 1
    // gives "Sea", "Sky", while an empty text leaves just "Sea".
    keywords.removeAt(row);
    // An emptied keyword leaves the list as its edit ends; spaces are a keyword of their own.
    if (!text.isEmpty())
        keywords.insert(row, text);
    m_palette->setKeywords(keywords);
    // Outside the item's own change notification, which must not see its item deleted.
    QPointer<KeywordPaletteTableController> self(this);
    // The row is kept as a number because the rebuild deletes the item. After a removal it points
    // at the keyword that moved up; if the last one went, there is no such row and none is
    // selected.
    QMetaObject::invokeMethod(this, [self, row] {
        if (!self)
            return;
        self->reload();
        if (row < self->m_tableView->count())
            self->m_tableView->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }, Qt::QueuedConnection);
}

void KeywordPaletteTableController::rowsDropped(const std::set<int>& rows, int dropRow)
{
    if (!m_palette)
        return;
    QStringList keywords = m_palette->keywords().value_or(QStringList());
    // The list decides the order; the table is then rebuilt from it, whatever the drop did to the
    // items.
    ListMoves::moveRows(keywords, rows, dropRow);
    m_palette->setKeywords(keywords);
    reload();
}

ReorderListWidget* KeywordPaletteTableController::tableView() const { return m_tableView; }
