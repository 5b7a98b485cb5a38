#pragma once

#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"
#include "naming/tasks/BatchTitleComputation.h"
#include "naming/tasks/FindReplaceStringTask.h"
#include "naming/tasks/TextTokenStringTask.h"
#include "naming/views/AssetTokenField.h"
#include "ui/base/ViewController.h"
#include "ui/controls/WholeNumberField.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

class AssetCollection;
class AssetTokenFieldController;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class ToolbarMenuControl;
class UndoManager;
class UserDefaults;

enum class RenameMode : qint64 { textTokens = 0, findReplace = 1 };

// The batch title-change sheet: new titles for the photos the viewer hands over, from a format of texts and tokens
// (loaded from or saved as a name preset) or by find and replace in the current titles. One sample photo shows its
// current and new title while the user edits; OK writes every title as one undoable change; Cancel changes nothing.
class RenameViewController : public ViewController {
    Q_OBJECT
public:
    // `assets` is never empty; `assetCollection` is the album collection the viewer shows, if any.
    RenameViewController(AssetList assets, std::shared_ptr<AssetCollection> assetCollection,
                         UserDefaults* defaults = nullptr, QObject* parent = nullptr);
    ~RenameViewController() override;

    // Shows the sheet window-modal over `window`; titles are written with `undoManager`; `didClose` runs once the
    // sheet closed (after OK or Cancel).
    void presentAsSheet(QWidget* window, UndoManager* undoManager, std::function<void()> didClose);
    QDialog* sheet() const { return m_sheet; }

    const AssetList& assets() const { return m_assets; }
    RenameMode renameMode() const { return m_renameMode; }
    void setRenameMode(RenameMode mode);
    TextTokenStringTask& textTokenStringTask();
    FindReplaceStringTask& findReplaceStringTask();
    bool hasCounter() const { return m_hasCounter; }
    bool hasCustomString() const { return m_hasCustomString; }
    qint64 sampleIndex() const { return m_sampleIndex; }
    const QString& originalSampleName() const { return m_originalSampleName; }
    const QString& modifiedSampleName() const { return m_modifiedSampleName; }
    bool waitingForSampleName() const { return m_waitingForSampleName; }
    QMenu* presetMenu() const { return m_presetMenu; }

    // The new title of every photo of the batch, as OK would write it.
    BatchTitleComputation::Titles computeTitles(AssetList* written = nullptr) const;

    void previousSample();
    void nextSample();
    void loadPreset(const NamePresetPtr& preset);
    void savePreset();
    void managePresets();
    void ok();
    void cancel();

signals:
    // The sample's new title was computed again (once per run-loop pass however many values changed).
    void sampleNamesUpdated();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool validateMenuItem(QAction* item) override;

private:
    void observeTasks();
    void scheduleUpdateSampleNames();
    void updateSampleNames();
    void updateSampleFields();
    void formatDidChange();
    void rebuildPresetMenu();
    void showTaskValues();
    void setSampleIndex(qint64 index);
    void presetsEditorDidClose();
    void presentPresetsEditor(NamePresetPtr newPreset);
    void saveSettings();
    void freezeAlbumOrder(const PHAssetCollectionPtr& album, std::function<void()> completion);
    void applyTitles(const AssetList& photos, const BatchTitleComputation::Titles& titles);

    AssetList m_assets;
    std::shared_ptr<AssetCollection> m_assetCollection;
    UserDefaults* m_defaults;
    std::unique_ptr<TextTokenStringTask> m_textTokenStringTask;
    std::unique_ptr<FindReplaceStringTask> m_findReplaceStringTask;
    RenameMode m_renameMode = RenameMode::textTokens;
    bool m_hasCounter = false;
    bool m_hasCustomString = false;
    qint64 m_sampleIndex = 0;
    QString m_originalSampleName;
    QString m_modifiedSampleName;
    bool m_waitingForSampleName = true;
    std::optional<BatchTitleComputation::Titles> m_modifiedSampleNames;

    QTimer* m_updateTimer = nullptr;
    bool m_showingTask = false;
    QPointer<QComboBox> m_modeControl;
    QPointer<QStackedWidget> m_modePages;
    QPointer<AssetTokenField> m_tokenField;
    QPointer<QToolButton> m_tokenActionButton;
    QPointer<ToolbarMenuControl> m_presetsControl;
    QPointer<QMenu> m_presetMenu;
    QPointer<QLineEdit> m_customStringField;
    QPointer<WholeNumberField> m_counterStartField;
    QPointer<QLineEdit> m_findField;
    QPointer<QLineEdit> m_replaceField;
    QPointer<QCheckBox> m_matchCaseCheckBox;
    QPointer<QLabel> m_originalSampleLabel;
    QPointer<QLabel> m_modifiedSampleLabel;
    QPointer<QPushButton> m_previousButton;
    QPointer<QPushButton> m_nextButton;
    QPointer<QLabel> m_methodLabel;
    QPointer<QLabel> m_findLabel;
    AssetTokenFieldController* m_tokenFieldController = nullptr;

    QPointer<UndoManager> m_undoManager;
    QPointer<QDialog> m_sheet;
    std::function<void()> m_didClose;
};
