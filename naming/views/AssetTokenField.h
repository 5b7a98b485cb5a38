#pragma once

#include "platform/widgets/TokenField.h"

// The token field of a name format: literal text typed in place and metadata tokens, as the field's controller
// (AssetTokenFieldController) shows and edits them. No typed character ends a token: typed text becomes a literal
// when editing ends.
class AssetTokenField : public TokenField {
    Q_OBJECT
public:
    explicit AssetTokenField(QWidget* parent = nullptr);
};
