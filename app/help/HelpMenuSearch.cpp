#include "app/help/HelpMenuSearch.h"

#include "app/help/HelpSearcher.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

HelpMenuSearch::HelpMenuSearch(HelpSearcher& searcher, QMenu* menu)
    : QWidgetAction(menu)
    , m_searcher(searcher)
    , m_menu(menu)
    , m_field(new QLineEdit)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(8, 4, 8, 4);
    m_field->setObjectName(QStringLiteral("helpMenuSearchField"));
    m_field->setPlaceholderText(tr("Search"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(220);
    layout->addWidget(m_field);
    setDefaultWidget(box);
    menu->insertAction(menu->actions().value(0), this);
    connect(m_field, &QLineEdit::textChanged, this, &HelpMenuSearch::searchFor);
    m_field->installEventFilter(this);
    // Typing goes to the field as soon as the menu opens.
    connect(menu, &QMenu::aboutToShow, m_field, [field = m_field] {
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::PopupFocusReason); });
    });
}

bool HelpMenuSearch::eventFilter(QObject* watched, QEvent* event)
{
    // Down from the field goes to the first topic found: the menu would first highlight the field's own row, where
    // Return closes the menu without opening anything. Return then opens the highlighted topic (the field passes
    // the key on to the menu).
    if (watched == m_field && event->type() == QEvent::KeyPress && m_menu && !m_results.isEmpty()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down
        && (!m_menu->activeAction() || m_menu->activeAction() == this)) {
        m_menu->setActiveAction(m_results.first());
        return true;
    }
    return QWidgetAction::eventFilter(watched, event);
}

void HelpMenuSearch::searchFor(const QString& text)
{
    m_searcher.search(text, resultLimit, [this](const QList<const HelpItem*>& items) {
        qDeleteAll(m_results);
        m_results.clear();
        if (!m_menu)
            return;
        QAction* before = m_menu->actions().value(m_menu->actions().indexOf(this) + 1);
        for (const HelpItem* item : items) {
            auto* result = new QAction(m_searcher.localizedTitles(item).join(QStringLiteral(" › ")), m_menu);
            connect(result, &QAction::triggered, this, [this, item] { m_searcher.performAction(item); });
            m_menu->insertAction(before, result);
            m_results.append(result);
        }
    });
}
