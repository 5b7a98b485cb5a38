#pragma once

#include "keywords/palettes/KeywordPalette.h"
#include "ui/base/ViewController.h"

#include <QPointer>

#include <functional>

class KeywordPaletteTableController;
class ReorderListWidget;
class QDialog;
class QPushButton;
class QSegmentedControl;

// The palettes editor, a sheet over the main window: the list of palettes (add, remove, rename in place, reorder by
// dragging) and the keywords of the selected one. It edits copies: OK writes them all to the palettes file and
// closes; Cancel closes and leaves palettes and file as they were. A save that fails says so and keeps the sheet.
class KeywordPalettesViewController : public ViewController {
    Q_OBJECT
public:
    // `palette` is shown first (added at the end, named "Untitled", when it is not stored); none: the first.
    explicit KeywordPalettesViewController(KeywordPalettePtr palette, QObject* parent = nullptr);
    ~KeywordPalettesViewController() override;

    // The palette handed in, then the first selected one (none while nothing is selected) once the user changed the
    // selection.
    const KeywordPalettePtr& keywordPalette() const { return m_keywordPalette; }
    const KeywordPaletteList& keywordPalettes() const { return m_keywordPalettes; }

    // Shows the editor window-modal over `window`; `didClose` runs after OK or Cancel closed it.
    void presentAsSheet(QWidget* window, std::function<void()> didClose);
    QDialog* sheet() const;

    void add();
    void remove();
    void ok();
    void cancel();

    // How the failed-save alert is shown (message, informative); tests answer it.
    using SaveFailedAlert = std::function<void(QWidget* parent, const QString& message, const QString& informative)>;
    static void setSaveFailedAlert(SaveFailedAlert alert);

    ReorderListWidget* tableView() const;
    KeywordPaletteTableController* keywordPaletteTableController() const { return m_tableController; }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void reloadTable();
    void selectRowAndEdit(int row, bool edit);
    void selectionDidChange();
    void nameEdited(int row, const QString& name);
    bool endEditing();
    KeywordPalettePtr selectedPalette() const;

    KeywordPalettePtr m_keywordPalette;
    KeywordPaletteList m_keywordPalettes;
    QPointer<ReorderListWidget> m_tableView;
    KeywordPaletteTableController* m_tableController = nullptr;
    QPointer<QDialog> m_sheet;
    std::function<void()> m_didClose;
    bool m_loading = false;
};
