#pragma once

#include "platform/widgets/TokenFieldDelegate.h"

class QVTokenField;

// The delegate of a QVTokenField: the shared token field's questions (among them a token's colour and whether it
// is drawn faded, asked only of delegates of this kind) and the key commands it may take over.
class QVTokenFieldDelegate : public TokenFieldDelegate {
public:
    enum class Command { InsertTab };

    // True when the delegate performed the command itself; the field then does nothing more with the key.
    virtual bool doCommand(QVTokenField*, Command) { return false; }
};
