/*
 * Shows the chosen palette as a row of keyword buttons and keeps them in step with the selected
 * photos. New photos clear the old marks at once, start a count off the main thread and bring the
 * result back to the main thread, where it is stored and the buttons are reloaded. Counts and uses
 * exclude each other: storing one clears the other. A reload first fits the number of items to the
 * palette, then fills them, then lays them out. Changes go to the photo library with the window's
 * undo manager, and an application-wide event filter supplies the keys.
 */
#include "keywords/views/pane/KeywordControlViewController.h"

#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/views/pane/KeywordCounting.h"
#include "keywords/views/pane/KeywordPaletteButton.h"
#include "keywords/views/pane/KeywordPaletteCollectionView.h"
#include "keywords/views/pane/KeywordPaletteKeywordViewItem.h"
#include "keywords/views/pane/KeywordPaletteMenuViewItem.h"
#include "keywords/views/pane/KeywordPaletteTextFieldViewItem.h"

#include "ui/base/MorvaneDefaults.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The modifiers followed while held. Others, such as the keypad flag, are masked out and do not
// affect the shortcuts shown.
constexpr Qt::KeyboardModifiers kModifierBits =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Gives NoModifier, which is zero, for an ordinary key, so the caller can use the result as the
// test for a modifier key.
Qt::KeyboardModifiers modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Qt::MetaModifier;
    default: return Qt::NoModifier;
    }
}

// The scroll area tells its owner when its width changes, so the layout can follow.
class PaletteScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // May stay empty; it is tested before each call.
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class goes first, so the owner is told once the scroll area has handled its new
        // size.
        QScrollArea::resizeEvent(event);
        if (resized)
            resized();
    }
};

} // namespace

KeywordControlViewController::KeywordControlViewController(QObject* parent) : ControlViewController(parent)
{
    setObjectName(QStringLiteral("KeywordControlViewController"));
    setPosition(ControlViewPosition::Bottom);
    // Whether the items are enabled depends on this property. Before the view is loaded there are
    // no items to update.
    connect(this, &ControlViewController::acceptsAssetAttributesChanged, this, [this] {
        if (isViewLoaded())
            reloadKeepingFirstResponder();
    });
}

KeywordControlViewController::~KeywordControlViewController()
{
    // A count running on another thread shares ownership of this flag, so it can still read it
    // after the pane is gone and stop.
    m_gone->store(true);
    qApp->removeEventFilter(this);
}

QWidget* KeywordControlViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("KeywordControlView"));
    auto* box = new QVBoxLayout(view);
    box->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new PaletteScrollArea(view);
    scroll->setObjectName(QStringLiteral("scrollView"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The collection view gets its size from relayout(), so the scroll area must not resize it.
    scroll->setWidgetResizable(false);
    // The layout decides whether a new width matters. Otherwise a height that differs from the
    // content's also calls for a layout. The pointer is tested because a resize could arrive
    // before it is assigned below.
    scroll->resized = [this] {
        if (m_scrollView && m_layout.shouldInvalidateForBoundsWidth(m_scrollView->viewport()->width()))
            relayout();
        else if (m_scrollView && m_layout.contentSize().height() != m_scrollView->viewport()->height())
            relayout();
    };
    m_scrollView = scroll;
    m_collectionView = new KeywordPaletteCollectionView;
    scroll->setWidget(m_collectionView);
    box->addWidget(scroll);
    view->setMinimumHeight(90);
    view->setMaximumHeight(160);
    return view;
}

void KeywordControlViewController::viewDidLoad()
{
    ControlViewController::viewDidLoad();
    // Never shown: it is given each keyword's text in turn to measure the width, so the visible
    // buttons are left alone.
    m_sizingButton = new KeywordPaletteButton(view());
    m_sizingButton->hide();
    m_textFieldItem = new KeywordPaletteTextFieldViewItem(m_collectionView);
    connect(m_textFieldItem, &KeywordPaletteTextFieldViewItem::addKeywordAction, this,
            &KeywordControlViewController::addTypedKeywords);
    m_menuItem = new KeywordPaletteMenuViewItem(m_collectionView);
    // Storing a palette does not refresh the pane, so the reload has to follow.
    connect(m_menuItem, &KeywordPaletteMenuViewItem::paletteChosen, this, [this](const KeywordPalettePtr& palette) {
        setKeywordPalette(palette);
        reloadKeepingFirstResponder();
    });

    // The palette shown last time, else the first one.
    const KeywordPaletteList& palettes = m_menuItem->palettes();
    KeywordPalettePtr chosen;
    if (const std::optional<QString> uuid = MorvaneDefaults::standard().keywordPaletteUuid())
        for (const KeywordPalettePtr& palette : palettes)
            if (palette->uuid() == *uuid) {
                chosen = palette;
                break;
            }
    if (!chosen && !palettes.isEmpty())
        chosen = palettes.first();
    // Storing the choice also rewrites the default, so an identifier that matched no palette is
    // replaced by the first palette's, or removed when there are none.
    setKeywordPalette(chosen);
    // Installed on the application because keys go to whichever widget has the focus, often
    // outside this pane. The items exist by now, so the filter can reach them.
    qApp->installEventFilter(this);
    reloadData();
}

void KeywordControlViewController::setKeywordPalette(const KeywordPalettePtr& palette)
{
    m_keywordPalette = palette;
    MorvaneDefaults::standard().setKeywordPaletteUuid(palette ? std::optional<QString>(palette->uuid()) : std::nullopt);
}

// No selection counts as zero photos, which disables the buttons and the typed entry.
qsizetype KeywordControlViewController::selectedCount() const
{
    return selection() ? qsizetype(selection()->count()) : 0;
}

void KeywordControlViewController::reloadKeepingFirstResponder()
{
    if (!m_collectionView)
        return;
    QWidget* window = m_collectionView->window();
    // A reload may delete the focused item or disable it, and disabling makes Qt move the focus
    // on. The QPointer turns null if the widget is deleted. In a hidden window no focus is noted
    // or restored.
    QPointer<QWidget> focus = window && window->isVisible() ? window->focusWidget() : nullptr;
    reloadData();
    if (focus && focus->window() == m_collectionView->window() && !focus->hasFocus())
        focus->setFocus(Qt::OtherFocusReason);
}

void KeywordControlViewController::reloadData()
{
    if (!m_collectionView)
        return;
    const qsizetype n = selectedCount();
    m_textFieldItem->setItemEnabled(n > 0 && acceptsAssetAttributes());
    m_menuItem->setKeywordPalette(m_keywordPalette);
    const QStringList keywords = m_keywordPalette ? m_keywordPalette->keywords().value_or(QStringList()) : QStringList();
    // Items are kept and given new keywords; only a change in number makes or drops widgets.
    while (m_keywordItems.size() > size_t(keywords.size())) {
        delete m_keywordItems.back();
        m_keywordItems.pop_back();
    }
    while (m_keywordItems.size() < size_t(keywords.size())) {
        auto* item = new KeywordPaletteKeywordViewItem(m_collectionView);
        connect(item, &KeywordPaletteKeywordViewItem::toggleKeywordAction, this,
                &KeywordControlViewController::toggleKeyword);
        m_keywordItems.push_back(item);
    }
    for (int i = 0; i < keywords.size(); ++i)
        configureKeywordItem(m_keywordItems[size_t(i)], i);
    relayout();
}

// Needs a palette and an index within its keywords; reloadData calls it only for keywords it has
// just read.
void KeywordControlViewController::configureKeywordItem(KeywordPaletteKeywordViewItem* item, int index)
{
    const QStringList keywords = m_keywordPalette->keywords().value_or(QStringList());
    const QString& title = keywords.at(index);
    const qsizetype n = selectedCount();
    item->setIndexPath(index);
    item->setKeyword(title);
    item->setItemEnabled(n > 0 && acceptsAssetAttributes());
    // Uses already say whether every photo carries a title. Counts do not, so they are judged
    // against the number of selected photos.
    item->setKeywordState(m_keywordUses ? KeywordPaletteRules::keywordState(*m_keywordUses, title)
                                        : KeywordPaletteRules::keywordState(m_keywordCounts, title, n));
    // An item made while a modifier is held shows its shortcut like the others.
    item->showShortcutForModifiers(m_heldModifiers);
    item->show();
}

double KeywordControlViewController::keywordItemWidth(int item)
{
    const QStringList keywords = m_keywordPalette ? m_keywordPalette->keywords().value_or(QStringList()) : QStringList();
    if (!m_sizingButton || item < 0 || item >= keywords.size())
        return 0;
    m_sizingButton->setText(keywords.at(item));
    const double fitting = m_sizingButton->sizeHint().width();
    const double widest = (m_collectionView ? m_collectionView->width() : 0) - 20;
    // In a view 300 wide the limit is 280: a fitting width of 30 becomes 50, 120 stays and 400
    // becomes 280. The limit is applied last, so in a view 60 wide the result is 40, below the
    // usual minimum.
    return std::min(widest, std::max(50.0, fitting));
}

void KeywordControlViewController::relayout()
{
    if (!m_scrollView || !m_collectionView)
        return;
    KeywordPaletteLayout::Input input;
    input.scrollViewSize = m_scrollView->viewport()->size();
    input.keywordCount = int(m_keywordItems.size());
    input.itemWidth = [this](int item) { return keywordItemWidth(item); };
    // The content size and all frames read below come from this call, so it has to run first.
    m_layout.prepare(input);
    const QSizeF content = m_layout.contentSize();
    m_collectionView->setFixedSize(content.toSize());
    // The first frame belongs to the typed entry and the second to the palette menu.
    const std::vector<QRectF>& controls = m_layout.controlItemFrames();
    m_textFieldItem->setGeometry(controls[0].toRect());
    m_menuItem->setGeometry(controls[1].toRect());
    const std::vector<QRectF>& frames = m_layout.keywordItemFrames();
    // Stops at the shorter of the two lists, so an item without a frame keeps its old place.
    for (size_t i = 0; i < m_keywordItems.size() && i < frames.size(); ++i)
        m_keywordItems[i]->setGeometry(frames[i].toRect());
}

void KeywordControlViewController::assetsDidSet() { updateKeywordCounts(); }

void KeywordControlViewController::updateKeywordCounts()
{
    // Read before the clearing below, which would lose the answer.
    const bool hadCounts = !m_keywordCounts.isEmpty() || m_keywordUses;
    m_keywordCounts.clear();
    m_keywordUses.reset();
    // Raised even when nothing is selected, so a count still running for the earlier photos is
    // dropped as well.
    const quint64 generation = ++m_countGeneration;
    if (hadCounts || isViewLoaded())
        reloadKeepingFirstResponder();
    if (!selection())
        return;
    // The pointer to the pane is tested only on the main thread, where the pane lives. The
    // background work looks at the shared flag instead.
    QPointer<KeywordControlViewController> self(this);
    const std::shared_ptr<std::atomic<bool>> gone = m_gone;
    if (hasLargeSelection()) {
        // Which keywords some or every photo carries, from the keyword index over the selection's rows: no photo
        // object is made.
        Dispatch::runOnGlobal([self, gone, subset = selection()->subset(), generation] {
            if (gone->load())
                return;
            const std::optional<std::vector<PHAssetSubset::KeywordUse>> read = subset.keywordUses();
            QHash<QString, bool> uses;
            // A failed read gives an empty table, so no keyword is marked as carried.
            for (const PHAssetSubset::KeywordUse& use : read.value_or(std::vector<PHAssetSubset::KeywordUse>()))
                uses.insert(use.title, use.carriedByAll);
            Dispatch::runOnMain([self, generation, uses = std::move(uses)] {
                // If the photos change twice, the first count may carry generation 4 while the
                // pane is at 5. Its result is then ignored, whichever finishes first.
                if (!self || self->m_countGeneration != generation || !self->selection())
                    return;
                self->applyKeywordUses(uses);
            });
        });
        return;
    }
    // A copy, so the count keeps its own list when the pane is given other photos.
    const AssetList photos = *assets();
    Dispatch::runOnGlobal([self, gone, photos, generation] {
        QHash<QString, qsizetype> counts = countKeywordTitles(photos, gone.get());
        // Tested again after counting, since the pane may have gone in the meantime.
        if (gone->load())
            return;
        Dispatch::runOnMain([self, generation, counts = std::move(counts)] {
            // Dropped when the pane went away or was given other photos meanwhile.
            if (!self || self->m_countGeneration != generation || !self->assets())
                return;
            self->applyKeywordCounts(counts);
        });
    });
}

void KeywordControlViewController::applyKeywordCounts(const QHash<QString, qsizetype>& counts)
{
    // Raised for every result, even one equal to what is shown, so that someone waiting for a
    // count is not left waiting.
    ++m_appliedCounts;
    // Equal counts need no reload, unless the buttons still show uses from a large selection.
    if (counts != m_keywordCounts || m_keywordUses) {
        m_keywordCounts = counts;
        m_keywordUses.reset();
        reloadKeepingFirstResponder();
    }
    emit keywordCountsChanged();
}

void KeywordControlViewController::applyKeywordUses(const QHash<QString, bool>& uses)
{
    ++m_appliedCounts;
    // An unset value differs from every table, even an empty one, so the first result after a
    // change of photos always reloads.
    if (uses != m_keywordUses) {
        m_keywordCounts.clear();
        m_keywordUses = uses;
        reloadKeepingFirstResponder();
    }
    emit keywordCountsChanged();
}

UndoManager* KeywordControlViewController::windowUndoManager() const
{
    // Every window that edits keeps its undo manager as a direct child.
    QWidget* window = isViewLoaded() ? const_cast<KeywordControlViewController*>(this)->view()->window() : nullptr;
    return window ? window->findChild<UndoManager*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The one check of the collection's rule for clicks, as addKeyword and removeKeyword test only
// that there are assets.
void KeywordControlViewController::toggleKeyword(const QString& keyword, bool remove, bool byKeyEquivalent)
{
    if (!acceptsAssetAttributes())
        return;
    if (remove)
        removeKeyword(keyword, byKeyEquivalent);
    else
        addKeyword(keyword, byKeyEquivalent);
}

void KeywordControlViewController::addKeyword(const QString& title, bool byKeyEquivalent)
{
    if (!assets())
        return;
    QPointer<KeywordControlViewController> self(this);
    // Copied into the callback, which therefore needs nothing from the pane when the change
    // finishes later. For a click it stays empty and nothing is announced.
    ChangeNotice notice = byKeyEquivalent ? m_changeNotice : ChangeNotice();
    PhotoLibraryManager::addKeywordToAssets(title, *assets(), windowUndoManager(),
                                            [notice](bool added, const QString& changedTitle, qsizetype changed) {
                                                if (notice)
                                                    notice(changedTitle, added, changed);
                                            });
}

void KeywordControlViewController::removeKeyword(const QString& title, bool byKeyEquivalent)
{
    if (!assets())
        return;
    // As in addKeyword, only a change made by key is announced, through a copy of the notice.
    ChangeNotice notice = byKeyEquivalent ? m_changeNotice : ChangeNotice();
    PhotoLibraryManager::removeKeywordFromAssets(title, *assets(), false, windowUndoManager(),
                                                 [notice](bool added, const QString& changedTitle,
                                                          qsizetype changed) {
                                                     if (notice)
                                                         notice(changedTitle, added, changed);
                                                 });
}

void KeywordControlViewController::addTypedKeywords(const QStringList& titles, bool remove)
{
    // Typed entry follows the same rule as the buttons: nothing in a collection that takes no attributes.
    if (!assets() || !acceptsAssetAttributes())
        return;
    UndoManager* undoManager = windowUndoManager();
    if (remove) {
        PhotoLibraryManager::removeKeywordTitles(titles, *assets(), undoManager);
        return;
    }
    // A set, so a title typed twice counts once. With "a", "b", "a" and three photos, each of the
    // three entries holds "a" and "b", and all go to the library in one call.
    const QSet<QString> set(titles.begin(), titles.end());
    PhotoLibraryManager::KeywordTitlesByAsset byAsset;
    for (const PHAssetPtr& asset : *assets())
        byAsset[asset] = set;
    PhotoLibraryManager::addKeywords(byAsset, undoManager);
}

void KeywordControlViewController::showShortcuts(Qt::KeyboardModifiers modifiers)
{
    // Remembered so that later reloads give new items the same state.
    m_heldModifiers = modifiers;
    for (KeywordPaletteKeywordViewItem* item : m_keywordItems)
        item->showShortcutForModifiers(modifiers);
}

// Asks the items in palette order and stops at the first that takes the key, so one press triggers
// at most one button.
bool KeywordControlViewController::performKeyEquivalent(const QKeyEvent& event)
{
    for (KeywordPaletteKeywordViewItem* item : m_keywordItems)
        if (item->keywordButton()->performKeyEquivalent(event))
            return true;
    return false;
}

// Returns true only for a key press a button has taken. Everything else goes on to its receiver,
// including the modifier keys noted here.
bool KeywordControlViewController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Handled before the widget test, because a change of application state is sent to the
    // application object, which is no widget.
    if (type == QEvent::ApplicationStateChange || type == QEvent::WindowDeactivate) {
        // A modifier released while another window had the keys is never seen: start over.
        if (m_heldModifiers)
            showShortcuts(Qt::NoModifier);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // The filter sees the events of the whole application. Only widgets in this pane's window
    // count, and only while the pane is visible.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isViewLoaded() || !view()->isVisible() || widget->window() != view()->window())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (const Qt::KeyboardModifiers modifier = modifierOfKey(key->key())) {
        Qt::KeyboardModifiers held = key->modifiers() & kModifierBits;
        // The event's own modifiers may leave out the key being pressed or still include the one
        // being released, so that key is added or removed by hand. With Shift held, pressing Alt
        // gives Shift and Alt, and releasing it gives Shift again.
        held = type == QEvent::KeyPress ? held | modifier : held & ~modifier;
        if (held != m_heldModifiers)
            showShortcuts(held);
        return false;
    }
    // Repeats are left out, so holding a shortcut down changes the photos once.
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && performKeyEquivalent(*key)) {
        key->accept();
        return true;
    }
    return false;
}

// This and the three getters below give null until the view is loaded, and again once the widget
// is destroyed.
QScrollArea* KeywordControlViewController::scrollView() const { return m_scrollView; }

KeywordPaletteCollectionView* KeywordControlViewController::collectionView() const { return m_collectionView; }

KeywordPaletteTextFieldViewItem* KeywordControlViewController::textFieldItem() const { return m_textFieldItem; }

KeywordPaletteMenuViewItem* KeywordControlViewController::menuItem() const { return m_menuItem; }
