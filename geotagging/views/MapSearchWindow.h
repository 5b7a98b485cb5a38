#pragma once

#include <QFrame>

class MapSearchTableView;

// The place search's result window: a frameless child window that never takes the keyboard, so typing stays in
// the search field while it shows.
class MapSearchWindow : public QFrame {
    Q_OBJECT
public:
    explicit MapSearchWindow(QWidget* parent = nullptr);

    MapSearchTableView* tableView() const { return m_tableView; }

private:
    MapSearchTableView* m_tableView;
};
