/*
 * Shows the library's keywords in a table and turns what is typed or clicked there into library
 * changes. Data runs in a circle: an action or a cell edit calls PhotoLibraryManager with the
 * window's undo manager, the follower reports the changed library, and reload() rebuilds the rows.
 * m_arranged and the table rows share one index, so both are replaced together. m_reloading marks
 * text written by the code itself, which must not be taken for typing. The widgets and the
 * follower exist only after loadWindow(), so methods that can run earlier check for them.
 */
#include "keywords/views/window/KeywordWindowController.h"

#include "keywords/common/LibraryKeywordsFollower.h"
#include "keywords/views/window/KeywordWindowRules.h"

#include "ui/base/DefaultsKeys.h"
#include "ui/base/MorvaneDefaults.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTitleColumn = 0;
constexpr int kShortcutColumn = 1;

// A free function has no tr() of its own, so the translation context is spelled out here and must
// stay the same as the one in the translations.
QString text(const char* source, const char* comment)
{
    return QCoreApplication::translate("KeywordWindowController", source, comment);
}

// Asks the library and not the table, so a keyword that the rows don't show yet still counts as
// taken.
bool titleIsTaken(const QString& title)
{
    return PHKeyword::fetchKeywords(QStringList{title}, PhotoLibraryManager::makeFetchOptions()).count() > 0;
}

} // namespace

KeywordWindowController::KeywordWindowController(QObject* parent)
    : QObject(parent), m_undoManager(new UndoManager(this))
{
    setObjectName(QStringLiteral("KeywordWindowController"));
    m_undoManager->setObjectName(QStringLiteral("windowUndoManager"));
    m_keywordHotKeysEnabled = MorvaneDefaults::standard().keywordHotKeysEnabled();
    // Follows writes to the setting made elsewhere. A write by setKeywordHotKeysEnabled() ends at
    // the equality check, because that method updates the field first; without this the signal
    // would go out twice.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key != DefaultsKeys::keywordHotKeysEnabled)
            return;
        const bool stored = MorvaneDefaults::standard().keywordHotKeysEnabled();
        if (stored == m_keywordHotKeysEnabled)
            return;
        // The field changes before the check box does, so the box's toggled handler sees equal
        // values and doesn't write the setting back.
        m_keywordHotKeysEnabled = stored;
        if (m_hotKeysCheckBox)
            m_hotKeysCheckBox->setChecked(stored);
        emit keywordHotKeysEnabledChanged(stored);
    });
    // Menu items reach the controller by these selector names. validateMenuItem() and
    // validateUserInterfaceItem() compare the same strings, so a renamed selector has to change in
    // both places.
    addActionHandler("createAction:", [this](QObject*) { createAction(); });
    addActionHandler("deleteAction:", [this](QObject*) { deleteAction(); });
    addActionHandler("renameAction:", [this](QObject*) { renameAction(); });
    addActionHandler("shortcutAction:", [this](QObject*) { shortcutAction(); });
    addActionHandler("undo:", [this](QObject*) { m_undoManager->undo(); });
    addActionHandler("redo:", [this](QObject*) { m_undoManager->redo(); });
}

KeywordWindowController::~KeywordWindowController()
{
    // The window has no parent widget, so nothing else deletes it. It is null here if the window
    // was never shown. The responder link made in loadWindow() is taken off before the view goes.
    if (m_window) {
        Responder::detachFromView(m_window);
        delete m_window.data();
    }
}

QWidget* KeywordWindowController::window() const { return m_window; }

QTableWidget* KeywordWindowController::tableView() const { return m_tableView; }

// The order matters: with the field set first, both the check box and the stored setting can
// announce the change without starting a second round through this method.
void KeywordWindowController::setKeywordHotKeysEnabled(bool enabled)
{
    m_keywordHotKeysEnabled = enabled;
    if (m_hotKeysCheckBox && m_hotKeysCheckBox->isChecked() != enabled)
        m_hotKeysCheckBox->setChecked(enabled);
    MorvaneDefaults::standard().setKeywordHotKeysEnabled(enabled);
    emit keywordHotKeysEnabledChanged(enabled);
}

void KeywordWindowController::showWindow()
{
    // Later calls find the same window, since closing it doesn't destroy it.
    if (!m_window)
        loadWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Runs once, from showWindow(). The table and buttons have to exist before the follower starts and
// reload() fills the rows.
void KeywordWindowController::loadWindow()
{
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("KeywordWindow"));
    m_window->setWindowTitle(text("Keywords", "Keyword window: title"));
    // Closing just hides the window, so its rows, selection and follower are kept for the next
    // showWindow().
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    Responder::attachToView(m_window, this);

    m_tableView = new QTableWidget(0, 2, m_window);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setHorizontalHeaderLabels({text("Keyword", "Keyword window: title column"),
                                            text("Shortcut", "Keyword window: shortcut column")});
    m_tableView->horizontalHeader()->setSectionResizeMode(kTitleColumn, QHeaderView::Stretch);
    m_tableView->horizontalHeader()->setSectionResizeMode(kShortcutColumn, QHeaderView::ResizeToContents);
    m_tableView->verticalHeader()->hide();
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // itemChanged also comes when code sets an item's text, as restoring a refused title does.
    // Without the flag such a write would be handled as another edit.
    connect(m_tableView, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_reloading)
            return;
        // Row and text are copied out first because the edit can lead to reload(), which replaces
        // the items and deletes the one passed in.
        const int row = item->row();
        const QString typed = item->text();
        // The table shows the library; a typed value reaches the library through the edit and comes back with its
        // change, or the old value returns.
        if (item->column() == kTitleColumn)
            editTitle(row, typed);
        else
            editShortcut(row, typed);
    });
    // Keeps the delete button in step with the selection, whether the user or the code changed it.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KeywordWindowController::updateDeleteEnabled);

    m_createButton = new QToolButton(m_window);
    m_createButton->setObjectName(QStringLiteral("createButton"));
    m_createButton->setText(QStringLiteral("+"));
    m_createButton->setToolTip(text("Create Keyword", "Keyword window: create button tool tip"));
    m_deleteButton = new QToolButton(m_window);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setText(QStringLiteral("−"));
    m_deleteButton->setToolTip(text("Delete Keywords", "Keyword window: delete button tool tip"));
    connect(m_createButton, &QToolButton::clicked, this, &KeywordWindowController::createAction);
    connect(m_deleteButton, &QToolButton::clicked, this, &KeywordWindowController::deleteAction);

    m_hotKeysCheckBox = new QCheckBox(text("Keyword Hot Keys", "Keyword window: hot keys check box"), m_window);
    m_hotKeysCheckBox->setObjectName(QStringLiteral("hotKeysCheckBox"));
    // Set before toggled is connected, so the initial state isn't handled as a click.
    m_hotKeysCheckBox->setChecked(m_keywordHotKeysEnabled);
    // Passes on a click by the user; a setChecked() that follows the field finds equal values and
    // stops here.
    connect(m_hotKeysCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_keywordHotKeysEnabled)
            setKeywordHotKeysEnabled(on);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_createButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch();
    buttons->addWidget(m_hotKeysCheckBox);
    auto* box = new QVBoxLayout(m_window);
    box->addWidget(m_tableView);
    box->addLayout(buttons);
    m_window->resize(360, 420);

    // The signal is connected before start(), so no change reported from then on is missed. The
    // direct reload() afterwards fills the table without waiting for a first change.
    m_follower = new LibraryKeywordsFollower(this);
    connect(m_follower, &LibraryKeywordsFollower::changed, this, &KeywordWindowController::reload);
    m_follower->start();
    reload();
    updateDeleteEnabled();
}

// Rebuilds all rows from the follower's current result: sort, remember the selected identifiers,
// replace m_arranged and the items, then open the title editor if a new keyword is waiting for it.
void KeywordWindowController::reload()
{
    // The table pointer is null before loadWindow() and after the window has been destroyed.
    if (!m_tableView)
        return;
    // An edit in progress ends before the rows change under it.
    if (QWidget* focus = QApplication::focusWidget(); focus && m_tableView->isAncestorOf(focus) && focus != m_tableView)
        m_tableView->setFocus(Qt::OtherFocusReason);
    std::vector<PHKeywordPtr> keywords;
    for (const PHKeywordPtr& keyword : m_follower->keywordsFetchResult())
        keywords.push_back(keyword);
    // Titles as people read them ("keyword 2" before "keyword 10"); the C locale collates without numbers, so
    // English stands in for it.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    // Digits are compared as numbers, and upper and lower case count as equal.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Titles that compare equal, such as "Beach" and "beach", keep the order in which they were
    // fetched. A keyword without a title sorts as an empty one.
    std::stable_sort(keywords.begin(), keywords.end(), [&collator](const PHKeywordPtr& a, const PHKeywordPtr& b) {
        return collator.compare(a->title().value_or(QString()), b->title().value_or(QString())) < 0;
    });

    // The selection survives by identity.
    QSet<QString> selected;
    // Has to run before m_arranged is replaced: the selected row numbers still belong to the old
    // order, and keywordAt() would give other keywords for them afterwards.
    for (int row : selectedRows())
        if (const PHKeywordPtr keyword = keywordAt(row))
            selected.insert(keyword->localIdentifier());

    // From here until the flag is cleared the items are filled by code, and the itemChanged
    // handler must ignore them.
    m_reloading = true;
    m_arranged = std::move(keywords);
    m_tableView->clearSelection();
    m_tableView->setRowCount(int(m_arranged.size()));
    for (int row = 0; row < int(m_arranged.size()); ++row) {
        const PHKeywordPtr& keyword = m_arranged[size_t(row)];
        m_tableView->setItem(row, kTitleColumn, new QTableWidgetItem(keyword->title().value_or(QString())));
        m_tableView->setItem(row, kShortcutColumn, new QTableWidgetItem(keyword->shortcut().value_or(QString())));
        if (selected.contains(keyword->localIdentifier()))
            m_tableView->selectRow(row);
    }
    m_reloading = false;
    updateDeleteEnabled();

    // createAction() leaves the new title here. It is taken out as it is read, so one reload opens
    // the editor and later ones don't. The guarded pointer covers a controller that is gone by the
    // time the posted call runs.
    if (m_keywordTitleToEdit) {
        QPointer<KeywordWindowController> self(this);
        const QString title = *std::exchange(m_keywordTitleToEdit, std::nullopt);
        Dispatch::runOnMain([self, title] {
            if (self)
                self->selectAndEditTitle(title);
        });
    }
    emit reloaded();
}

// Finds the row by exact title in m_arranged and opens its editor. If no keyword has that title,
// nothing happens.
void KeywordWindowController::selectAndEditTitle(const QString& title)
{
    for (int row = 0; row < int(m_arranged.size()); ++row) {
        if (m_arranged[size_t(row)]->title() != title)
            continue;
        // Guards against a table with fewer rows than m_arranged, where item() would return null.
        if (row >= m_tableView->rowCount())
            return;
        m_tableView->clearSelection();
        m_tableView->selectRow(row);
        m_tableView->setCurrentCell(row, kTitleColumn);
        m_tableView->editItem(m_tableView->item(row, kTitleColumn));
        return;
    }
}

// Returns the rows in ascending order, whatever order they were selected in. Without a table the
// result is empty, which lets the actions and the menu validation run before the window is made.
std::vector<int> KeywordWindowController::selectedRows() const
{
    std::vector<int> rows;
    if (!m_tableView)
        return rows;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives null for a row outside m_arranged, so callers can pass a row that may have become stale.
PHKeywordPtr KeywordWindowController::keywordAt(int row) const
{
    return row >= 0 && row < int(m_arranged.size()) ? m_arranged[size_t(row)] : nullptr;
}

void KeywordWindowController::updateDeleteEnabled()
{
    if (m_deleteButton)
        m_deleteButton->setEnabled(!selectedRows().empty());
}

// Without a runner the answer is -1. The callers that ask a question go on only at 0, so an
// unanswered question counts as Cancel.
int KeywordWindowController::runAlert(const Alert& alert) const { return m_runAlert ? m_runAlert(alert) : -1; }

// Creates the keyword under the first free title: with "untitled" and "untitled-1" taken, it asks
// for "untitled-2". The result arrives in a callback that can outlive the controller, hence the
// guarded pointer.
void KeywordWindowController::createAction()
{
    const QString title = KeywordWindowRules::firstFreeTitle(text("untitled", "Untitled keyword"), &titleIsTaken);
    QPointer<KeywordWindowController> self(this);
    PhotoLibraryManager::createKeyword(title, m_undoManager, [self, title](bool success, const PHError& error) {
        if (!self)
            return;
        if (success) {
            // The editor isn't opened here, because the row comes with a reload. The title is kept
            // for reload() to pick up.
            self->m_keywordTitleToEdit = title;
            return;
        }
        self->runAlert({Alert::Style::Warning, text("The keyword could not be created.", "Keyword window: create failed"),
                        error.description, {QStringLiteral("OK")}});
    });
}

// Collects the keywords themselves before asking, because row numbers could mean other keywords if
// the table reloads while the alert is open.
void KeywordWindowController::deleteAction()
{
    std::vector<PHKeywordPtr> keywords;
    for (int row : selectedRows())
        if (const PHKeywordPtr keyword = keywordAt(row))
            keywords.push_back(keyword);
    if (keywords.empty())
        return;
    // Counts the photos that carry at least one of the keywords. At 0 the deletion goes ahead
    // without a question.
    const int photos = PHAsset::fetchAssetsForKeywords(keywords, PhotoLibraryManager::makeFetchOptions()).count();
    if (photos > 0) {
        Alert alert;
        alert.style = Alert::Style::Warning;
        alert.messageText = text("Are you sure you want to remove the selected %1 keywords?",
                                 "Delete keyword: confirmation message")
                                .arg(keywords.size());
        alert.informativeText =
            text("%1 photos will have keywords removed.", "Delete keyword: confirmation informative").arg(photos);
        alert.buttons = QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")};
        if (runAlert(alert) != 0)
            return;
    }
    PhotoLibraryManager::deleteKeywords(keywords, m_undoManager);
}

// Opens the title cell when exactly one row is selected. That test also covers the missing table,
// since selectedRows() is then empty and m_tableView isn't touched.
void KeywordWindowController::renameAction()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() == 1)
        m_tableView->editItem(m_tableView->item(rows.front(), kTitleColumn));
}

void KeywordWindowController::shortcutAction()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() == 1)
        m_tableView->editItem(m_tableView->item(rows.front(), kShortcutColumn));
}

// Checks a typed title against the library, then either puts the old one back or asks for the
// change. On success the cell isn't written here; the follower's next report brings the new title
// and its place in the order.
void KeywordWindowController::editTitle(int row, const QString& typed)
{
    const PHKeywordPtr keyword = keywordAt(row);
    // The row has no keyword behind it any more, so the table is rebuilt and the typed text
    // dropped.
    if (!keyword) {
        reload();
        return;
    }
    // Puts back the title the keyword object holds. The flag keeps setText() from calling
    // editTitle() again, and the item is looked up anew because the rows may have changed during
    // the alert.
    const auto restore = [this, row, keyword] {
        m_reloading = true;
        if (QTableWidgetItem* item = m_tableView->item(row, kTitleColumn))
            item->setText(keyword->title().value_or(QString()));
        m_reloading = false;
    };
    // A blank title would leave the keyword nameless: refused like a taken one.
    bool conflict = KeywordWindowRules::isBlankTitle(typed);
    if (!conflict) {
        const PHFetchResult<PHKeyword> same = PHKeyword::fetchKeywords(QStringList{typed}, PhotoLibraryManager::makeFetchOptions());
        // Finding the edited keyword itself is no conflict, so confirming an unchanged title
        // passes. One match with another identifier, or two and more matches, refuses it.
        conflict = same.count() > 1 || (same.count() == 1 && same.firstObject()->localIdentifier() != keyword->localIdentifier());
    }
    if (conflict) {
        runAlert({Alert::Style::Warning, text("Invalid Keyword", "Rename keyword: title conflict message"),
                  text("That keyword is already being used. Please enter a unique keyword",
                       "Rename keyword: title conflict informative"),
                  {QStringLiteral("OK")}});
        restore();
        return;
    }
    PhotoLibraryManager::setKeywordTitle(typed, keyword, m_undoManager);
}

// Three outcomes: unusable text clears the shortcut, a free character is assigned, and one held by
// another keyword is moved after a question.
void KeywordWindowController::editShortcut(int row, const QString& typed)
{
    const PHKeywordPtr keyword = keywordAt(row);
    if (!keyword) {
        reload();
        return;
    }
    const std::optional<QString> shortcut = KeywordWindowRules::shortcutFromTyped(typed);
    // Typing "ab" or a single space ends here and clears the shortcut without an alert.
    if (!shortcut) {
        PhotoLibraryManager::setKeywordShortcut(std::nullopt, keyword, m_undoManager);
        return;
    }
    PHKeywordPtr holder;
    // Searches the whole library for another holder. The edited keyword is skipped, so typing its
    // own shortcut again raises no question.
    for (const PHKeywordPtr& other : PHKeyword::fetchKeywords(PhotoLibraryManager::makeFetchOptions()))
        if (other->localIdentifier() != keyword->localIdentifier() && other->shortcut() == shortcut) {
            holder = other;
            break;
        }
    if (!holder) {
        PhotoLibraryManager::setKeywordShortcut(shortcut, keyword, m_undoManager);
        return;
    }
    Alert alert;
    alert.style = Alert::Style::Warning;
    alert.messageText = text("Shortcut “%1” is already used by keyword “%2”", "Rename keyword: shortcut conflict message")
                            .arg(*shortcut, holder->title().value_or(QString()));
    alert.informativeText = text("Assign shortcut to keyword “%1” instead?", "Rename keyword: shortcut conflict message")
                                .arg(keyword->title().value_or(QString()));
    alert.buttons = QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")};
    // Anything but OK leaves both keywords alone and shows the old shortcut again, with the flag
    // set so that the handler doesn't take it for typing.
    if (runAlert(alert) != 0) {
        m_reloading = true;
        if (QTableWidgetItem* item = m_tableView->item(row, kShortcutColumn))
            item->setText(keyword->shortcut().value_or(QString()));
        m_reloading = false;
        return;
    }
    // One change, undone as one step: the holder loses the shortcut, the edited keyword gets it.
    PhotoLibraryManager::ShortcutsByKeyword shortcuts;
    shortcuts[holder] = std::nullopt;
    shortcuts[keyword] = shortcut;
    PhotoLibraryManager::setKeywordShortcuts({holder, keyword}, shortcuts, m_undoManager);
}

// Besides enabling undo and redo, this writes the name of the next step into their menu titles.
// Other selectors go on to validateUserInterfaceItem().
bool KeywordWindowController::validateMenuItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    if (action == "undo:") {
        item->setText(m_undoManager->undoMenuItemTitle());
        return m_undoManager->canUndo();
    }
    if (action == "redo:") {
        item->setText(m_undoManager->redoMenuItemTitle());
        return m_undoManager->canRedo();
    }
    return validateUserInterfaceItem(item);
}

// Deleting needs at least one selected row, renaming and shortcut editing exactly one, as their
// actions open a single cell. Other selectors are enabled.
bool KeywordWindowController::validateUserInterfaceItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    const size_t selected = selectedRows().size();
    if (action == "deleteAction:")
        return selected >= 1;
    if (action == "renameAction:" || action == "shortcutAction:")
        return selected == 1;
    return true;
}
