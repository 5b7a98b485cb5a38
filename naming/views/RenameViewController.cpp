/*
 * Runs the sheet that changes the titles of a batch of photos, either from a format of text and
 * tokens or by find and replace. The two string tasks hold the values being edited: controls write
 * into them, and their change signals refresh the controls and schedule a new computation of the
 * sample titles. A zero-interval timer gathers a burst of changes into one computation over the
 * whole batch. On OK the settings are stored, the titles are fixed, an album sorted by title is
 * frozen in its shown order, and then the titles are written. The freeze and the titles share one
 * undo group, which has to be closed on each path out.
 */
#include "naming/views/RenameViewController.h"

#include "library/CollectionAssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "naming/AssetCounterTokens.h"
#include "naming/NamingStrings.h"
#include "naming/TextTokenFormatTransformer.h"
#include "naming/presets/NamePresetManager.h"
#include "naming/tasks/StringTaskDefaults.h"
#include "naming/views/AssetTokenField.h"
#include "naming/views/AssetTokenFieldController.h"
#include "naming/views/RenamePresetsViewController.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"
#include "platform/defaults/UserDefaults.h"
#include "ui/base/Sheet.h"
#include "ui/controls/ToolbarMenuControl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Marks the preset items in the menu, so that a rebuild can tell them from the separator and the
// Save and Manage items. Those have no such property, and a missing property reads as 0.
constexpr int presetItemTag = 1000;
const char* const tagProperty = "tag";

QString key(const char* name) { return QString::fromLatin1(name); }

// True when at least one of the names occurs as a token in the format. Elements that are not
// tokens, and null token pointers, are passed over, so an empty format gives false.
bool formatHolds(const NameFormat& format, const QStringList& tokenNames)
{
    for (const FormatElement& element : format)
        if (const auto* token = std::get_if<AssetTokenPtr>(&element))
            if (*token && tokenNames.contains((*token)->name()))
                return true;
    return false;
}

} // namespace

RenameViewController::RenameViewController(AssetList assets, std::shared_ptr<AssetCollection> assetCollection,
                                           UserDefaults* defaults, QObject* parent)
    : ViewController(parent)
    , m_assets(std::move(assets))
    , m_assetCollection(std::move(assetCollection))
    , m_defaults(defaults ? defaults : &UserDefaults::standard())
{
    // At least one photo is a precondition: the sample fields index the list from m_sampleIndex,
    // and the sample stepping takes a remainder by its size.
    Q_ASSERT(!m_assets.empty());
    setObjectName(QStringLiteral("RenameViewController"));
    // A stored 1 selects find and replace, and any other number falls back to the format mode.
    // saveSettings() writes the enum's own number, so findReplace has to keep the value 1 for the
    // choice to be read back.
    m_renameMode = m_defaults->integerForKey(key(NamingStrings::renameModeKey)) == 1 ? RenameMode::findReplace
                                                                                    : RenameMode::textTokens;
    m_updateTimer = new QTimer(this);
    m_updateTimer->setSingleShot(true);
    // Zero does not mean at once: the timeout comes when control returns to the event loop, after
    // the current run of changes is over.
    m_updateTimer->setInterval(0);
    connect(m_updateTimer, &QTimer::timeout, this, &RenameViewController::updateSampleNames);
    addActionHandler("previousSample:", [this](QObject*) { previousSample(); });
    addActionHandler("nextSample:", [this](QObject*) { nextSample(); });
    addActionHandler("savePreset:", [this](QObject*) { savePreset(); });
    addActionHandler("managePresets:", [this](QObject*) { managePresets(); });
    // The preset travels in the data of the menu item. A sender that is no QAction, or one that
    // carries no preset, is ignored.
    addActionHandler("loadPreset:", [this](QObject* sender) {
        if (auto* item = qobject_cast<QAction*>(sender))
            if (item->data().canConvert<NamePresetPtr>())
                loadPreset(item->data().value<NamePresetPtr>());
    });
    addActionHandler("ok:", [this](QObject*) { ok(); });
    addActionHandler("cancel:", [this](QObject*) { cancel(); });
}

RenameViewController::~RenameViewController()
{
    // The observations end first, so no change of the tasks below reaches a half-gone sheet.
    if (m_textTokenStringTask)
        m_textTokenStringTask->disconnect(this);
    if (m_findReplaceStringTask)
        m_findReplaceStringTask->disconnect(this);
    if (m_sheet)
        m_sheet->deleteLater();
}

// Created on first use: the task is decoded from the defaults, or a fresh one is made when
// decoding yields null. observeTasks() connects to this very object, so putting another task in
// its place later would need the connections made again.
TextTokenStringTask& RenameViewController::textTokenStringTask()
{
    if (!m_textTokenStringTask) {
        m_textTokenStringTask = StringTaskDefaults::decodedTextTokenTask(*m_defaults, key(NamingStrings::renameTextTokenKey));
        if (!m_textTokenStringTask)
            m_textTokenStringTask = std::make_unique<TextTokenStringTask>();
    }
    return *m_textTokenStringTask;
}

FindReplaceStringTask& RenameViewController::findReplaceStringTask()
{
    if (!m_findReplaceStringTask) {
        m_findReplaceStringTask =
            StringTaskDefaults::decodedFindReplaceTask(*m_defaults, key(NamingStrings::renameFindReplaceKey));
        if (!m_findReplaceStringTask)
            m_findReplaceStringTask = std::make_unique<FindReplaceStringTask>();
    }
    return *m_findReplaceStringTask;
}

// Brings the mode, the combo box and the page into line, whichever of them changed first. Setting
// the combo box re-enters this method through currentIndexChanged; by then the index equals the
// mode, so the nested call goes no deeper. The enum values double as combo box and page indexes
// and must follow the order in which loadView() adds them.
void RenameViewController::setRenameMode(RenameMode mode)
{
    m_renameMode = mode;
    if (m_modeControl && m_modeControl->currentIndex() != int(mode))
        m_modeControl->setCurrentIndex(int(mode));
    if (m_modePages)
        m_modePages->setCurrentIndex(int(mode));
    scheduleUpdateSampleNames();
}

// Builds the widgets and connects the buttons and the two fixed menu items. The values and the
// connections to the tasks come later, in viewDidLoad(), so nothing here touches a task.
QWidget* RenameViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("RenameView"));
    auto* outer = new QVBoxLayout(view);

    auto* top = new QHBoxLayout;
    m_methodLabel = new QLabel(tr("Method:", "Change titles: method label"), view);
    m_methodLabel->setObjectName(QStringLiteral("methodLabel"));
    m_modeControl = new QComboBox(view);
    m_modeControl->setObjectName(QStringLiteral("renameModeControl"));
    m_modeControl->addItem(tr("Format", "Change titles: text and tokens mode"));
    m_modeControl->addItem(tr("Find and Replace", "Change titles: find and replace mode"));
    m_presetsControl = new ToolbarMenuControl(view);
    m_presetsControl->setObjectName(QStringLiteral("presetsControl"));
    m_presetMenu = new QMenu(view);
    m_presetMenu->setObjectName(QStringLiteral("presetMenu"));
    // The separator goes in first because the presets are later inserted in front of it, at the
    // top of the menu.
    m_presetMenu->addSeparator();
    QAction* save = m_presetMenu->addAction(tr("Save as Preset…", "Change titles: presets menu item"));
    save->setObjectName(QStringLiteral("savePresetItem"));
    QAction* manage = m_presetMenu->addAction(tr("Manage Presets…", "Change titles: presets menu item"));
    manage->setObjectName(QStringLiteral("managePresetsItem"));
    m_presetsControl->addSegment(QIcon(QStringLiteral(":/icons/line.horizontal.3.decrease.circle.svg")),
                                 tr("Name Presets", "Change titles: presets control tool tip"), m_presetMenu);
    top->addWidget(m_methodLabel);
    top->addWidget(m_modeControl);
    top->addStretch();
    top->addWidget(m_presetsControl);
    outer->addLayout(top);

    m_modePages = new QStackedWidget(view);
    m_modePages->setObjectName(QStringLiteral("modePages"));
    auto* tokensPage = new QWidget;
    auto* tokensForm = new QFormLayout(tokensPage);
    auto* formRow = new QHBoxLayout;
    m_tokenField = new AssetTokenField(tokensPage);
    m_tokenActionButton = new QToolButton(tokensPage);
    m_tokenActionButton->setObjectName(QStringLiteral("tokenActionButton"));
    m_tokenActionButton->setText(tr("Insert", "Change titles: insert token button"));
    m_tokenActionButton->setPopupMode(QToolButton::InstantPopup);
    formRow->addWidget(m_tokenField, 1);
    formRow->addWidget(m_tokenActionButton, 0, Qt::AlignTop);
    tokensForm->addRow(tr("Format:", "Change titles: format label"), formRow);
    m_customStringField = new QLineEdit(tokensPage);
    m_customStringField->setObjectName(QStringLiteral("customStringField"));
    tokensForm->addRow(tr("Custom Text:", "Change titles: custom text label"), m_customStringField);
    m_counterStartField = new WholeNumberField(tokensPage);
    m_counterStartField->setObjectName(QStringLiteral("counterStartField"));
    tokensForm->addRow(tr("Counter Start:", "Change titles: counter start label"), m_counterStartField);
    // The format page must be page 0 and the find page 1, since the mode's number is used as the
    // page index.
    m_modePages->addWidget(tokensPage);

    auto* findPage = new QWidget;
    auto* findForm = new QFormLayout(findPage);
    m_findField = new QLineEdit(findPage);
    m_findField->setObjectName(QStringLiteral("findField"));
    m_findLabel = new QLabel(tr("Find:", "Change titles: find label"), findPage);
    m_findLabel->setObjectName(QStringLiteral("findLabel"));
    findForm->addRow(m_findLabel, m_findField);
    m_replaceField = new QLineEdit(findPage);
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    findForm->addRow(tr("Replace with:", "Change titles: replace label"), m_replaceField);
    m_matchCaseCheckBox = new QCheckBox(tr("Match case", "Change titles: match case check box"), findPage);
    m_matchCaseCheckBox->setObjectName(QStringLiteral("matchCaseCheckBox"));
    findForm->addRow(QString(), m_matchCaseCheckBox);
    m_modePages->addWidget(findPage);
    outer->addWidget(m_modePages);

    auto* sample = new QGridLayout;
    m_previousButton = new QPushButton(QStringLiteral("◀"), view);
    m_previousButton->setObjectName(QStringLiteral("previousButton"));
    // Push buttons in a dialog are auto-default, so Return on a focused arrow would press the
    // arrow. With this off, Return is left to the dialog's default button.
    m_previousButton->setAutoDefault(false);
    m_nextButton = new QPushButton(QStringLiteral("▶"), view);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setAutoDefault(false);
    m_originalSampleLabel = new QLabel(view);
    m_originalSampleLabel->setObjectName(QStringLiteral("originalSampleLabel"));
    m_modifiedSampleLabel = new QLabel(view);
    m_modifiedSampleLabel->setObjectName(QStringLiteral("modifiedSampleLabel"));
    QFont bold = m_modifiedSampleLabel->font();
    bold.setBold(true);
    m_modifiedSampleLabel->setFont(bold);
    sample->addWidget(new QLabel(tr("Example:", "Change titles: sample original title label"), view), 0, 0);
    sample->addWidget(m_originalSampleLabel, 0, 1);
    sample->addWidget(new QLabel(tr("New title:", "Change titles: sample new title label"), view), 1, 0);
    sample->addWidget(m_modifiedSampleLabel, 1, 1);
    // Each arrow spans both rows of the grid, beside the example and the new title.
    sample->addWidget(m_previousButton, 0, 2, 2, 1);
    sample->addWidget(m_nextButton, 0, 3, 2, 1);
    sample->setColumnStretch(1, 1);
    outer->addLayout(sample);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, view);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    outer->addWidget(buttons);

    connect(save, &QAction::triggered, this, &RenameViewController::savePreset);
    connect(manage, &QAction::triggered, this, &RenameViewController::managePresets);
    connect(m_previousButton, &QPushButton::clicked, this, &RenameViewController::previousSample);
    connect(m_nextButton, &QPushButton::clicked, this, &RenameViewController::nextSample);
    connect(buttons, &QDialogButtonBox::accepted, this, &RenameViewController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &RenameViewController::cancel);
    return view;
}

void RenameViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_tokenFieldController = new AssetTokenFieldController(m_tokenField, this);
    m_tokenActionButton->setMenu(m_tokenFieldController->insertTokenMenu(AssetTokenFieldController::insertTokenNames(),
                                                                         m_tokenActionButton));
    // The mode is shown before observeTasks() connects the combo box, so this first setting does
    // not come back through setRenameMode().
    m_modeControl->setCurrentIndex(int(m_renameMode));
    m_modePages->setCurrentIndex(int(m_renameMode));
    const bool severalPhotos = m_assets.size() > 1;
    m_previousButton->setEnabled(severalPhotos);
    m_nextButton->setEnabled(severalPhotos);

    observeTasks();
    // Goes before showTaskValues(), which enables the custom text and counter fields from the
    // flags worked out here and shows the counter start that this call may reset.
    formatDidChange();
    showTaskValues();
    scheduleUpdateSampleNames();
    rebuildPresetMenu();
}

// Meant to run once per view: a second call would connect the lambdas again and handle each change
// twice. The controls must exist already, as must the token field controller.
void RenameViewController::observeTasks()
{
    TextTokenStringTask& tokens = textTokenStringTask();
    FindReplaceStringTask& find = findReplaceStringTask();
    for (auto signal : {&TextTokenStringTask::formatChanged, &TextTokenStringTask::customStringChanged,
                        &TextTokenStringTask::counterStartValueChanged})
        connect(&tokens, signal, this, [this] {
            scheduleUpdateSampleNames();
            showTaskValues();
        });
    // Qt calls slots in the order of their connection, so on a format change the lambda above runs
    // first and showTaskValues() still sees the old flags. formatDidChange() then works them out
    // anew and sets the enabled state of both fields itself.
    connect(&tokens, &TextTokenStringTask::formatChanged, this, &RenameViewController::formatDidChange);
    for (auto signal : {&FindReplaceStringTask::findStringChanged, &FindReplaceStringTask::replaceStringChanged,
                        &FindReplaceStringTask::matchCaseChanged})
        connect(&find, signal, this, &RenameViewController::scheduleUpdateSampleNames);

    // The controls write into the tasks as the user edits them.
    connect(m_modeControl, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { setRenameMode(index == 1 ? RenameMode::findReplace : RenameMode::textTokens); });
    // showTaskValues() also sets the token field. The m_showingTask check keeps a value that is
    // just being shown from being written back as if the user had typed it.
    connect(m_tokenFieldController, &AssetTokenFieldController::valueEdited, this, [this](const QVariantList& value) {
        if (!m_showingTask)
            textTokenStringTask().setFormat(TextTokenFormatTransformer::modelForm(value));
    });
    // textEdited reports typing but not setText(), so showing the task's text does not write it
    // back. The find and replace fields below depend on the same distinction.
    connect(m_customStringField, &QLineEdit::textEdited, this,
            [this](const QString& text) { textTokenStringTask().setCustomString(text); });
    // When the field holds no number there is nothing to pass as a start value, so the task's own
    // nil handling for that key decides what happens.
    connect(m_counterStartField, &WholeNumberField::valueEdited, this, [this](const std::optional<qint64>& value) {
        if (value)
            textTokenStringTask().setCounterStartValue(*value);
        else
            textTokenStringTask().setNilValueForKey(QStringLiteral("counterStartValue"));
    });
    connect(m_findField, &QLineEdit::textEdited, &find, &FindReplaceStringTask::setFindString);
    connect(m_replaceField, &QLineEdit::textEdited, &find, &FindReplaceStringTask::setReplaceString);
    // Unlike textEdited, toggled also fires when showTaskValues() sets the box. What it then
    // writes is the value just read from the task.
    connect(m_matchCaseCheckBox, &QCheckBox::toggled, &find, &FindReplaceStringTask::setMatchCase);
}

// Copies the tasks into the controls. m_showingTask blocks nested calls, which can arise when
// setting a control changes a task that reports back here. Most controls are set only where they
// differ, because setting the text of a line edit again would move its cursor.
void RenameViewController::showTaskValues()
{
    if (!isViewLoaded() || m_showingTask)
        return;
    m_showingTask = true;
    TextTokenStringTask& tokens = textTokenStringTask();
    const QVariantList formatValue = TextTokenFormatTransformer::tokenFieldForm(tokens.format());
    // A field in the middle of an edit is left alone, so the user's unfinished input is not
    // replaced. The counter start below is guarded by its focus for the same reason.
    if (m_tokenField->objectValue() != formatValue && !m_tokenField->isEditing())
        m_tokenField->setObjectValue(formatValue);
    if (m_customStringField->text() != tokens.customString())
        m_customStringField->setText(tokens.customString());
    const QString counterText = CounterStartValueNumberFormatter::stringForObjectValue(tokens.counterStartValue());
    if (!m_counterStartField->hasFocus() && m_counterStartField->text() != counterText)
        m_counterStartField->setAcceptedText(counterText);
    m_customStringField->setEnabled(m_hasCustomString);
    m_counterStartField->setEnabled(m_hasCounter);
    FindReplaceStringTask& find = findReplaceStringTask();
    if (m_findField->text() != find.findString())
        m_findField->setText(find.findString());
    if (m_replaceField->text() != find.replaceString())
        m_replaceField->setText(find.replaceString());
    m_matchCaseCheckBox->setChecked(find.matchCase());
    m_showingTask = false;
}

// Drops the computed titles at once, so the new title shows blank and not outdated until the timer
// fires. Call this after any change that affects the titles, including a change of mode.
void RenameViewController::scheduleUpdateSampleNames()
{
    m_modifiedSampleNames.reset();
    m_waitingForSampleName = true;
    updateSampleFields();
    // Restarting cancels the pending computation: any number of changes in one pass compute once.
    m_updateTimer->start();
}

// Computes the whole batch and not just the sample shown, so stepping through the samples
// afterwards is a lookup without a new computation.
void RenameViewController::updateSampleNames()
{
    m_modifiedSampleNames = computeTitles();
    updateSampleFields();
    emit sampleNamesUpdated();
}

// Also called before the view is loaded and while no titles are computed. The new title is then
// empty, as it is for a photo that has no entry in the result; m_waitingForSampleName tells the
// first case from the second.
void RenameViewController::updateSampleFields()
{
    const PHAssetPtr& sample = m_assets[size_t(m_sampleIndex)];
    m_originalSampleName = PHAssetExtension::cachedTitle(*sample).value_or(QString());
    m_modifiedSampleName.clear();
    if (m_modifiedSampleNames) {
        const auto entry = m_modifiedSampleNames->find(sample);
        if (entry != m_modifiedSampleNames->end())
            m_modifiedSampleName = entry->second;
    }
    m_waitingForSampleName = !m_modifiedSampleNames;
    // loadView() creates both labels together, so one check covers the two.
    if (m_originalSampleLabel) {
        m_originalSampleLabel->setText(m_originalSampleName);
        m_modifiedSampleLabel->setText(m_modifiedSampleName);
    }
}

void RenameViewController::formatDidChange()
{
    TextTokenStringTask& task = textTokenStringTask();
    m_hasCustomString = formatHolds(task.format(), {key(NamingStrings::customString.tokenName)});
    // The creation-date counter starts at the counter start too, so it counts as a counter.
    m_hasCounter = formatHolds(task.format(), {key(NamingStrings::counter.tokenName),
                                               key(NamingStrings::uniqueCounter.tokenName),
                                               key(NamingStrings::creationDateCounter.tokenName)});
    // Without a counter token the start goes back to 1. If the start is 5 and the user deletes the
    // last counter token, the 5 is gone, and a counter added later begins at 1 again.
    if (!m_hasCounter)
        task.setCounterStartValue(1);
    if (m_customStringField) {
        m_customStringField->setEnabled(m_hasCustomString);
        m_counterStartField->setEnabled(m_hasCounter);
    }
}

// The index is not checked here: it must lie between 0 and the number of photos minus one. The two
// callers below ensure this with their remainders.
void RenameViewController::setSampleIndex(qint64 index)
{
    m_sampleIndex = index;
    updateSampleFields();
}

void RenameViewController::previousSample()
{
    const qint64 count = qint64(m_assets.size());
    // Adding the count first keeps the left side from going negative, as the remainder of a
    // negative number in C++ is not positive. With 3 photos at index 0 this gives (3 + 0 - 1) % 3
    // = 2, the last photo.
    setSampleIndex((count + m_sampleIndex - 1) % count);
}

void RenameViewController::nextSample()
{
    // Wraps at the end: with 3 photos at index 2, 3 % 3 = 0 returns to the first.
    setSampleIndex((m_sampleIndex + 1) % qint64(m_assets.size()));
}

bool RenameViewController::validateMenuItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    if (action == "previousSample:" || action == "nextSample:")
        return m_assets.size() > 1;
    return true;
}

// Replaces the tagged items with the store's present list and leaves the other items where they
// are. Does nothing until loadView() has made the menu.
void RenameViewController::rebuildPresetMenu()
{
    if (!m_presetMenu)
        return;
    int insertAt = -1;
    const QList<QAction*> items = m_presetMenu->actions();
    // Walking backwards leaves insertAt at the lowest index of a removed item. What stands before
    // that index is not removed, so the position still holds in the shortened menu.
    for (int index = int(items.size()) - 1; index >= 0; --index)
        if (items[index]->property(tagProperty).toInt() == presetItemTag) {
            m_presetMenu->removeAction(items[index]);
            items[index]->deleteLater();
            insertAt = index;
        }
    // No preset item was there, as on the first build, so the presets start at the top. With
    // presets A and B, A goes in at 0 in front of the separator, which moves to 1, and B then goes
    // in at 1, again in front of it.
    if (insertAt < 0)
        insertAt = 0;
    for (const NamePresetPtr& preset : NamePresetManager::shared().store().presets.value_or(NamePresetList())) {
        // A preset without a name has no text for a menu item and is left out.
        if (!preset->name)
            continue;
        auto* item = new QAction(*preset->name, m_presetMenu);
        item->setProperty(tagProperty, presetItemTag);
        item->setData(QVariant::fromValue(preset));
        ActionRouter::setSelector(item, "loadPreset:");
        // The captured shared pointer keeps this preset alive as long as the item's connection,
        // even if the store replaces its list meanwhile.
        connect(item, &QAction::triggered, this, [this, preset] { loadPreset(preset); });
        const QList<QAction*> current = m_presetMenu->actions();
        m_presetMenu->insertAction(insertAt < current.size() ? current[insertAt] : nullptr, item);
        ++insertAt;
    }
}

// Changes the text token task but not the mode, so in find and replace mode the sample titles
// still come from the other task.
void RenameViewController::loadPreset(const NamePresetPtr& preset)
{
    textTokenStringTask().applyPreset(preset);
}

// Hands the editor an unnamed preset filled from the current format, custom text and counter
// start. Nothing is put into the store here.
void RenameViewController::savePreset()
{
    const TextTokenStringTask& task = textTokenStringTask();
    auto preset = std::make_shared<NamePreset>();
    preset->format = NamePreset::formatRecords(task.format());
    preset->customString = task.customString();
    preset->counterStart = task.counterStartValue();
    presentPresetsEditor(preset);
}

void RenameViewController::managePresets() { presentPresetsEditor(nullptr); }

void RenameViewController::presentPresetsEditor(NamePresetPtr newPreset)
{
    // The editor has no parent, so the closing callback must release it. It does so before looking
    // at self, because this controller may be gone by then.
    auto* editor = new RenamePresetsViewController(std::move(newPreset));
    QPointer<RenameViewController> self(this);
    QWidget* over = m_sheet ? static_cast<QWidget*>(m_sheet) : view()->window();
    editor->presentAsSheet(over, [self, editor] {
        editor->deleteLater();
        if (self)
            self->presetsEditorDidClose();
    });
}

// Runs after OK and Cancel alike. The editor works on copies, so the store may now hold another
// object for the preset in use; it is found by its uuid and applied again. If no stored preset has
// that uuid, the task stays as it is.
void RenameViewController::presetsEditorDidClose()
{
    rebuildPresetMenu();
    TextTokenStringTask& task = textTokenStringTask();
    if (!task.namePreset())
        return;
    const QString uuid = task.namePreset()->uuid();
    for (const NamePresetPtr& preset : NamePresetManager::shared().store().presets.value_or(NamePresetList()))
        if (preset->uuid() == uuid) {
            task.applyPreset(preset);
            return;
        }
}

void RenameViewController::cancel()
{
    if (m_sheet)
        m_sheet->reject();
}

// Computes from the task of the current mode. The cast is needed because the task accessors create
// their task on first use and so are not const. When `written` is given, it receives the photos
// that ok() passes on to applyTitles().
BatchTitleComputation::Titles RenameViewController::computeTitles(AssetList* written) const
{
    auto* self = const_cast<RenameViewController*>(this);
    const StringTask& task = m_renameMode == RenameMode::textTokens
        ? static_cast<const StringTask&>(self->textTokenStringTask())
        : static_cast<const StringTask&>(self->findReplaceStringTask());
    return BatchTitleComputation::computeTitles(task, m_assets, {}, written);
}

// Stores the mode and the task of that mode. Changes made in the other mode during this session
// are not stored, and its earlier saved task stays in the defaults.
void RenameViewController::saveSettings()
{
    m_defaults->setObject(qint64(m_renameMode), key(NamingStrings::renameModeKey));
    if (m_renameMode == RenameMode::findReplace)
        StringTaskDefaults::setEncodedFindReplaceTask(*m_defaults, findReplaceStringTask(),
                                                      key(NamingStrings::renameFindReplaceKey));
    else
        StringTaskDefaults::setEncodedTextTokenTask(*m_defaults, textTokenStringTask(),
                                                    key(NamingStrings::renameTextTokenKey));
}

// The order matters: finish the edit, store the settings, compute the titles, open the undo group,
// freeze the album if needed, write the titles. The sheet stays open until applyTitles() accepts
// it.
void RenameViewController::ok()
{
    Q_ASSERT(Dispatch::isMainThread());
    // Must come before the settings are stored and the titles computed, so that what the token
    // field reports at the end of its edit reaches the task in time.
    if (m_tokenField && m_tokenField->isEditing())
        m_tokenField->endEditing();
    saveSettings();
    AssetList written;
    // Fixed here, before an album is touched.
    const BatchTitleComputation::Titles titles = computeTitles(&written);
    // The album's freezing and the titles are one undo step.
    if (m_undoManager)
        m_undoManager->beginUndoGrouping();

    const auto collection = std::dynamic_pointer_cast<CollectionAssetCollection>(m_assetCollection);
    PHAssetCollectionPtr album = collection ? collection->collection() : nullptr;
    if (album) {
        // The sort key is read from a newly fetched album, as the one held by the collection may
        // be out of date. If the fetch finds nothing, the held one is used.
        const auto current = PhotoLibraryManager::refetchAssetCollections({album});
        if (!current.empty())
            album = current.front();
    }
    // Other sort orders do not depend on the titles and need no freeze. A non-null album implies a
    // non-null collection, which makes the last test valid.
    if (album && album->customSortKey() == PHAlbumSortKey::Title && !collection->fetchResult().isNull()) {
        QPointer<RenameViewController> self(this);
        QPointer<UndoManager> undoManager(m_undoManager);
        // The list and the titles are captured by value because ok() may have returned before the
        // completion runs. If the controller is gone by then, the titles are not written, but the
        // undo group opened above still has to be closed.
        freezeAlbumOrder(album, [self, undoManager, written, titles] {
            if (self)
                self->applyTitles(written, titles);
            else if (undoManager)
                undoManager->endUndoGrouping();
        });
        return;
    }
    applyTitles(written, titles);
}

void RenameViewController::freezeAlbumOrder(const PHAssetCollectionPtr& album, std::function<void()> completion)
{
    // The album's own order, sorted by title as it is shown, becomes its manual order in one change, so the new
    // titles do not re-sort it.
    const PHFetchResult<PHAsset> shown = PHAsset::fetchAssets(
        *album, PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(*album, PhotoLibraryManager::makeFetchOptions()));
    // The result and the error are dropped, so the completion runs for a failed change as well.
    // ok() depends on this to get its undo group closed.
    auto done = [completion = std::move(completion)](bool, const PHError&) { completion(); };
    // With no photo or one there is no order to preserve, so changing the sort key to manual is
    // enough.
    if (shown.count() < 2) {
        PhotoLibraryManager::setAlbumSortOrder(PHAlbumSortKey::Manual, false, album, m_undoManager, std::move(done));
        return;
    }
    PhotoLibraryManager::replaceAlbumAssets(shown, album, shown, PHAlbumSortKey::Manual, false, m_undoManager,
                                            std::move(done));
}

// The last step of OK, with or without a freeze before it. An empty list writes no titles and
// names no action, but still closes the undo group and accepts the sheet.
void RenameViewController::applyTitles(const AssetList& photos, const BatchTitleComputation::Titles& titles)
{
    UndoManager* undoManager = m_undoManager;
    if (!photos.empty()) {
        TitlesByAsset newTitles;
        // Each photo in the list needs an entry in the titles, since at() does not tolerate a
        // missing key. Both come from the same computeTitles() call. A photo listed twice ends up
        // as one entry.
        for (const PHAssetPtr& photo : photos)
            newTitles.insert_or_assign(photo, titles.at(photo));
        PhotoLibraryManager::setTitles(photos, newTitles, undoManager);
        if (undoManager && !undoManager->isUndoing() && !undoManager->isRedoing())
            undoManager->setActionName(tr("Change titles", "Undoable action: Change titles"));
    }
    // Closes the group begun in ok(), after the action name is set, so that the freeze and the
    // titles are undone together.
    if (undoManager)
        undoManager->endUndoGrouping();
    if (m_sheet)
        m_sheet->accept();
}

void RenameViewController::presentAsSheet(QWidget* window, UndoManager* undoManager, std::function<void()> didClose)
{
    m_undoManager = undoManager;
    m_didClose = std::move(didClose);
    QPointer<RenameViewController> self(this);
    m_sheet = presentViewAsSheet(view(), window, QStringLiteral("RenameSheet"),
                                 tr("Change Titles", "Change titles: window title"), QSize(600, 300), [self] {
                                     // The callback is moved out of the member before it is
                                     // called, so it runs at most once and may itself delete this
                                     // controller.
                                     if (self && self->m_didClose)
                                         std::exchange(self->m_didClose, {})();
                                 });
}
