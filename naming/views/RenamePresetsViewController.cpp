/*
 * Runs an editing sheet over working copies of the stored name presets, with a list on the left
 * and the selected preset's fields on the right. Row numbers of the list are indexes into
 * m_namePresets, so adding, removing and moving change that list first and then rebuild the rows
 * from it. Edits go into the selected copy as they happen; OK hands the copies to the store and
 * writes it, while Cancel just closes the sheet. loadView has to come before viewDidLoad, which
 * uses its widgets, fills the list and connects the signals.
 */
#include "naming/views/RenamePresetsViewController.h"

#include "naming/NamingStrings.h"
#include "naming/presets/NamePresetManager.h"
#include "naming/views/AssetTokenField.h"
#include "naming/views/AssetTokenFieldController.h"
#include "ui/base/Sheet.h"
#include "ui/controls/ListMoves.h"
#include "ui/controls/ReorderListWidget.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looked up at each call, so the text follows the translator installed at that moment.
QString untitled()
{
    return QCoreApplication::translate("RenamePresetsViewController", "Untitled", "Untitled name preset");
}

QToolButton* smallButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    return button;
}

} // namespace

// The handlers lead to the same methods as the buttons connected in loadView, so an action and a
// click behave alike.
RenamePresetsViewController::RenamePresetsViewController(NamePresetPtr newNamePreset, QObject* parent)
    : ViewController(parent), m_newNamePreset(std::move(newNamePreset))
{
    setObjectName(QStringLiteral("RenamePresetsViewController"));
    addActionHandler("add:", [this](QObject*) { add(); });
    addActionHandler("remove:", [this](QObject*) { remove(); });
    addActionHandler("ok:", [this](QObject*) { ok(); });
    addActionHandler("cancel:", [this](QObject*) { cancel(); });
    addActionHandler("endEdit:", [](QObject*) { });
}

RenamePresetsViewController::~RenamePresetsViewController()
{
    // Deferred, so a sheet that is still handling an event can finish it before it is deleted.
    if (m_sheet)
        m_sheet->deleteLater();
}

QWidget* RenamePresetsViewController::loadView()
{
    // Made without a parent: the caller takes over the view, and the widgets below belong to it.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("RenamePresetsView"));
    auto* columns = new QHBoxLayout;

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Presets", "Presets editor: preset table title"), view));
    m_tableView = new ReorderListWidget(QString::fromLatin1(NamingStrings::presetRowPasteboardType), view);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    left->addWidget(m_tableView);
    auto* tableButtons = new QHBoxLayout;
    QToolButton* addButton = smallButton(QStringLiteral("+"), QStringLiteral("addButton"), view);
    QToolButton* removeButton = smallButton(QStringLiteral("−"), QStringLiteral("removeButton"), view);
    tableButtons->addWidget(addButton);
    tableButtons->addWidget(removeButton);
    tableButtons->addStretch();
    left->addLayout(tableButtons);

    auto* details = new QFormLayout;
    auto* formRow = new QHBoxLayout;
    m_tokenField = new AssetTokenField(view);
    m_tokenActionButton = smallButton(tr("Insert", "Presets editor: insert token button"),
                                      QStringLiteral("tokenActionButton"), view);
    // One click opens the menu, which viewDidLoad attaches once the token field's controller
    // exists.
    m_tokenActionButton->setPopupMode(QToolButton::InstantPopup);
    formRow->addWidget(m_tokenField, 1);
    formRow->addWidget(m_tokenActionButton, 0, Qt::AlignTop);
    details->addRow(tr("Format:", "Presets editor: format label"), formRow);
    m_customStringField = new QLineEdit(view);
    m_customStringField->setObjectName(QStringLiteral("customStringField"));
    details->addRow(tr("Custom Text:", "Presets editor: custom text label"), m_customStringField);
    m_counterStartField = new WholeNumberField(view);
    m_counterStartField->setObjectName(QStringLiteral("counterStartField"));
    details->addRow(tr("Counter Start:", "Presets editor: counter start label"), m_counterStartField);

    columns->addLayout(left, 2);
    columns->addLayout(details, 3);
    auto* outer = new QVBoxLayout(view);
    outer->addLayout(columns);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, view);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    outer->addWidget(buttons);

    connect(addButton, &QToolButton::clicked, this, &RenamePresetsViewController::add);
    connect(removeButton, &QToolButton::clicked, this, &RenamePresetsViewController::remove);
    connect(buttons, &QDialogButtonBox::accepted, this, &RenamePresetsViewController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &RenamePresetsViewController::cancel);
    return view;
}

void RenamePresetsViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_tokenFieldController = new AssetTokenFieldController(m_tokenField, this);
    m_tokenActionButton->setMenu(m_tokenFieldController->insertTokenMenu(AssetTokenFieldController::insertTokenNames(),
                                                                         m_tokenActionButton));

    // Copies with the same identities, so Cancel leaves the stored presets untouched and the title sheet finds
    // its preset again after OK.
    for (const NamePresetPtr& preset : NamePresetManager::shared().store().presets.value_or(NamePresetList()))
        m_namePresets.append(preset->clone());
    int editRow = -1;
    // The new preset is used itself, not cloned, and joins the end of the working list. Its row is
    // the size before appending, so after three stored presets it is row 3. A name it already has
    // is kept.
    if (m_newNamePreset) {
        if (!m_newNamePreset->name)
            m_newNamePreset->name = untitled();
        editRow = int(m_namePresets.size());
        m_namePresets.append(std::exchange(m_newNamePreset, nullptr));
    }
    // Filled before the connections below are made, so the first filling reaches none of their
    // handlers.
    reloadTable();

    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RenamePresetsViewController::selectionDidChange);
    // The row is looked up at the time of the change, and the bounds check drops items that have
    // no preset.
    connect(m_tableView, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = m_tableView->row(item);
        if (row >= 0 && row < m_namePresets.size())
            m_namePresets.at(row)->name = item->text();
    });
    connect(m_tableView, &ReorderListWidget::rowsDropped, this, [this](const std::set<int>& rows, int dropRow) {
        // The drop is applied to the presets, and the rows are then rebuilt to match, so the list
        // never holds an order of its own.
        ListMoves::moveRows(m_namePresets, rows, dropRow);
        reloadTable();
    });
    connect(m_tokenFieldController, &AssetTokenFieldController::valueEdited, this, [this](const QVariantList& value) {
        if (const NamePresetPtr preset = selectedPreset())
            preset->setFormatTokens(value);
    });
    // textEdited reports typing only, so the setText call in selectionDidChange does not write
    // back into a preset. Clearing the field stores an empty text, not a missing one.
    connect(m_customStringField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const NamePresetPtr preset = selectedPreset())
            preset->customString = text;
    });
    connect(m_counterStartField, &WholeNumberField::valueEdited, this, [this](const std::optional<qint64>& value) {
        if (const NamePresetPtr preset = selectedPreset())
            preset->counterStart = value;
    });
    selectionDidChange();
    if (editRow >= 0) {
        // Once the sheet has laid the table out.
        QPointer<RenamePresetsViewController> self(this);
        // The guard covers the time until the queued call runs, in which the sheet's owner may let
        // go of the controller.
        QMetaObject::invokeMethod(this, [self, editRow] {
            if (self)
                self->editNameOfRow(editRow);
        }, Qt::QueuedConnection);
    }
}

void RenamePresetsViewController::reloadTable()
{
    {
        // The items are already in the list when their flags are set, which raises itemChanged.
        // Unblocked, that handler would write the row's text back and turn a missing name into an
        // empty one. The block ends with this scope.
        const QSignalBlocker blocker(m_tableView);
        m_tableView->clear();
        for (const NamePresetPtr& preset : std::as_const(m_namePresets)) {
            auto* item = new QListWidgetItem(preset->name.value_or(QString()), m_tableView);
            item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        }
    }
    // Clearing the list drops the selection while its signals are blocked, so the detail fields
    // are brought up to date by hand.
    selectionDidChange();
}

NamePresetPtr RenamePresetsViewController::selectedPreset() const
{
    // With no row or several rows selected there is no single preset to edit, so the answer is
    // null, and the field handlers then change nothing.
    const std::set<int> rows = m_tableView ? m_tableView->selectedRows() : std::set<int>();
    if (rows.size() != 1 || *rows.begin() >= m_namePresets.size())
        return nullptr;
    return m_namePresets.at(*rows.begin());
}

// Without a single selected preset the fields are emptied as well as disabled, so they do not go
// on showing the previous preset's values.
void RenamePresetsViewController::selectionDidChange()
{
    const NamePresetPtr preset = selectedPreset();
    for (QWidget* field : {static_cast<QWidget*>(m_tokenField.data()), static_cast<QWidget*>(m_tokenActionButton.data()),
                           static_cast<QWidget*>(m_customStringField.data()),
                           static_cast<QWidget*>(m_counterStartField.data())})
        field->setEnabled(preset != nullptr);
    m_tokenField->setObjectValue(preset ? preset->formatTokens() : QVariantList());
    m_customStringField->setText(preset ? preset->customString.value_or(QString()) : QString());
    m_counterStartField->setValue(preset ? preset->counterStart : std::nullopt);
}

void RenamePresetsViewController::editNameOfRow(int row)
{
    if (row < 0 || row >= m_namePresets.size() || row >= m_tableView->count())
        return;
    // Selecting this row alone makes it the selected preset, so the detail fields show the preset
    // whose name is being typed.
    m_tableView->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_tableView->editItem(m_tableView->item(row));
}

// Commits go to the selected preset, so callers run this before they change the list or the
// selection. A focus outside this view is left alone.
void RenamePresetsViewController::endEditing()
{
    // A field being typed in commits its text when it loses the focus.
    QWidget* focus = QApplication::focusWidget();
    if (focus && isViewLoaded() && view()->isAncestorOf(focus)) {
        // The focus may be on a child of the token field. Its text is committed by an explicit
        // call before the focus moves to the list.
        if (m_tokenField && (focus == m_tokenField || m_tokenField->isAncestorOf(focus)))
            m_tokenField->endEditing();
        m_tableView->setFocus(Qt::OtherFocusReason);
    }
}

void RenamePresetsViewController::add()
{
    // Rebuilding the list would discard a name still being typed, so it is committed first. The
    // same goes for remove.
    endEditing();
    auto preset = std::make_shared<NamePreset>();
    preset->name = untitled();
    // Appended last, so after the rebuild its row is the size minus one.
    m_namePresets.append(preset);
    reloadTable();
    editNameOfRow(int(m_namePresets.size()) - 1);
}

void RenamePresetsViewController::remove()
{
    endEditing();
    const std::set<int> rows = m_tableView->selectedRows();
    // From the highest row down, so the rows still to come keep their numbers. With rows 1 and 3
    // selected, removing 1 first would shift the old row 3 to 2, and the next step would take the
    // wrong preset.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (*row < m_namePresets.size())
            m_namePresets.removeAt(*row);
    reloadTable();
}

void RenamePresetsViewController::ok()
{
    // Text still being typed has to reach its preset before the list is handed over.
    endEditing();
    NamePresetManager& manager = NamePresetManager::shared();
    // Replaces the whole list, so removals and the new order are stored along with the edits.
    manager.store().presets = m_namePresets;
    manager.writeStore();
    if (m_sheet)
        m_sheet->accept();
}

void RenamePresetsViewController::cancel()
{
    // Nothing is committed or written; the changes exist only in the working copies.
    if (m_sheet)
        m_sheet->reject();
}

void RenamePresetsViewController::presentAsSheet(QWidget* window, std::function<void()> didClose)
{
    // Set before the sheet is shown, so it is in place whenever the sheet closes.
    m_didClose = std::move(didClose);
    QPointer<RenamePresetsViewController> self(this);
    m_sheet = presentViewAsSheet(view(), window, QStringLiteral("RenamePresetsSheet"),
                                 tr("Name Presets", "Presets editor: window title"), QSize(620, 360), [self] {
                                     if (self && self->m_didClose)
                                         std::exchange(self->m_didClose, {})();
                                 });
}
