#pragma once

#include <QLineEdit>

class MapSearchField;

// What a map search field tells its delegate beyond its text changes; both optional.
class MapSearchFieldDelegate {
public:
    virtual ~MapSearchFieldDelegate() = default;
    virtual void textFieldDidSelectText(MapSearchField*) { }
    virtual void textFieldDidBecomeFirstResponder(MapSearchField*) { }
    // The field's editing commands ("moveUp:", "moveDown:", "insertNewline:"): true when handled.
    virtual bool doCommandBySelector(MapSearchField*, const QByteArray&) { return false; }
};

// The place search field above the map: tells its delegate when its text is selected again (so the popup can come
// back) and when it takes the focus, and offers it the arrow and Return keys first.
class MapSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit MapSearchField(QWidget* parent = nullptr);

    MapSearchFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(MapSearchFieldDelegate* delegate) { m_delegate = delegate; }

    // Selects the whole text and tells the delegate.
    void selectText();

    // Whether the field is the one its window edits in, also while another window (its popup) is active.
    bool isFirstResponder() const;

signals:
    // Editing ended: the focus moved elsewhere in the window, or Return went unhandled. A popup or another
    // application taking the activation does not end it.
    void editingEnded();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MapSearchFieldDelegate* m_delegate = nullptr;
};
