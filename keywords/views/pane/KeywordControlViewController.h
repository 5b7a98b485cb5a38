#pragma once

#include "keywords/palettes/KeywordPalette.h"
#include "keywords/views/pane/KeywordPaletteLayout.h"
#include "keywords/views/pane/KeywordPaletteRules.h"
#include "ui/presentation/ControlViewController.h"

#include <QHash>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KeywordPaletteCollectionView;
class KeywordPaletteKeywordViewItem;
class KeywordPaletteMenuViewItem;
class KeywordPaletteTextFieldViewItem;
class KeywordPaletteButton;
class QKeyEvent;
class QScrollArea;
class UndoManager;

// The keyword palette pane below the viewer's photos: one button per keyword of the chosen palette, showing
// whether the selected photos all, some or none carry it; a click adds the keyword (Shift: removes it), and so do
// Alt+1 to Alt+8 for the first eight buttons (with Shift: remove). Left of the buttons, the typed entry and the
// palette pop-up. Counting runs off the main thread; a result for photos no longer shown is dropped.
class KeywordControlViewController : public ControlViewController {
    Q_OBJECT
public:
    explicit KeywordControlViewController(QObject* parent = nullptr);
    ~KeywordControlViewController() override;

    const KeywordPalettePtr& keywordPalette() const { return m_keywordPalette; }
    // Stores the palette and remembers its identifier under "keywordPaletteUuid" (none removes it); no reload.
    void setKeywordPalette(const KeywordPalettePtr& palette);
    void reloadKeepingFirstResponder();

    void addKeyword(const QString& title, bool byKeyEquivalent);
    void removeKeyword(const QString& title, bool byKeyEquivalent);

    // How a change made by a key equivalent is announced (the viewer's notice); may be called on any thread.
    using ChangeNotice = std::function<void(const QString& title, bool added, qsizetype count)>;
    void setChangeNotice(ChangeNotice notice) { m_changeNotice = std::move(notice); }

    const QHash<QString, qsizetype>& keywordCounts() const { return m_keywordCounts; }
    // The main-thread half of counting: shows the counts for the photos given now (the buttons follow when they
    // differ from those shown).
    void applyKeywordCounts(const QHash<QString, qsizetype>& counts);
    // The same for a large selection: each keyword title some photo carries, and whether every photo carries it.
    const std::optional<QHash<QString, bool>>& keywordUses() const { return m_keywordUses; }
    void applyKeywordUses(const QHash<QString, bool>& uses);
    // Counting results applied so far (tests wait on it).
    int appliedCountCount() const { return m_appliedCounts; }

    // --- the shown items, for tests and the look
    QScrollArea* scrollView() const;
    KeywordPaletteCollectionView* collectionView() const;
    KeywordPaletteTextFieldViewItem* textFieldItem() const;
    KeywordPaletteMenuViewItem* menuItem() const;
    const std::vector<KeywordPaletteKeywordViewItem*>& keywordItems() const { return m_keywordItems; }
    const KeywordPaletteLayout& layout() const { return m_layout; }
    // The width a keyword item asks for: its button's fitting width, at least 50, at most the view's width − 20.
    double keywordItemWidth(int item);

signals:
    void keywordCountsChanged();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void assetsDidSet() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadData();
    void relayout();
    void updateKeywordCounts();
    void configureKeywordItem(KeywordPaletteKeywordViewItem* item, int index);
    void toggleKeyword(const QString& keyword, bool remove, bool byKeyEquivalent);
    void addTypedKeywords(const QStringList& titles, bool remove);
    void showShortcuts(Qt::KeyboardModifiers modifiers);
    bool performKeyEquivalent(const QKeyEvent& event);
    UndoManager* windowUndoManager() const;
    qsizetype selectedCount() const;

    KeywordPalettePtr m_keywordPalette;
    QHash<QString, qsizetype> m_keywordCounts;
    // Instead of counts, for a large selection.
    std::optional<QHash<QString, bool>> m_keywordUses;
    quint64 m_countGeneration = 0;
    std::shared_ptr<std::atomic<bool>> m_gone = std::make_shared<std::atomic<bool>>(false);
    int m_appliedCounts = 0;
    ChangeNotice m_changeNotice;
    KeywordPaletteLayout m_layout;
    QPointer<QScrollArea> m_scrollView;
    QPointer<KeywordPaletteCollectionView> m_collectionView;
    QPointer<KeywordPaletteTextFieldViewItem> m_textFieldItem;
    QPointer<KeywordPaletteMenuViewItem> m_menuItem;
    std::vector<KeywordPaletteKeywordViewItem*> m_keywordItems;
    KeywordPaletteButton* m_sizingButton = nullptr;
    Qt::KeyboardModifiers m_heldModifiers;
};
