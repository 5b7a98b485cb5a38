#pragma once

#include "ui/base/PlatformViewController.h"

#include <QString>

class QStackedWidget;

// A tab view controller without visible tabs (the viewer switches its presentations itself). Actions go on to the
// controller of the selected tab only; unselected tabs are never asked.
class TabViewController : public PlatformViewController {
    Q_OBJECT
public:
    explicit TabViewController(QObject* parent = nullptr);

    void addTabViewItem(PlatformViewController* controller, const QString& label = QString());
    int tabViewItemCount() const;
    QString tabViewItemLabel(int index) const;
    PlatformViewController* tabViewItemController(int index) const;

    // -1 when there is no tab.
    int selectedTabViewItemIndex() const;
    void setSelectedTabViewItemIndex(int index);

    Responder* supplementalTarget(const QByteArray& action, QObject* sender) override;

signals:
    void selectedTabViewItemIndexChanged(int index);

protected:
    QWidget* loadView() override;

private:
    QStackedWidget* stack();

    struct Item {
        QPointer<PlatformViewController> controller;
        QString label;
    };
    QList<Item> m_items;
    int m_selected = -1;
};
