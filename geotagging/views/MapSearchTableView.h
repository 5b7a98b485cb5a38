#pragma once

#include <QListView>

#include <functional>

// The place search's result list: the row under the pointer becomes the selection (when the delegate allows it),
// leaving the list or the application clears it, and Return or Enter without modifiers sends the list's action.
class MapSearchTableView : public QListView {
    Q_OBJECT
public:
    explicit MapSearchTableView(QWidget* parent = nullptr);

    // Whether hovering may select the row (the error row may not); none selects nothing.
    std::function<bool(int row)> shouldSelectRow;

    int selectedRow() const;
    void selectRow(int row); // -1 clears

signals:
    // Return or Enter pressed in the list.
    void action();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
