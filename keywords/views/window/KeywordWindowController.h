#pragma once

#include "ui/base/Alert.h"
#include "platform/actions/Responder.h"
#include "platform/photos/PHKeyword.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class LibraryKeywordsFollower;
class QCheckBox;
class QTableWidget;
class QToolButton;
class QWidget;
class UndoManager;

// The keyword window: every keyword of the library with its one-character shortcut, sorted by title; create
// ("untitled", "untitled-1", …), delete (asking first when photos carry them), rename (refusing a title another
// keyword has, or a blank one), assign or clear shortcuts (offering to move one another keyword holds), and the
// switch of the keyword hot keys. Its changes are undone on its own undo stack, which the Edit menu uses while the
// window is active. One for the life of the application; the window is made when first shown.
class KeywordWindowController : public QObject, public Responder {
    Q_OBJECT
public:
    explicit KeywordWindowController(QObject* parent = nullptr);
    ~KeywordWindowController() override;

    // Makes the window on first use, then brings it to the front.
    void showWindow();
    QWidget* window() const;
    bool isWindowLoaded() const { return !m_window.isNull(); }
    UndoManager* windowUndoManager() const { return m_undoManager; }

    bool keywordHotKeysEnabled() const { return m_keywordHotKeysEnabled; }
    // Stores the flag and writes "keywordHotKeysEnabled".
    void setKeywordHotKeysEnabled(bool enabled);

    // The keywords in the table's order (sorted by title).
    const std::vector<PHKeywordPtr>& arrangedKeywords() const { return m_arranged; }
    QTableWidget* tableView() const;

    void createAction();
    void deleteAction();
    void renameAction();
    void shortcutAction();

    // How the window's alerts run (the shell gives the modal one); the answer is the index of the button pressed,
    // -1 without a runner.
    void setAlertRunner(AlertRunner runner) { m_runAlert = std::move(runner); }

    bool validateMenuItem(QAction* item) override;
    bool validateUserInterfaceItem(QAction* item) override;

signals:
    void keywordHotKeysEnabledChanged(bool enabled);
    // A reload of the table finished (tests wait on it).
    void reloaded();

private:
    void loadWindow();
    void reload();
    void editTitle(int row, const QString& typed);
    void editShortcut(int row, const QString& typed);
    void selectAndEditTitle(const QString& title);
    void updateDeleteEnabled();
    std::vector<int> selectedRows() const;
    PHKeywordPtr keywordAt(int row) const;
    int runAlert(const Alert& alert) const;

    QPointer<QWidget> m_window;
    QPointer<QTableWidget> m_tableView;
    QPointer<QToolButton> m_createButton;
    QPointer<QToolButton> m_deleteButton;
    QPointer<QCheckBox> m_hotKeysCheckBox;
    UndoManager* m_undoManager = nullptr;
    LibraryKeywordsFollower* m_follower = nullptr;
    std::vector<PHKeywordPtr> m_arranged;
    std::optional<QString> m_keywordTitleToEdit;
    bool m_keywordHotKeysEnabled = false;
    bool m_reloading = false;
    AlertRunner m_runAlert;
};
