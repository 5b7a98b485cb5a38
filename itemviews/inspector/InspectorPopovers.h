#pragma once

#include <QPointer>
#include <QString>

class Popover;
class QObject;
class QWidget;

// The inspector's two explanations, each in a popover at the button that asked; one open at a time.
class InspectorPopovers {
public:
    QWidget* popover() const;
    void closePopover();
    void showSharedAlbumPopover(QObject* sender);
    void showLocationDataPopover(QObject* sender);

private:
    void showPopover(QObject* sender, const QString& text, const QString& objectName);

    QPointer<Popover> m_popover;
};
