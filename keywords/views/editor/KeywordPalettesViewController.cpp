/*
 * Edits the keyword palettes in a two-column sheet and stores them only when OK is chosen. Loading
 * copies the stored palettes into m_keywordPalettes; adding, removing, renaming and dragging
 * change that list, and KeywordPaletteTableController edits the keywords of the one selected copy.
 * Table rows and list indexes must match, so structural changes are followed by reloadTable, which
 * also clears the selection. Before the buttons change or save the lists, endEditing moves the
 * focus so that text still being typed is committed.
 */
#include "keywords/views/editor/KeywordPalettesViewController.h"

#include "ui/controls/ListMoves.h"
#include "ui/controls/ReorderListWidget.h"
#include "ui/base/Sheet.h"
#include "keywords/views/editor/KeywordPaletteTableController.h"
#include "keywords/palettes/KeywordPaletteManager.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returned by reference so that the setter can replace the handler. It is one object for the whole
// process, created at first use.
KeywordPalettesViewController::SaveFailedAlert& saveFailedAlert()
{
    static KeywordPalettesViewController::SaveFailedAlert alert = [](QWidget* parent, const QString& message,
                                                                     const QString& informative) {
        QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, parent);
        box.setInformativeText(informative);
        // Blocks until the message is dismissed, so ok() goes on only afterwards.
        box.exec();
    };
    return alert;
}

// What a dragged row is written as: each table reads back only its own.
const QString paletteRowType = QStringLiteral("Morvane.KeywordPalette");
const QString keywordRowType = QStringLiteral("Morvane.Keyword");

// The comment tells apart uses of the same word for translators. The context is named outright
// because a free function has no tr() of its own.
QString untitled(const char* comment)
{
    return QCoreApplication::translate("KeywordPalettesViewController", "Untitled", comment);
}

// The editor's own copy of a stored palette: the same identity, so the pane finds it again after OK.
KeywordPalettePtr workingCopy(const KeywordPalettePtr& palette)
{
    // A new object keeps edits away from the store the manager has cached. The palette's own
    // copy() would not do, as it takes a new identifier and is enabled whatever the source was.
    return std::make_shared<KeywordPalette>(palette->uuid(), palette->name(), palette->keywords(), palette->enabled());
}

QToolButton* addRemoveButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAutoRaise(false);
    return button;
}

} // namespace

// Applies to all controllers of this kind and stays in force until it is set again.
void KeywordPalettesViewController::setSaveFailedAlert(SaveFailedAlert alert) { saveFailedAlert() = std::move(alert); }

// A null palette is allowed: the editor then opens on the first stored palette without editing its
// name.
KeywordPalettesViewController::KeywordPalettesViewController(KeywordPalettePtr palette, QObject* parent)
    : ViewController(parent), m_keywordPalette(std::move(palette))
{
    setObjectName(QStringLiteral("KeywordPalettesViewController"));
    addActionHandler("ok:", [this](QObject*) { ok(); });
    addActionHandler("cancel:", [this](QObject*) { cancel(); });
}

KeywordPalettesViewController::~KeywordPalettesViewController()
{
    // Deletion waits for the event loop, since the sheet may still be handling the event that led
    // here.
    if (m_sheet)
        m_sheet->deleteLater();
}

QWidget* KeywordPalettesViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("KeywordPalettesView"));
    auto* columns = new QHBoxLayout;

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Palettes", "Palettes editor: palette table title"), view));
    m_tableView = new ReorderListWidget(paletteRowType, view);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    left->addWidget(m_tableView);
    auto* paletteButtons = new QHBoxLayout;
    QToolButton* addPalette = addRemoveButton(QStringLiteral("+"), QStringLiteral("addPaletteButton"), view);
    QToolButton* removePalette = addRemoveButton(QStringLiteral("−"), QStringLiteral("removePaletteButton"), view);
    paletteButtons->addWidget(addPalette);
    paletteButtons->addWidget(removePalette);
    paletteButtons->addStretch();
    left->addLayout(paletteButtons);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Keywords", "Palettes editor: keyword table title"), view));
    auto* keywordTable = new ReorderListWidget(keywordRowType, view);
    keywordTable->setObjectName(QStringLiteral("keywordTableView"));
    right->addWidget(keywordTable);
    auto* keywordButtons = new QHBoxLayout;
    QToolButton* addKeyword = addRemoveButton(QStringLiteral("+"), QStringLiteral("addKeywordButton"), view);
    QToolButton* removeKeyword = addRemoveButton(QStringLiteral("−"), QStringLiteral("removeKeywordButton"), view);
    keywordButtons->addWidget(addKeyword);
    keywordButtons->addWidget(removeKeyword);
    keywordButtons->addStretch();
    right->addLayout(keywordButtons);

    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* outer = new QVBoxLayout(view);
    outer->addLayout(columns);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, view);
    buttons->setObjectName(QStringLiteral("buttons"));
    // The standard buttons get object names so that they can be looked up like the other controls.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    outer->addWidget(buttons);

    // Needs the finished keyword table, and has to exist before viewDidLoad fills the palette
    // table, because reloadTable passes the selection on to it.
    m_tableController = new KeywordPaletteTableController(keywordTable, this);
    connect(addPalette, &QToolButton::clicked, this, &KeywordPalettesViewController::add);
    connect(removePalette, &QToolButton::clicked, this, &KeywordPalettesViewController::remove);
    connect(addKeyword, &QToolButton::clicked, this, [this] {
        // Text still in an open cell is committed by row number, so this must happen before the
        // insertion shifts the rows.
        if (endEditing())
            m_tableController->add();
    });
    connect(removeKeyword, &QToolButton::clicked, this, [this] {
        if (endEditing())
            m_tableController->remove();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &KeywordPalettesViewController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &KeywordPalettesViewController::cancel);
    return view;
}

void KeywordPalettesViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // While this is set, nameEdited ignores item changes, so filling the table cannot rename a
    // palette.
    m_loading = true;
    const KeywordPaletteStorePtr store = KeywordPaletteManager::shared().loadPaletteStore();
    // When nothing could be loaded the editor starts with an empty list.
    if (store && store->palettes)
        for (const KeywordPalettePtr& palette : *store->palettes)
            m_keywordPalettes.append(workingCopy(palette));

    // -1 stands for no row; selectRowAndEdit returns at once for it, as happens with an empty list
    // and no palette handed in.
    int selectRow = -1;
    bool edit = false;
    if (m_keywordPalette) {
        // The list holds copies, so the palette is found by identifier and not by pointer.
        for (int row = 0; row < m_keywordPalettes.size(); ++row)
            if (*m_keywordPalettes.at(row) == *m_keywordPalette) {
                selectRow = row;
                break;
            }
        if (selectRow < 0) {
            // A palette that is not stored yet joins at the end: with three stored ones it becomes
            // row 3. It is saved only if OK is chosen.
            KeywordPalettePtr added = workingCopy(m_keywordPalette);
            if (!added->name())
                added->setName(untitled("Untitled keyword palette"));
            m_keywordPalettes.append(added);
            selectRow = int(m_keywordPalettes.size()) - 1;
        }
        edit = true;
    } else if (!m_keywordPalettes.isEmpty()) {
        selectRow = 0;
    }
    reloadTable();
    // Connected after the first fill, so that filling the table does not count as a selection.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KeywordPalettesViewController::selectionDidChange);
    connect(m_tableView, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        nameEdited(m_tableView->row(item), item->text());
    });
    connect(m_tableView, &ReorderListWidget::rowsDropped, this, [this](const std::set<int>& rows, int dropRow) {
        ListMoves::moveRows(m_keywordPalettes, rows, dropRow);
        reloadTable();
    });
    m_tableController->prepareTable();
    m_loading = false;
    // Selecting at load does not count as the user's choice: keywordPalette stays as it was handed in. The name
    // is opened for typing once the sheet has laid its tables out.
    const KeywordPalettePtr handedIn = m_keywordPalette;
    selectRowAndEdit(selectRow, false);
    // The selection handler has just put the working copy here, so the pointer handed in is
    // restored.
    m_keywordPalette = handedIn;
    if (edit) {
        QPointer<KeywordPalettesViewController> self(this);
        QMetaObject::invokeMethod(this, [self, selectRow] {
            if (self)
                self->selectRowAndEdit(selectRow, true);
        }, Qt::QueuedConnection);
    }
}

void KeywordPalettesViewController::reloadTable()
{
    // Holds back itemChanged, which adding items and setting flags would send to nameEdited. The
    // selection model is an object of its own and still reports that the selection was cleared.
    const QSignalBlocker blocker(m_tableView);
    m_tableView->clear();
    for (const KeywordPalettePtr& palette : std::as_const(m_keywordPalettes)) {
        auto* item = new QListWidgetItem(palette->name().value_or(QString()), m_tableView);
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    }
    // Clearing took the selection away, so this empties the keyword table until a caller selects a
    // row.
    m_tableController->setPalette(selectedPalette());
}

KeywordPalettePtr KeywordPalettesViewController::selectedPalette() const
{
    const std::set<int> rows = m_tableView ? m_tableView->selectedRows() : std::set<int>();
    // Keywords can be shown for one palette only, so two selected rows give null just as none
    // does.
    if (rows.size() != 1 || *rows.begin() >= m_keywordPalettes.size())
        return nullptr;
    return m_keywordPalettes.at(*rows.begin());
}

void KeywordPalettesViewController::selectRowAndEdit(int row, bool edit)
{
    // Checked against both the list and the table, because the call from viewDidLoad is queued and
    // rows may have gone in the meantime.
    if (row < 0 || row >= m_keywordPalettes.size() || row >= m_tableView->count())
        return;
    m_tableView->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    if (edit)
        m_tableView->editItem(m_tableView->item(row));
}

void KeywordPalettesViewController::selectionDidChange()
{
    const std::set<int> rows = m_tableView->selectedRows();
    // Of several rows the topmost counts: with rows 1 and 3 selected this is palette 1, while the
    // keyword table below gets none.
    m_keywordPalette = rows.empty() || *rows.begin() >= m_keywordPalettes.size() ? nullptr
                                                                                  : m_keywordPalettes.at(*rows.begin());
    m_tableController->setPalette(selectedPalette());
}

void KeywordPalettesViewController::nameEdited(int row, const QString& name)
{
    if (m_loading || row < 0 || row >= m_keywordPalettes.size())
        return;
    // Changes the working copy only; the table already shows the typed text, so no reload is
    // needed.
    m_keywordPalettes.at(row)->setName(name);
}

bool KeywordPalettesViewController::endEditing()
{
    // A cell being typed in is committed by taking the focus from it.
    QWidget* focus = QApplication::focusWidget();
    // With the focus outside this view, or before the view is loaded, no cell can be open here.
    if (!focus || !isViewLoaded() || !view()->isAncestorOf(focus))
        return true;
    // Starts at the parent because the focused widget is the cell's editor, which lies inside the
    // table. If the table itself has the focus no table is found above it, and nothing needs
    // committing.
    for (QWidget* widget = focus->parentWidget(); widget; widget = widget->parentWidget())
        if (auto* table = qobject_cast<ReorderListWidget*>(widget)) {
            // Losing the focus makes the delegate commit and close its editor during this call, so
            // the caller sees the new text.
            table->setFocus(Qt::OtherFocusReason);
            return true;
        }
    return true;
}

void KeywordPalettesViewController::add()
{
    if (!endEditing())
        return;
    auto palette = std::make_shared<KeywordPalette>();
    palette->setName(untitled("Untitled name keyword palette"));
    const std::set<int> rows = m_tableView->selectedRows();
    // Below the topmost selected row: with row 0 selected of three palettes the new one becomes
    // row 1, with none selected row 3.
    const int row = rows.empty() ? int(m_keywordPalettes.size()) : std::min(*rows.begin() + 1, int(m_keywordPalettes.size()));
    m_keywordPalettes.insert(row, palette);
    reloadTable();
    // Must follow reloadTable, which deletes the old items and clears the selection.
    selectRowAndEdit(row, true);
}

void KeywordPalettesViewController::remove()
{
    if (!endEditing())
        return;
    const std::set<int> rows = m_tableView->selectedRows();
    // Goes from the bottom up so that a removal does not shift rows still to come. For rows 1 and
    // 3, taking 1 first would move the old row 4 to position 3 and remove that instead.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < m_keywordPalettes.size())
            m_keywordPalettes.removeAt(*it);
    reloadTable();
}

void KeywordPalettesViewController::ok()
{
    if (!endEditing())
        return;
    for (const KeywordPalettePtr& palette : std::as_const(m_keywordPalettes)) {
        // Unset keywords stay unset, so the key is left out of the saved file instead of being
        // written as an empty list.
        if (!palette->keywords())
            continue;
        // Rows added but not filled in are dropped: "Sea", "", "Sun" is saved as "Sea", "Sun". A
        // list of empty rows only becomes an empty list, not an unset one.
        QStringList kept;
        for (const QString& keyword : *palette->keywords())
            if (!keyword.isEmpty())
                kept.append(keyword);
        palette->setKeywords(kept);
    }
    if (!KeywordPaletteManager::shared().savePalettes(m_keywordPalettes)) {
        // The view serves as parent when the editor was not presented as a sheet.
        saveFailedAlert()(m_sheet ? static_cast<QWidget*>(m_sheet) : view(),
                          tr("The keyword palettes could not be saved.", "Palettes editor: save failed message"),
                          tr("Your changes are still here; try again, or cancel to leave the palettes as they were.",
                             "Palettes editor: save failed informative"));
        // The sheet stays open with the working copies intact, so OK can be chosen again.
        return;
    }
    if (m_sheet)
        m_sheet->accept();
}

void KeywordPalettesViewController::cancel()
{
    // Nothing has to be undone: the edits were made to copies, and the manager has not been told
    // of them.
    if (m_sheet)
        m_sheet->reject();
}

void KeywordPalettesViewController::presentAsSheet(QWidget* window, std::function<void()> didClose)
{
    // Stored before the sheet is shown, so it is in place whenever the sheet closes.
    m_didClose = std::move(didClose);
    QPointer<KeywordPalettesViewController> self(this);
    // Calling view() here also gives the sheet its content.
    m_sheet = presentViewAsSheet(view(), window, QStringLiteral("KeywordPalettesSheet"),
                                 tr("Keyword Palettes", "Palettes editor: window title"), QSize(560, 380), [self] {
                                     // The callback is moved out of the member before it runs, so
                                     // it runs once, and it may release this controller without
                                     // destroying itself. If the controller is already gone,
                                     // nothing is called.
                                     if (self && self->m_didClose)
                                         std::exchange(self->m_didClose, {})();
                                 });
}

// Null until presentAsSheet has been called.
QDialog* KeywordPalettesViewController::sheet() const { return m_sheet; }

ReorderListWidget* KeywordPalettesViewController::tableView() const { return m_tableView; }
