#pragma once

#include <QLineEdit>

// A field whose Escape throws the edit away: the value from before the edit comes back and the field gives up the
// keyboard focus. An edit begins with the first change the user types and ends with Return or leaving the field;
// a value set by the program while no edit runs counts as the value before the next edit.
class EditableTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditableTextField(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void endEdit();

    QString m_valueBeforeEditing;
    bool m_editing = false;
};

// The title field of the inspector; an editable field with nothing of its own.
class AssetPropertyTextField : public EditableTextField {
    Q_OBJECT
public:
    using EditableTextField::EditableTextField;
};

// A field whose text can be selected with the mouse but that types nothing: every key goes on to its parent,
// except the commands that copy or select its text.
class SelectableTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit SelectableTextField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
