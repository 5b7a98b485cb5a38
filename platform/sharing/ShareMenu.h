#pragma once

#include <QStringList>

class QMenu;
class QWidget;

// The desktop's share menu: the services that take files (send by e-mail, to a phone, save as, upload...), as the
// desktop's own programs offer them. Choosing one hands it the files; the service asks for what else it needs.
namespace ShareMenu {

// A new, empty share menu owned by `parent` (none: by the caller).
QMenu* make(QWidget* parent = nullptr);
// Fills a menu made by make() with the services for these files (absolute paths); none without files.
void setFiles(QMenu* menu, const QStringList& paths);
// The files a share menu offers its services for.
QStringList files(const QMenu* menu);

} // namespace ShareMenu
