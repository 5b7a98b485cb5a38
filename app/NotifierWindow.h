#pragma once

#include <QWidget>

// The borderless notice panel: it floats above its parent window and never takes the focus or becomes active.
class NotifierWindow : public QWidget {
    Q_OBJECT
public:
    explicit NotifierWindow(QWidget* parent = nullptr);
};
