/*
 * Fills a combo box with the stored palettes and announces the user's choice through
 * paletteChosen. Choices arrive from the combo box, from an application-wide key filter and from
 * the editor when it closes. The first two go through selectPalette, which only emits; the shown
 * palette itself changes in setKeywordPalette. The combo box rows and m_palettes share one order,
 * so a row index is also a list index.
 */
#include "keywords/views/pane/KeywordPaletteMenuViewItem.h"

#include "keywords/views/editor/KeywordPalettesViewController.h"
#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/views/pane/KeywordPaletteRules.h"
#include "ui/controls/ActionButton.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>

KeywordPaletteMenuViewItem::KeywordPaletteMenuViewItem(QWidget* parent)
    : QWidget(parent), m_menuButton(new QComboBox(this)), m_manageButton(new ActionButton(this))
{
    setObjectName(QStringLiteral("KeywordPaletteMenuViewItem"));
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_manageButton->setObjectName(QStringLiteral("manageButton"));
    m_manageButton->setIcon(QIcon(QStringLiteral(":/icons/gearshape.svg")));
    m_manageButton->setToolTip(tr("Manage Keyword Palettes…", "Keyword palette: manage button tool tip"));
    m_manageButton->setFlat(true);
    // activated fires only for a choice by the user, so setting the index from code does not
    // announce a palette.
    connect(m_menuButton, qOverload<int>(&QComboBox::activated), this, &KeywordPaletteMenuViewItem::selectPalette);
    connect(m_manageButton, &QPushButton::clicked, this, &KeywordPaletteMenuViewItem::managePalettes);
    // Seen before any widget of the window, so the palette keys work wherever the focus is.
    qApp->installEventFilter(this);
    reloadPalettes();
}

KeywordPaletteMenuViewItem::~KeywordPaletteMenuViewItem() { qApp->removeEventFilter(this); }

void KeywordPaletteMenuViewItem::reloadPalettes()
{
    const KeywordPaletteStorePtr store = KeywordPaletteManager::shared().loadPaletteStore();
    // A missing store or a store without a list gives an empty pop-up.
    m_palettes = store && store->palettes ? *store->palettes : KeywordPaletteList();
    const QSignalBlocker blocker(m_menuButton);
    m_menuButton->clear();
    for (const KeywordPalettePtr& palette : std::as_const(m_palettes))
        m_menuButton->addItem(palette->name().value_or(QString()), palette->uuid());
    // Filling the combo box makes its first row current, so the former palette has to be looked up
    // again by uuid, or the selection cleared.
    setKeywordPalette(m_keywordPalette);
}

void KeywordPaletteMenuViewItem::setKeywordPalette(const KeywordPalettePtr& palette)
{
    m_keywordPalette = palette;
    const QSignalBlocker blocker(m_menuButton);
    m_menuButton->setCurrentIndex(palette ? m_menuButton->findData(palette->uuid()) : -1);
}

void KeywordPaletteMenuViewItem::selectPalette(int index)
{
    // The combo box uses -1 for no selection.
    if (index < 0 || index >= m_palettes.size())
        return;
    emit paletteChosen(m_palettes.at(index));
}

void KeywordPaletteMenuViewItem::managePalettes()
{
    auto* editor = new KeywordPalettesViewController(m_keywordPalette);
    // The item may be destroyed while the sheet is open; the callback then skips it but still
    // disposes of the editor.
    QPointer<KeywordPaletteMenuViewItem> self(this);
    editor->presentAsSheet(window(), [self, editor] {
        if (self)
            self->editorDidClose(editor->keywordPalette());
        // Deferred deletion keeps the editor alive until this callback has returned, even if the
        // editor itself is the caller.
        editor->deleteLater();
    });
}

void KeywordPaletteMenuViewItem::editorDidClose(const KeywordPalettePtr& chosen)
{
    // The list must be fresh before the search below, which compares uuids against it.
    reloadPalettes();
    // If the editor closes without a palette, the one shown before stays the candidate.
    const KeywordPalettePtr candidate = chosen ? chosen : m_keywordPalette;
    if (!candidate) {
        setKeywordPalette(nullptr);
        return;
    }
    // A candidate that is no longer stored is still kept and announced, although the pop-up then
    // shows no selection.
    KeywordPalettePtr found = candidate;
    for (const KeywordPalettePtr& palette : std::as_const(m_palettes))
        if (palette->uuid() == candidate->uuid())
            found = palette; // the last one when several match
    setKeywordPalette(found);
    emit paletteChosen(found);
}

void KeywordPaletteMenuViewItem::resizeEvent(QResizeEvent*)
{
    // The manage button is a square as high as the combo box. With width 200 and height hint 24,
    // the combo box gets 172, then a gap of 4, and the button starts at 176.
    const int side = m_menuButton->sizeHint().height();
    const int y = (height() - side) / 2;
    m_menuButton->setGeometry(0, y, width() - side - 4, side);
    m_manageButton->setGeometry(width() - side, y, side, side);
}

bool KeywordPaletteMenuViewItem::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of the whole application, so all but key presses leave at once,
    // as does everything while the pane is hidden.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses in other windows and those sent to objects that are not widgets, such as the
    // window's QWindow, pass through.
    if (!widget || widget->window() != window())
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool previous = key->key() == Qt::Key_Comma;
    // Only Alt alone counts, so Alt+Shift with either key goes on to the focused widget.
    if (held != KeywordPaletteRules::kKeyEquivalentModifiers || (!previous && key->key() != Qt::Key_Period))
        return QWidget::eventFilter(watched, event);
    // No palettes: nothing to switch to, and the key goes on.
    const std::optional<int> next =
        KeywordPaletteRules::cycledPaletteIndex(m_menuButton->currentIndex(), int(m_palettes.size()), !previous);
    if (!next)
        return QWidget::eventFilter(watched, event);
    // setCurrentIndex does not emit activated, so selectPalette has to be called by hand.
    m_menuButton->setCurrentIndex(*next);
    selectPalette(*next);
    // Consumes the press, so the focused widget does not receive it as well.
    return true;
}
