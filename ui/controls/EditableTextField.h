#pragma once

#include <QLineEdit>

// A field whose Escape throws the edit away: the value from before the edit comes back and the field gives up the
// keyboard focus.
class EditableTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditableTextField(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_valueBeforeEditing;
};

// The title field of the inspector; an editable field with nothing of its own.
class AssetPropertyTextField : public EditableTextField {
    Q_OBJECT
public:
    using EditableTextField::EditableTextField;
};

// A field whose text can be selected with the mouse but that types nothing: every key goes on to its parent.
class SelectableTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit SelectableTextField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
