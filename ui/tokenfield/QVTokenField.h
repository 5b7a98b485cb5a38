#pragma once

#include "ui/tokenfield/QVTokenFieldAttachmentCell.h"
#include "ui/tokenfield/QVTokenFieldDelegate.h"

#include "platform/widgets/TokenField.h"

// A token field whose tokens take their colour and faded state from a QVTokenFieldDelegate (the light blue
// default otherwise), with black or white token text for contrast. Gaining focus puts the caret after the last
// token.
class QVTokenField : public TokenField {
    Q_OBJECT
public:
    explicit QVTokenField(QWidget* parent = nullptr);

    // How the token for the object is drawn, as the delegate says now.
    QVTokenFieldAttachmentCell setUpTokenAttachmentCell(const QVariant& object) const;

    QColor tokenFillColor(const QVariant& object, bool selected) const override;
    QColor tokenTextColor(const QVariant& object, bool selected) const override;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QVTokenFieldDelegate* qvDelegate() const;
};
