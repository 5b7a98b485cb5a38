/*
 * Builds the notice window on demand and hands out its parts. Setting a title or subtitle only
 * stores the string; the labels receive both once, when window() builds them, so afterwards text
 * changes go through the label accessors. Before that first call the accessors return null.
 */
#include "app/NotifierWindowController.h"

#include "app/NotifierContentView.h"
#include "app/NotifierWindow.h"

#include <QLabel>
#include <QVBoxLayout>

NotifierWindowController::NotifierWindowController(QObject* parent)
    : QObject(parent)
{
}

NotifierWindowController::~NotifierWindowController()
{
    // The window is created without a parent, so it is deleted here; the QPointer reads null if it
    // has already gone.
    delete m_window.data();
}

QLabel* NotifierWindowController::titleTextField() const
{
    return m_titleTextField;
}

QLabel* NotifierWindowController::subtitleTextField() const
{
    return m_subtitleTextField;
}

NotifierContentView* NotifierWindowController::contentView() const
{
    return m_contentView;
}

NotifierWindow* NotifierWindowController::window()
{
    if (m_window)
        return m_window;
    m_window = new NotifierWindow;
    m_window->setMaximumWidth(480);
    auto* outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    m_contentView = new NotifierContentView(m_window);
    outer->addWidget(m_contentView);
    auto* layout = new QVBoxLayout(m_contentView);
    layout->setContentsMargins(28, 12, 28, 12);
    layout->setSpacing(2);
    m_titleTextField = new QLabel(m_contentView);
    QFont titleFont = m_titleTextField->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    m_titleTextField->setFont(titleFont);
    m_subtitleTextField = new QLabel(m_contentView);
    m_subtitleTextField->setWordWrap(true);
    for (QLabel* field : {m_titleTextField.data(), m_subtitleTextField.data()}) {
        field->setAlignment(Qt::AlignCenter);
        field->setStyleSheet(QStringLiteral("color: white;"));
        layout->addWidget(field);
    }
    // Runs last because it writes to both labels, which must exist by then.
    windowDidLoad();
    return m_window;
}

void NotifierWindowController::windowDidLoad()
{
    m_titleTextField->setText(m_title.value_or(QString()));
    m_subtitleTextField->setText(m_subtitle.value_or(QString()));
}
