#pragma once

#include "naming/presets/NamePreset.h"
#include "naming/views/AssetTokenField.h"
#include "ui/base/ViewController.h"
#include "ui/controls/WholeNumberField.h"
#include "ui/controls/ReorderListWidget.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class AssetTokenFieldController;
class QDialog;
class QLineEdit;
class QToolButton;
class QWidget;

// The name presets editor, a sheet: the presets by name (add, remove, rename in place, reorder by dragging) and the
// format, custom text and counter start of the selected one. It edits copies of the stored presets (with their
// identities): OK puts them into the store and writes the presets file; Cancel leaves store and file as they were.
class RenamePresetsViewController : public ViewController {
    Q_OBJECT
public:
    // `newNamePreset` is added at the end of the list (named "Untitled" when it has no name), selected and opened
    // for typing its name.
    explicit RenamePresetsViewController(NamePresetPtr newNamePreset, QObject* parent = nullptr);
    ~RenamePresetsViewController() override;

    const NamePresetList& namePresets() const { return m_namePresets; }

    // Shows the editor window-modal over `window`; `didClose` runs after OK or Cancel closed it.
    void presentAsSheet(QWidget* window, std::function<void()> didClose);
    QDialog* sheet() const { return m_sheet; }

    void add();
    void remove();
    void ok();
    void cancel();

    ReorderListWidget* tableView() const { return m_tableView; }
    AssetTokenField* tokenField() const { return m_tokenField; }
    AssetTokenFieldController* tokenFieldController() const { return m_tokenFieldController; }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void reloadTable();
    void editNameOfRow(int row);
    void selectionDidChange();
    NamePresetPtr selectedPreset() const;
    void endEditing();

    NamePresetPtr m_newNamePreset;
    NamePresetList m_namePresets;
    QPointer<ReorderListWidget> m_tableView;
    QPointer<AssetTokenField> m_tokenField;
    QPointer<QToolButton> m_tokenActionButton;
    QPointer<QLineEdit> m_customStringField;
    QPointer<WholeNumberField> m_counterStartField;
    AssetTokenFieldController* m_tokenFieldController = nullptr;
    QPointer<QDialog> m_sheet;
    std::function<void()> m_didClose;
};
