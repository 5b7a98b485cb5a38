#pragma once

#include <QPointer>
#include <QWidgetAction>

class HelpSearcher;
class QLineEdit;
class QMenu;

// The search field at the top of the Help menu: typing lists the matching help topics below it, each under its
// path of titles; choosing one opens the help at that topic.
class HelpMenuSearch : public QWidgetAction {
    Q_OBJECT
public:
    HelpMenuSearch(HelpSearcher& searcher, QMenu* menu);

    QLineEdit* field() const { return m_field; }
    QList<QAction*> resultItems() const { return m_results; }

    static constexpr int resultLimit = 20;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchFor(const QString& text);

    HelpSearcher& m_searcher;
    QPointer<QMenu> m_menu;
    QLineEdit* m_field;
    QList<QAction*> m_results;
};
